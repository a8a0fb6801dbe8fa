#pragma once

#include "platform/object/Decimal.h"

#include <string>
#include <string_view>

namespace patrol {

// How messages, reports and the timeline show names and numbers.

// A name or a text as messages quote it: "Canvas/Play".
inline std::string inQuotes(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

// The shortest text that reads back as the same float: 0.1f shows as "0.1", not "0.100000001".
inline std::string shortestText(float value) { return shortestDecimal(value); }
// The same for a double: 1e300 shows as "1e+300".
inline std::string shortestText(double value) { return shortestDecimal(value); }

} // namespace patrol
