#include "desktop/Tilt.h"

#include <gtest/gtest.h>

namespace patrol {
namespace {

// The phone held sideways either way round (and upright): dipping the screen's right end steers
// right, leaning the phone back toward the player does not steer, and past full lock it stays at 1.
TEST(Tilt, TheScreensRightEndDippingSteersRightHoweverThePhoneIsTurned) {
    struct Case {
        const char* held;
        double beta, gamma;
        int screenAngle;
        float steer;
    };
    const Case cases[] = {
        {"level, top to the left", 0, 0, 90, 0.0f},
        {"top to the left, its bottom (the right end) dipped 10 degrees", 10, 0, 90, 0.4109f},
        {"top to the left, dipped past full lock", 40, 0, 90, 1.0f},
        {"top to the left, leaned back 45 degrees, not dipped", 0, 45, 90, 0.0f},
        {"top to the left, leaned back and dipped", 10, 45, 90, 0.4109f},
        {"top to the right, its top (the right end) dipped", -10, 0, 270, 0.4109f},
        {"top to the right, the left end dipped", 10, 0, 270, -0.4109f},
        {"top to the right, given as -90", -10, 0, -90, 0.4109f},
        {"upright, the right edge dipped", 0, 10, 0, 0.4109f},
        {"upside down, the left edge of the phone (the screen's right) dipped", 0, -10, 180, 0.4109f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(tiltSteer(c.beta, c.gamma, c.screenAngle), c.steer, 1e-3f) << c.held;
}

} // namespace
} // namespace patrol
