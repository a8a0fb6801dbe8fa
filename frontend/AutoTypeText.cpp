#include "frontend/AutoTypeText.h"

#include "platform/components/Label.h"
#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& AutoTypeText::componentType() {
    static const ComponentType type =
        TypeBuilder<AutoTypeText>("AutoTypeText")
            .summary(
                "Types its object's label text back one character at a time each time the object is shown.")
            .field("letterPause", &AutoTypeText::letterPause)
            .build();
    return type;
}

void AutoTypeText::onEnabled() {
    Label* label = requireComponent<Label>();
    if (!label) return;
    word = label->text;
    label->text.clear();
    startSequence("TypeText", TypeText());
}

void AutoTypeText::onDisabled() {
    if (Label* label = requireComponent<Label>()) label->text.clear();
}

namespace {

// The length in bytes of the UTF-8 character that starts at `text[start]`: a lead byte and the
// continuation bytes after it. A stray continuation byte or a cut-off character counts alone, so
// text that is not valid UTF-8 still types out whole.
std::size_t characterLength(const std::string& text, std::size_t start) {
    const auto lead = static_cast<unsigned char>(text[start]);
    const std::size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t length = 1;
    while (length < expected && start + length < text.size() &&
           (static_cast<unsigned char>(text[start + length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

} // namespace

Sequence AutoTypeText::TypeText() {
    for (std::size_t start = 0; start < word.size();) {
        const std::size_t length = characterLength(word, start);
        // Appended to what the label holds now: text put there meanwhile stays.
        if (Label* label = requireComponent<Label>()) label->text.append(word, start, length);
        start += length;
        co_await waitSeconds(letterPause);
    }
}

} // namespace patrol
