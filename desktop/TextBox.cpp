#include "desktop/TextBox.h"

namespace patrol {

namespace {

// ImGui calls this whenever the text's length changes; the string takes the new length and hands
// back its buffer, into which ImGui then copies the text and its terminating zero.
int resizeString(ImGuiInputTextCallbackData* data)
{
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* text = static_cast<std::string*>(data->UserData);
        text->resize(static_cast<std::string::size_type>(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}

}  // namespace

bool inputText(const char* label, std::string& text, ImGuiInputTextFlags flags)
{
    return ImGui::InputText(label, text.data(), text.size() + 1, flags | ImGuiInputTextFlags_CallbackResize,
                            resizeString, &text);
}

bool inputTextWithHint(const char* label, const char* hint, std::string& text, ImGuiInputTextFlags flags)
{
    return ImGui::InputTextWithHint(label, hint, text.data(), text.size() + 1,
                                    flags | ImGuiInputTextFlags_CallbackResize, resizeString, &text);
}

}  // namespace patrol
