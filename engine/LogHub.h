#pragma once

#include "platform/services/Log.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace patrol {

// The platform log: every line goes to each attached listener (the terminal, the timeline, a
// test's capture).
class LogHub : public Log {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    using Listener = std::function<void(LogLevel, std::string_view)>;

    // Lines a capture keeps unless told otherwise: far more than a scene load writes, few enough that
    // a session of thousands of loads keeps its memory.
    static constexpr std::size_t recentLines = 4096;

    void write(LogLevel level, std::string_view text) override;
    void listen(Listener listener) { m_listeners.push_back(std::move(listener)); }
    // Keeps the last `recent` lines in memory from now on (a later call changes nothing).
    void capture(std::size_t recent = recentLines);
    // A text that checks will look for over the whole run: the first line containing it is kept
    // even once it is no longer among the recent lines.
    void watch(std::string text);
    // The recent lines, oldest first.
    const std::deque<Line>& captured() const { return m_captured; }
    // Every line written since the capture began, kept or not.
    std::uint64_t capturedCount() const { return m_capturedCount; }
    // The first line since the capture began that contains `text`, if it is a watched text or the
    // line is still among the recent ones; null otherwise.
    const Line* find(std::string_view text) const;
    bool contains(std::string_view text) const { return find(text) != nullptr; }
    void clearCaptured();

private:
    struct Watch {
        std::string text;
        std::optional<Line> first;
    };

    std::vector<Listener> m_listeners;
    std::deque<Line> m_captured;
    std::vector<Watch> m_watches;
    std::uint64_t m_capturedCount = 0;
    std::optional<std::size_t> m_keep; // set while capturing
};

} // namespace patrol
