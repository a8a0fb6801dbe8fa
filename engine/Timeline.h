#pragma once

#include "platform/object/Clock.h"
#include "platform/object/Identity.h"

#include <fstream>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace patrol {

// The readable account of a run: one line per event that matters (scene loads, objects shown and
// hidden, log lines, stored keys), on a terminal and/or as JSON lines in a trace file.
class Timeline {
public:
    explicit Timeline(const Clock& clock) : m_clock(clock) {}

    void printTo(std::ostream* out) { m_out = out; }
    // Returns false when the file cannot be written.
    bool traceTo(const std::string& path);

    // `kind` is one word ("scene", "shown", "hidden", "log", "error", "pref", ...).
    void record(std::string_view kind, std::string_view text);
    std::size_t events() const { return m_events; }

    // An object shown or hidden. Changes wait for the next other event or the end of the frame,
    // and only an object that ends up otherwise than it began is recorded, in the order of first
    // change: a frame that hides an indicator and shows it again records nothing. The trace names
    // the object by its path and its id.
    void visibilityChanged(Id object, std::string path, bool shown);
    void flushVisibility();

private:
    struct VisibilityChange {
        Id object;
        std::string path;
        bool before;
        bool after;
    };

    void write(std::string_view kind, std::string_view text, Id object = {});

    const Clock& m_clock;
    std::ostream* m_out = nullptr;
    std::ofstream m_trace;
    std::size_t m_events = 0;
    std::vector<VisibilityChange> m_visibility;
};

} // namespace patrol
