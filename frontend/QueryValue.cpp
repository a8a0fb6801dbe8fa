/*
 * Percent-encodes byte by byte, so a multi-byte UTF-8 character becomes one %XX group per byte.
 */
#include "frontend/QueryValue.h"

namespace patrol {

namespace {

bool keptAsItIs(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

std::string queryValue(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so both halves index within `hex`: byte 0xE9 gives 14 and 9, hence "%E9",
        // where a negative char would give a negative index.
        const auto byte = static_cast<unsigned char>(c);
        if (keptAsItIs(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

} // namespace patrol
