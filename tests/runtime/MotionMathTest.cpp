/*
 * Checks the numeric behaviour of the easing, stepping and angle functions, mostly against values
 * worked out by hand. The easing tests advance a value in steps of a sixtieth of a second and pass
 * the same velocity variable back in each time, since smoothDamp keeps its state there between
 * calls.
 */
#include "platform/math/Angles.h"
#include "platform/math/SmoothDamp.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <limits>

namespace patrol::test {
namespace {

constexpr float frame = 1.0f / 60.0f;

TEST(SmoothDamp, EasesLikeACriticallyDampedSpringAndNeverOvershoots) {
    // A critically damped spring of smoothing time T leaves (1 + 2) e^-2 of the way after T.
    const float smoothTimes[] = {0.1f, 0.5f, 2.0f};
    for (float smoothTime : smoothTimes) {
        SCOPED_TRACE(smoothTime);
        float value = 10.0f, velocity = 0.0f;
        // Rounding guards against a quotient just under a whole number. The three times give 6, 30
        // and 120 frames.
        const int frames = static_cast<int>(std::lround(smoothTime / frame));
        for (int i = 0; i < frames; ++i) {
            const float before = value;
            value = smoothDamp(value, 0.0f, velocity, smoothTime, frame);
            ASSERT_LE(value, before) << "moves only towards the target";
            ASSERT_GE(value, 0.0f) << "never past it";
        }
        // The expected rest is 10 * 3 * e^-2, about 4.06; the tolerance leaves room for stepping
        // in whole frames.
        EXPECT_NEAR(value, 10.0f * 3.0f * std::exp(-2.0f), 0.25f);
        // Twenty more seconds are ten times the longest smoothing time, enough for value and
        // velocity to settle.
        for (int i = 0; i < 60 * 20; ++i)
            value = smoothDamp(value, 0.0f, velocity, smoothTime, frame);
        EXPECT_NEAR(value, 0.0f, 1e-3f);
        EXPECT_NEAR(velocity, 0.0f, 1e-2f);
    }
}

TEST(SmoothDamp, EdgeCasesOfTimeAndSpeed) {
    // A velocity other than zero shows that a step of no time leaves it as it was. A time that is
    // not a number also leaves the value at 5.
    float velocity = 3.0f;
    EXPECT_EQ(smoothDamp(5.0f, 0.0f, velocity, 0.1f, 0.0f), 5.0f) << "no time passes";
    EXPECT_EQ(velocity, 3.0f);
    EXPECT_EQ(smoothDamp(5.0f, 0.0f, velocity, 0.1f, std::nanf("")), 5.0f);

    velocity = 0.0f;
    EXPECT_NEAR(smoothDamp(5.0f, 0.0f, velocity, 0.0f, frame), 0.0f, 1e-3f)
        << "no smoothing time: there at once";

    // A capped speed: a second of easing covers no more than a second at that speed.
    float capped = 0.0f;
    velocity = 0.0f;
    // Sixty frames at 2 units per second cover at most 2 units of the 100. The lower bound of 1.5
    // shows that the cap slows the motion without stalling it.
    for (int i = 0; i < 60; ++i)
        capped = smoothDamp(capped, 100.0f, velocity, 0.3f, frame, 2.0f);
    EXPECT_LE(capped, 2.0f + 1e-3f);
    EXPECT_GT(capped, 1.5f);

    // The vector form follows a straight line the same way the number does.
    glm::vec3 point(10.0f, 0.0f, 0.0f), pointVelocity(0.0f);
    float along = 10.0f, alongVelocity = 0.0f;
    for (int i = 0; i < 20; ++i) {
        point = smoothDamp(point, glm::vec3(0.0f), pointVelocity, 0.2f, frame);
        along = smoothDamp(along, 0.0f, alongVelocity, 0.2f, frame);
    }
    EXPECT_NEAR(point.x, along, 1e-4f);
    EXPECT_EQ(point.y, 0.0f);
}

TEST(MoveTowards, StepsByAtMostTheLimitAndStopsOnTheTarget) {
    EXPECT_FLOAT_EQ(moveTowards(0.0f, 1.0f, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(moveTowards(1.0f, -1.0f, 0.5f), 0.5f);
    // Only 0.1 remains, less than the limit of 0.5, so the result is the target itself and not
    // 1.4.
    EXPECT_FLOAT_EQ(moveTowards(0.9f, 1.0f, 0.5f), 1.0f);
}

struct ClampCase {
    float angle, min, max, expected;
};

TEST(ClampAngle, TakesTheRemainderOf360KeepingTheSignThenClamps) {
    // The remainder comes first: 370 becomes 10 and -400 becomes -40, both then inside their
    // limits, while 200 stays 200 and is cut to 85. In the last row 10 is raised to 50 and then
    // cut to 20, so the upper limit wins.
    const ClampCase cases[] = {
        {370, -25, 85, 10},  {-370, -25, 85, -10},   {200, -25, 85, 85}, {-30, -25, 85, -25},
        {720, -360, 360, 0}, {-400, -360, 360, -40}, {10, 50, 20, 20}, // limits the wrong way round: the
                                                                       // upper
    };
    for (const ClampCase& c : cases)
        EXPECT_FLOAT_EQ(clampAngle(c.angle, c.min, c.max), c.expected)
            << c.angle << " within " << c.min << ".." << c.max;
}

TEST(Angles, EulerAnglesRoundTripAndWrapIntoOneTurn) {
    const glm::vec3 angles[] = {{10, 20, 30}, {-10, 350, 5}, {80, 90, -45}};
    for (const glm::vec3& degrees : angles) {
        const glm::vec3 back = eulerDegrees(rotationFromEuler(degrees));
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(back[axis], 0.0f);
            EXPECT_LT(back[axis], 360.0f);
            // The difference is wrapped before comparing, because -10 comes back as 350: 350 -
            // (-10) is 360, which counts as 0.
            EXPECT_NEAR(signedAngle(back[axis] - degrees[axis]), 0.0f, 1e-3f) << "axis " << axis;
        }
    }
    // A positive pitch looks down, a positive yaw to the right.
    const glm::vec3 ahead(0, 0, 1);
    EXPECT_LT((rotationFromEuler({30, 0, 0}) * ahead).y, 0.0f);
    EXPECT_GT((rotationFromEuler({0, 30, 0}) * ahead).x, 0.0f);
    EXPECT_FLOAT_EQ(signedAngle(190.0f), -170.0f);
    // Half a turn is reported as +180, never as -180.
    EXPECT_FLOAT_EQ(signedAngle(-180.0f), 180.0f);
}

TEST(Angles, SlerpHoldsItsFractionWithinOneAndGoesTheShortWay) {
    const glm::quat from = rotationFromEuler({0, 10, 0});
    const glm::quat to = rotationFromEuler({0, 350, 0});
    // The short way from 10 to 350 is 20 degrees through 0. The midpoint may read as just above 0
    // or just below 360, so it is wrapped first.
    EXPECT_NEAR(signedAngle(eulerDegrees(slerpClamped(from, to, 0.5f)).y), 0.0f, 1e-3f)
        << "across 0, not 180";
    // A fraction of 3 acts as 1 and ends on 350; -1 and a fraction that is not a number act as 0
    // and stay on 10.
    EXPECT_NEAR(eulerDegrees(slerpClamped(from, to, 3.0f)).y, 350.0f, 1e-3f);
    EXPECT_NEAR(eulerDegrees(slerpClamped(from, to, -1.0f)).y, 10.0f, 1e-3f);
    EXPECT_NEAR(eulerDegrees(slerpClamped(from, to, std::nanf(""))).y, 10.0f, 1e-3f);
}

} // namespace
} // namespace patrol::test
