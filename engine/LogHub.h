#pragma once

#include "platform/services/Log.h"

#include <functional>
#include <string>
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

    void write(LogLevel level, std::string_view text) override;
    void listen(Listener listener) { m_listeners.push_back(std::move(listener)); }
    // Keeps every line in memory from now on.
    void capture() { m_capturing = true; }
    const std::vector<Line>& captured() const { return m_captured; }
    bool contains(std::string_view text) const;
    void clearCaptured() { m_captured.clear(); }

private:
    std::vector<Listener> m_listeners;
    std::vector<Line> m_captured;
    bool m_capturing = false;
};

} // namespace patrol
