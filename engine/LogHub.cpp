/*
 * Passes each line to the listeners and, once capture has been called, stores it too: the last
 * m_keep lines in a deque, and for each watch the first line that contains its text. Before
 * capture, write neither counts nor stores, so find returns null.
 */
#include "engine/LogHub.h"

#include <algorithm>

namespace patrol {

void LogHub::write(LogLevel level, std::string_view text) {
    if (m_keep) {
        ++m_capturedCount;
        for (Watch& watch : m_watches)
            if (!watch.first && text.find(watch.text) != std::string_view::npos)
                watch.first = Line{level, std::string(text)};
        // With a capture of 0 the count and the watches still work, but no recent line is kept.
        if (*m_keep > 0) {
            if (m_captured.size() == *m_keep) m_captured.pop_front();
            m_captured.push_back({level, std::string(text)});
        }
    }
    for (const Listener& listener : m_listeners)
        listener(level, text);
}

void LogHub::capture(std::size_t recent) {
    if (!m_keep) m_keep = recent;
}

void LogHub::watch(std::string text) {
    const auto known = std::find_if(m_watches.begin(), m_watches.end(),
                                    [&text](const Watch& watch) { return watch.text == text; });
    if (known != m_watches.end()) return;
    // Lines captured before the watch began still count.
    Watch added{std::move(text), std::nullopt};
    if (const Line* line = find(added.text)) added.first = *line;
    m_watches.push_back(std::move(added));
}

const LogHub::Line* LogHub::find(std::string_view text) const {
    // A watched text is answered by its watch alone; the recent lines are searched for other
    // texts.
    for (const Watch& watch : m_watches)
        if (watch.text == text) return watch.first ? &*watch.first : nullptr;
    const auto match = std::find_if(m_captured.begin(), m_captured.end(), [text](const Line& line) {
        return line.text.find(text) != std::string::npos;
    });
    return match != m_captured.end() ? &*match : nullptr;
}

void LogHub::clearCaptured() {
    // Watches stay registered and m_keep stays set, so each watch takes the next line that
    // matches.
    m_captured.clear();
    m_capturedCount = 0;
    for (Watch& watch : m_watches)
        watch.first.reset();
}

} // namespace patrol
