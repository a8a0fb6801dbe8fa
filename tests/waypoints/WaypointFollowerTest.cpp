/*
 * Runs a figure over three markers in a simulated world and checks when, where and in what order
 * it reaches them. The fixture loads the scene with the follower disabled, so a test must enable
 * it before any walking counts. walkFor steps the world and appends to arrivals, which the tests
 * then compare with times and places worked out from speed and distance.
 */
#include "kits/waypoints/WaypointFollower.h"

#include "support/TestWorld.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

namespace patrol::test {
namespace {

class WaypointWalk : public ::testing::Test {
protected:
    void SetUp() override {
        // Three markers and, at the origin, a figure that walks them at 2 m/s once enabled.
        tw.load({{"objects",
                  {{{"name", "M0"}, {"position", {2, 0, 0}}},
                   {{"name", "M1"}, {"position", {2, 0, 3}}},
                   {{"name", "M2"}, {"position", {-1, 0, 3}}},
                   {{"name", "Pickman"},
                    {"components",
                     {{{"type", "WaypointFollower"},
                       {"enabled", false},
                       {"waypoints", {"M0", "M1", "M2"}},
                       {"speed", 2.0}}}}}}}});
        figure = &tw.object("Pickman");
        follower = figure->getComponent<WaypointFollower>();
    }
    // Steps `seconds` and notes the time and place of each marker reached.
    void walkFor(double seconds) {
        const auto frames = static_cast<int>(std::lround(seconds * 60));
        for (int frame = 0; frame < frames; ++frame) {
            // The index is read on both sides of the step, so its growth shows which markers were
            // passed, even several in one frame. The place noted is where the frame ended, which
            // may lie beyond the marker.
            const std::size_t before = follower->nextWaypoint();
            tw.world.step();
            for (std::size_t reached = before; reached < follower->nextWaypoint(); ++reached)
                arrivals.push_back({reached, tw.world.clock().now, figure->position()});
        }
    }
    struct Arrival {
        std::size_t marker;
        double at;
        glm::vec3 where;
    };

    TestWorld tw;
    SceneObject* figure = nullptr;
    WaypointFollower* follower = nullptr;
    std::vector<Arrival> arrivals;
};

TEST_F(WaypointWalk, ReachesEachMarkerInOrderAtItsSpeedAndStopsOnTheLast) {
    walkFor(1.0);
    EXPECT_EQ(figure->position(), glm::vec3(0.0f)) << "stands still while disabled";
    follower->setEnabled(true);
    const double start = tw.world.clock().now;
    // The 8 m route takes 4 s, so the last second shows that the figure stays put at the end.
    walkFor(5.0);
    ASSERT_EQ(arrivals.size(), 3u);
    const glm::vec3 markers[] = {{2, 0, 0}, {2, 0, 3}, {-1, 0, 3}};
    const double legs[] = {1.0, 2.5, 4.0}; // 2 m, then 3 m, then 3 m at 2 m/s
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(arrivals[i].marker, i);
        EXPECT_NEAR(arrivals[i].at - start, legs[i], 1.0 / 60 + 1e-6);
        // The frame's leftover stride carries on along the next leg.
        const glm::vec3 onwards = i + 1 < 3 ? glm::normalize(markers[i + 1] - markers[i]) : glm::vec3(0.0f);
        // Taking away the part along the next leg leaves only sideways drift. At the last marker
        // onwards is zero, so the whole offset must vanish.
        EXPECT_LT(glm::length(arrivals[i].where - markers[i] -
                              onwards * glm::dot(arrivals[i].where - markers[i], onwards)),
                  1e-4f);
        EXPECT_LE(glm::length(arrivals[i].where - markers[i]), 2.0f / 60 + 1e-4f);
    }
    EXPECT_TRUE(follower->arrived());
    EXPECT_EQ(figure->position(), markers[2]) << "stopped on the last";
    EXPECT_NEAR(figure->forward().x, -1.0f, 1e-4f) << "faces the way of the last leg";
}

TEST_F(WaypointWalk, DisabledHalfWayItStandsAndEnabledAgainGoesOnToTheMarkerItWasHeadingFor) {
    follower->setEnabled(true);
    walkFor(1.5); // M0 reached, 1 m up the way to M1
    ASSERT_EQ(arrivals.size(), 1u);
    follower->setEnabled(false);
    const glm::vec3 halted = figure->position();
    walkFor(2.0);
    EXPECT_EQ(figure->position(), halted);
    // 1.5 s at 2 m/s is 3 m: 2 m to M0, then 1 m towards M1.
    EXPECT_LT(glm::length(halted - glm::vec3(2, 0, 1)), 0.05f);
    follower->setEnabled(true);
    // 66 frames cover 2.2 m, enough to pass M1 but well short of M2.
    walkFor(1.1); // the 2 m left
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_EQ(arrivals[1].marker, 1u);
    EXPECT_EQ(follower->nextWaypoint(), 2u);
}

} // namespace
} // namespace patrol::test
