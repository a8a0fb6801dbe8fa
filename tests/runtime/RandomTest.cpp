#include "platform/services/Random.h"

#include <array>
#include <climits>
#include <gtest/gtest.h>

namespace patrol::test {
namespace {

// A seed gives the same game on every platform: these numbers are the same with every standard
// library, so a run recorded on one machine replays on another.
TEST(Random, ASeedGivesTheSameNumbersEverywhere) {
    Random random(1);
    EXPECT_FLOAT_EQ(random.value(), 0.133876637f);
    EXPECT_FLOAT_EQ(random.range(0.94f, 1.0f), 0.948184431f);
    EXPECT_EQ(random.range(0, 10), 0);
    EXPECT_EQ(random.range(-3, 4), 2);
    random.reseed(42);
    EXPECT_EQ(random.range(0, 1000000), 120406);
}

TEST(Random, RangesHoldTheirEndsAndEveryValueInThem) {
    Random random(7);
    std::array<int, 7> seen{};
    for (int i = 0; i < 7000; ++i) {
        const int value = random.range(-3, 4);
        ASSERT_GE(value, -3);
        ASSERT_LT(value, 4);
        ++seen[static_cast<std::size_t>(value + 3)];
    }
    for (int count : seen)
        EXPECT_GT(count, 800); // a thousand each on average
    for (int i = 0; i < 1000; ++i) {
        const float value = random.value();
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
        const int wide = random.range(INT_MIN, INT_MAX);
        ASSERT_LT(wide, INT_MAX);
    }
    EXPECT_EQ(random.range(5, 5), 5);
    EXPECT_EQ(random.range(5, 2), 5);
    EXPECT_EQ(random.range(INT_MAX - 1, INT_MAX), INT_MAX - 1);
}

} // namespace
} // namespace patrol::test
