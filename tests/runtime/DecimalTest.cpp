/*
 * Pins down how shortestDecimal writes floats and doubles and what parseDecimal accepts back. One
 * test compares fixed values with their exact text, the next sweeps bit patterns through both
 * functions and, where available, checks the text against std::to_chars, and the last feeds the
 * parser good and bad input. The two directions are not symmetric: infinities and NaN are written
 * as words but refused when read.
 */
#include "platform/object/Decimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace patrol::test {
namespace {

TEST(Decimal, FloatsShowAsTheirShortestTextInTheShorterNotation) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.1f, "0.1"},
        {1.0f, "1"},
        {1250.0f, "1250"},
        {-2.5f, "-2.5"},
        {0.05f, "0.05"},
        {0.001f, "0.001"}, // plain wins the tie with "1e-03"
        {0.0001f, "1e-04"},
        {1e-5f, "1e-05"},
        {1.5e10f, "1.5e+10"},
        {100.0f, "100"},
        {123456789.0f, "123456792"},
        {16777216.0f, "16777216"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shortestDecimal(c.value), c.text) << c.text;
    // Double literals are shortened as doubles: 0.1f widened to double would need
    // 0.10000000149011612 to read back.
    EXPECT_EQ(shortestDecimal(0.1), "0.1");
    EXPECT_EQ(shortestDecimal(1.0 / 3.0), "0.3333333333333333");
    EXPECT_EQ(shortestDecimal(1e300), "1e+300");
}

// Every float and double reads back as itself, and where the standard library can print floats the text is
// the same as its own, so traces do not depend on which library built the game.
TEST(Decimal, TextReadsBackAndMatchesTheLibraryWhereItHasOne) {
    // The counter is 64 bits wide because a 32-bit one could never exceed the bound and would loop
    // forever. The step of 458762 samples 9363 patterns, both signs included.
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 0x10001u * 7 + 3) {
        float value;
        const auto word = static_cast<std::uint32_t>(bits);
        std::memcpy(&value, &word, sizeof value);
        if (!std::isfinite(value)) continue;
        const std::string text = shortestDecimal(value);
        double read = 0;
        ASSERT_TRUE(parseDecimal(text, read)) << text;
        ASSERT_EQ(static_cast<float>(read), value) << text;
#if defined(__cpp_lib_to_chars) && !defined(_LIBCPP_VERSION)
        char library[32];
        const auto end = std::to_chars(library, library + sizeof library, value).ptr;
        ASSERT_EQ(text, std::string(library, end));
#endif
    }
    // The bound is the bit pattern of positive infinity, so every value here is finite and
    // non-negative and needs no isfinite test.
    for (std::uint64_t bits = 0; bits < 0x7ff0000000000000u; bits += 0x0000b00b1e5f00d5u) {
        double value;
        std::memcpy(&value, &bits, sizeof value);
        const std::string text = shortestDecimal(value);
        double read = 0;
        ASSERT_TRUE(parseDecimal(text, read)) << text;
        ASSERT_EQ(read, value) << text;
#if defined(__cpp_lib_to_chars) && !defined(_LIBCPP_VERSION)
        char library[400];
        const auto end = std::to_chars(library, library + sizeof library, value).ptr;
        ASSERT_EQ(text, std::string(library, end));
#endif
    }
}

TEST(Decimal, ReadsWholeDecimalNumbersAndNothingElse) {
    const struct {
        const char* text;
        double value;
    } numbers[] = {
        {"0.5", 0.5},
        {"-2", -2},
        {"1e3", 1000},
        {".5", 0.5},
        {"5.", 5},
        {"1.5E+2", 150},
        {"0.1", 0.1},
        {"-0", -0.0},
        {"000.000", 0},
        {"2.5e-3", 0.0025},
        {"123456789012345678901234567890", 1.2345678901234568e29},
    };
    for (const auto& n : numbers) {
        // Starts at 7, which no case expects, so a parse that reports success without writing a
        // result is caught.
        double value = 7;
        ASSERT_TRUE(parseDecimal(n.text, value)) << n.text;
        EXPECT_EQ(value, n.value) << n.text;
        // -0.0 == 0.0 holds, so only the sign bit shows that "-0" kept its sign.
        EXPECT_EQ(std::signbit(value), std::signbit(n.value)) << n.text;
    }
    for (const char* bad : {"", "-", ".", "+1", " 1", "1 ", "1e", "1e+", "e5", "0x10", "inf", "nan", "1e400",
                            "-1e99999999999", "1,5", "--1", "1.2.3", "1f"}) {
        // A refusal must leave the caller's value as it was, even for "1e400", which is well
        // formed but beyond the range of a double.
        double value = 7;
        EXPECT_FALSE(parseDecimal(bad, value)) << bad;
        EXPECT_EQ(value, 7) << bad;
    }
}

} // namespace
} // namespace patrol::test
