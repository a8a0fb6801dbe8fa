#include "engine/LogHub.h"

#include <algorithm>

namespace patrol {

void LogHub::write(LogLevel level, std::string_view text) {
    if (m_capturing) m_captured.push_back({level, std::string(text)});
    for (const Listener& listener : m_listeners)
        listener(level, text);
}

bool LogHub::contains(std::string_view text) const {
    return std::any_of(m_captured.begin(), m_captured.end(),
                       [text](const Line& line) { return line.text.find(text) != std::string::npos; });
}

} // namespace patrol
