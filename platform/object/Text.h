#pragma once

#include "platform/object/Decimal.h"

#include <cstddef>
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

// Where `text` stops being UTF-8: the offset of the first byte that does not begin or continue a
// character (an overlong form, a surrogate, past U+10FFFF or cut off), or npos when it is UTF-8
// throughout. Outside text is checked with it before a JSON value or a trace line holds it.
inline std::size_t firstNotUtf8(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // The continuation bytes a lead byte takes, and the range of its first one (which rules out
        // overlong forms, surrogates and code points past U+10FFFF).
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return at;
        }
        if (at + length >= text.size()) return at;
        for (std::size_t i = 1; i <= length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return at;
        }
        at += length + 1;
    }
    return std::string_view::npos;
}

// Why `text` is not UTF-8 ("byte 7 (0xFF) is not UTF-8 text"), or nothing when it is. The text
// itself is never quoted: the message must be UTF-8 too.
inline std::string notUtf8(std::string_view text) {
    const std::size_t bad = firstNotUtf8(text);
    if (bad == std::string_view::npos) return {};
    constexpr char digits[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(text[bad]);
    return "byte " + std::to_string(bad + 1) + " (0x" + digits[byte >> 4] + digits[byte & 0xF] +
           ") is not UTF-8 text";
}

} // namespace patrol
