#pragma once

#include <string>
#include <string_view>

namespace patrol {

// Scene data in a message: a text longer than `longest` bytes is cut there (at a character boundary
// of UTF-8) and its length given, so that one bad value cannot make a line of megabytes.
inline std::string excerpt(std::string_view text, std::size_t longest = 100) {
    if (text.size() <= longest) return std::string(text);
    std::size_t cut = longest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

// The same in double quotes.
inline std::string quotedExcerpt(std::string_view text, std::size_t longest = 100) {
    if (text.size() <= longest) return "\"" + std::string(text) + "\"";
    const std::string cut = excerpt(text, longest);
    const std::size_t dots = cut.rfind("... (");
    return "\"" + cut.substr(0, dots) + "...\"" + cut.substr(dots + 3);
}

// An object path in double quotes, cut at its start when too long: its end names the object.
inline std::string quotedPath(std::string_view path, std::size_t longest = 100) {
    if (path.size() <= longest) return "\"" + std::string(path) + "\"";
    std::size_t from = path.size() - longest;
    while (from < path.size() && (static_cast<unsigned char>(path[from]) & 0xC0) == 0x80)
        ++from;
    return "\"..." + std::string(path.substr(from)) + "\" (" + std::to_string(path.size()) + " bytes)";
}

} // namespace patrol
