#pragma once

#include <imgui.h>
#include <string>

namespace patrol {

// Dear ImGui text boxes that edit a std::string in place, its buffer grown as the text grows. The
// distribution's ImGui library carries string helpers built against one standard library, which
// do not link into the build with the other (clang's libc++), so the window keeps its own.
bool inputText(const char* label, std::string& text, ImGuiInputTextFlags flags = 0);
bool inputTextWithHint(const char* label, const char* hint, std::string& text, ImGuiInputTextFlags flags = 0);

}  // namespace patrol
