/*
 * Writes events as readable lines to a terminal stream and as JSON lines to a trace. record first
 * settles the waiting visibility changes, then writes the event, then what the annotator derives
 * from it, and write splits each into a filtered terminal line and an unfiltered trace line. The
 * clock is read at the moment of writing, so visibility changes must be flushed before the frame
 * count moves on.
 */
#include "engine/Timeline.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <utility>

namespace patrol {

namespace {

// ANSI colours for the kinds a reader looks for first.
const char* colourOf(std::string_view kind) {
    if (kind == "stage") return "\033[1m";
    if (kind == "result") return "\033[1;32m";
    if (kind == "error") return "\033[31m";
    if (kind == "scene") return "\033[36m";
    if (kind == "pref") return "\033[33m";
    return nullptr;
}

} // namespace

void Timeline::printTo(std::ostream* out, Filter filter, bool colour) {
    m_out = out;
    m_filter = std::move(filter);
    m_colour = colour;
}

bool Timeline::traceTo(const std::string& path) {
    m_trace.open(path, std::ios::out | std::ios::trunc);
    return m_trace.good();
}

bool Timeline::traceWritten(std::string* reason) {
    std::ostream* stream = trace();
    if (!stream) return true;
    // A buffered stream can take a line and fail only when it reaches the disk, so the flush comes
    // before the state is tested.
    stream->flush();
    noteTraceFailure(*stream);
    if (reason) *reason = m_traceFailure;
    return stream->good();
}

void Timeline::noteTraceFailure(const std::ostream& stream) {
    // The stream forgets the reason; the system's is still at hand right after the write.
    if (!stream && m_traceFailure.empty()) m_traceFailure = std::strerror(errno);
}

void Timeline::record(std::string_view kind, std::string_view text, const nlohmann::json& fields) {
    flushVisibility();
    write(kind, text, fields);
    if (!m_annotator) return;
    // The derived event goes straight to write, so it is not offered to the annotator in turn.
    if (auto derived = m_annotator(kind, fields)) write(derived->first, derived->second, nullptr);
}

void Timeline::visibilityChanged(Id object, std::string path, bool shown) {
    // A repeated change only moves the end state: hidden then shown leaves before and after both
    // true, which the flush drops.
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
            write(change.after ? "shown" : "hidden", change.path,
                  {{"path", change.path}, {"object", change.object.text()}});
}

void Timeline::traceHeader(const nlohmann::json& fields) {
    traceLine(nlohmann::ordered_json{{"kind", "header"}}, fields);
}

void Timeline::traceEnd(const nlohmann::json& fields) {
    flushVisibility();
    // Rounds to the microsecond: 1.23456789 becomes 1234568 / 1e6 = 1.234568.
    traceLine({{"t", std::round(m_clock.now * 1e6) / 1e6}, {"frame", m_clock.frameCount}, {"kind", "end"}},
              fields);
}

void Timeline::traceLine(nlohmann::ordered_json line, const nlohmann::json& fields) {
    std::ostream* stream = trace();
    if (!stream) return;
    // A field named like a key already in the line replaces its value in place. The dump below
    // replaces invalid UTF-8 instead of throwing.
    if (fields.is_object())
        for (const auto& [key, value] : fields.items())
            line[key] = value;
    *stream << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    noteTraceFailure(*stream);
}

void Timeline::write(std::string_view kind, std::string_view text, const nlohmann::json& fields) {
    ++m_events;
    if (m_out && (!m_filter || m_filter(kind, fields))) {
        char stamp[48];
        std::snprintf(stamp, sizeof stamp, "%9.3fs  f%-6llu ", m_clock.now,
                      static_cast<unsigned long long>(m_clock.frameCount));
        char column[16];
        // The view need not end in a zero, hence the explicit length. Short kinds are padded to
        // seven characters, and the buffer cuts long ones at fifteen.
        std::snprintf(column, sizeof column, "%-7.*s", static_cast<int>(kind.size()), kind.data());
        const char* colour = m_colour ? colourOf(kind) : nullptr;
        *m_out << stamp << (colour ? colour : "") << column << (colour ? "\033[0m" : "") << ' ' << text
               << '\n';
    }
    if (!trace()) return;
    traceLine({{"t", std::round(m_clock.now * 1e6) / 1e6},
               {"frame", m_clock.frameCount},
               {"kind", kind},
               {"text", text}},
              fields);
}

} // namespace patrol
