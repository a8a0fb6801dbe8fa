#include "frontend/AutoTypeText.h"

#include "platform/components/Label.h"
#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& AutoTypeText::componentType() {
    static const ComponentType type =
        TypeBuilder<AutoTypeText>("AutoTypeText").field("letterPause", &AutoTypeText::letterPause).build();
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

Sequence AutoTypeText::TypeText() {
    for (const char letter : word) {
        // Appended to what the label holds now: text put there meanwhile stays.
        if (Label* label = requireComponent<Label>()) label->text += letter;
        co_await waitSeconds(letterPause);
    }
}

} // namespace patrol
