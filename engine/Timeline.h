#pragma once

#include "platform/object/Clock.h"
#include "platform/object/Identity.h"

#include <fstream>
#include <functional>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace patrol {

// The readable account of a run: one line per event that matters (scene loads, objects shown and
// hidden, log lines, stored keys), on a terminal and/or as JSON lines in a trace.
//
// A trace line is {"t", "frame", "kind", "text"} and the event's own fields where it has them:
// "path" and "object" (its id) of an object shown or hidden, "key" and "value" (or "deleted") of a stored
// key, "scene", "index" and "objects" of a scene load, "direction", "event", "unit" and "detail" of an ad or
// consent SDK call or answer. "t" is the game time of the frame in seconds, to the microsecond.
// A header line opens a trace and a closing line ends it (kind "header" and "end").
class Timeline {
public:
    // Which events the terminal shows. The trace always has them all.
    using Filter = std::function<bool(std::string_view kind, const nlohmann::json& fields)>;
    // An event derived from another: its kind and text, or nothing.
    using Annotator = std::function<std::optional<std::pair<std::string, std::string>>(
        std::string_view kind, const nlohmann::json& fields)>;

    explicit Timeline(const Clock& clock) : m_clock(clock) {}

    // `colour`: the kind of each line in terminal colours.
    void printTo(std::ostream* out, Filter filter = {}, bool colour = false);
    // Returns false when the file cannot be written.
    bool traceTo(const std::string& path);
    void traceTo(std::ostream* stream) { m_traceStream = stream; }
    // Each event recorded is offered to `annotator`, and what it derives is recorded after it.
    void annotate(Annotator annotator) { m_annotator = std::move(annotator); }
    // Whether every line so far reached the trace (a full disk refuses them): flushes it. If not,
    // `reason` says why the first that did not could not be written.
    bool traceWritten(std::string* reason = nullptr);

    // `kind` is one word ("scene", "shown", "hidden", "log", "error", "pref", ...); `fields` an
    // object of the event's own fields, or null.
    void record(std::string_view kind, std::string_view text, const nlohmann::json& fields = nullptr);
    std::size_t events() const { return m_events; }

    // The first and the last line of the trace, with these fields; the terminal shows neither.
    void traceHeader(const nlohmann::json& fields);
    void traceEnd(const nlohmann::json& fields);

    // An object shown or hidden. Changes wait for the next other event or the end of the frame,
    // and only an object that ends up otherwise than it began is recorded, in the order of first
    // change: a frame that hides an indicator and shows it again records nothing.
    void visibilityChanged(Id object, std::string path, bool shown);
    void flushVisibility();

private:
    void noteTraceFailure(const std::ostream& stream);

    struct VisibilityChange {
        Id object;
        std::string path;
        bool before;
        bool after;
    };

    void write(std::string_view kind, std::string_view text, const nlohmann::json& fields);
    // Trace lines keep their first keys first ("t", "frame", "kind", "text"), then the fields.
    void traceLine(nlohmann::ordered_json line, const nlohmann::json& fields);
    std::ostream* trace() { return m_traceStream ? m_traceStream : (m_trace.is_open() ? &m_trace : nullptr); }

    const Clock& m_clock;
    std::ostream* m_out = nullptr;
    Filter m_filter;
    bool m_colour = false;
    std::ofstream m_trace;
    std::ostream* m_traceStream = nullptr;
    std::string m_traceFailure; // why the trace stopped taking lines, once it did
    Annotator m_annotator;
    std::size_t m_events = 0;
    std::vector<VisibilityChange> m_visibility;
};

} // namespace patrol
