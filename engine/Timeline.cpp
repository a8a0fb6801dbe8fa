#include "engine/Timeline.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>
#include <utility>

namespace patrol {

bool Timeline::traceTo(const std::string& path) {
    m_trace.open(path, std::ios::out | std::ios::trunc);
    return m_trace.good();
}

void Timeline::record(std::string_view kind, std::string_view text) {
    flushVisibility();
    write(kind, text);
}

void Timeline::visibilityChanged(Id object, std::string path, bool shown) {
    for (VisibilityChange& change : m_visibility)
        if (change.object == object) {
            change.after = shown;
            return;
        }
    m_visibility.push_back({object, std::move(path), !shown, shown});
}

void Timeline::flushVisibility() {
    for (const VisibilityChange& change : std::exchange(m_visibility, {}))
        if (change.after != change.before)
            write(change.after ? "shown" : "hidden", change.path, change.object);
}

void Timeline::write(std::string_view kind, std::string_view text, Id object) {
    ++m_events;
    if (m_out) {
        char stamp[48];
        std::snprintf(stamp, sizeof stamp, "%9.3fs  f%-6llu %-7.*s ", m_clock.now,
                      static_cast<unsigned long long>(m_clock.frameCount), static_cast<int>(kind.size()),
                      kind.data());
        *m_out << stamp << text << '\n';
    }
    if (m_trace.is_open()) {
        nlohmann::json line = {
            {"t", m_clock.now}, {"frame", m_clock.frameCount}, {"kind", kind}, {"text", text}};
        if (object) line["object"] = object.text();
        m_trace << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
}

} // namespace patrol
