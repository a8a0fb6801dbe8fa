#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

namespace patrol {

// Where each value of a parsed JSON document starts in its text, so that messages about a value
// can give its line and column. Values are found by their address in the document, which holds as
// long as the document is neither changed nor copied (moving it keeps every value but the root).
class JsonSourceMap {
public:
    struct Position {
        std::size_t line = 0;   // from 1
        std::size_t column = 0; // from 1, in bytes
    };

    // Records the values of `document`, which must have been parsed from `text` (a value the text
    // does not have gets no position). False if `text` is not JSON.
    bool record(const std::string& text, const nlohmann::json& document);

    // The start of `value` in the text, or null if it is not a value of the recorded document.
    const Position* find(const nlohmann::json& value) const;
    // "file:12:7" for `value`, or just `origin` when its place is unknown.
    std::string place(const std::string& origin, const nlohmann::json& value) const;

private:
    std::unordered_map<const nlohmann::json*, Position> m_positions;
};

} // namespace patrol
