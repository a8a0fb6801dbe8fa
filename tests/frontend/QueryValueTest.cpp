/*
 * Checks queryValue against a table: letters, digits and "-._~" pass unchanged, and each remaining
 * byte tested becomes a percent sign and two upper-case hex digits.
 */
#include "frontend/QueryValue.h"

#include <gtest/gtest.h>

namespace patrol::test {
namespace {

TEST(QueryValue, KeepsUnreservedCharactersAndEncodesEveryOtherByte) {
    struct Case {
        std::string text, encoded;
    };
    // The NUL case passes its length, since the bare literal would end at once.
    for (const Case& c : std::vector<Case>{
             {"", ""},
             {"com.patrol.police_chase-2~x", "com.patrol.police_chase-2~x"},
             {"Patrol Games", "Patrol%20Games"},
             {"a&hl=de#top", "a%26hl%3Dde%23top"},
             {"50%+/?", "50%25%2B%2F%3F"},
             {"Polizei\xC3\xBC", "Polizei%C3%BC"},
             {std::string("\x00\x7F", 2), "%00%7F"},
         })
        EXPECT_EQ(queryValue(c.text), c.encoded) << c.text;
}

} // namespace
} // namespace patrol::test
