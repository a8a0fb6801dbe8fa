/*
 * Drives walkers, a weapon holder and a waypoint follower through small scenes built from JSON,
 * and checks where bodies end up and what is in hand. Each table row builds its own DrivingWorld,
 * so no position, trigger entry or input carries over to the next. Within a test the order
 * matters: load the objects, look up the components, step once where start-up must have run, then
 * set the input and step on. Expected times are distance over speed, measured on the world's
 * clock.
 */
#include "DrivingScene.h"
#include "kits/firstperson/Walker.h"
#include "kits/firstperson/WeaponHolder.h"
#include "kits/waypoints/WaypointFollower.h"
#include "platform/components/Rigidbody.h"

#include <cmath>
#include <optional>

namespace patrol::test {
namespace {

struct WalkCase {
    const char* name;
    float yawDegrees; // the body's facing
    float moveX;
    float moveZ;
    // Must have unit length: it is scaled by 6 to place the volume and compared with the
    // normalized path.
    glm::vec3 direction; // on the level, where the body should go
};

TEST(WalkerOnFoot, WalksByItsInputInItsOwnAxesIntoATriggerVolume) {
    // Both axes at full give a vector of length 1.41; cut to length 1, each share is 0.707.
    const float diagonal = std::sqrt(0.5f);
    const WalkCase cases[] = {
        {"ahead", 0, 0, 1, {0, 0, 1}},
        {"ahead, turned right", 90, 0, 1, {1, 0, 0}},
        {"to the left", 0, -1, 0, {-1, 0, 0}},
        {"both at full: cut to full speed", 0, 1, 1, {diagonal, 0, diagonal}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivingWorld dw;
        nlohmann::json body = officer({0, 0, 0});
        body["rotation"] = {0, c.yawDegrees, 0};
        // A 4 × 2 × 1 m volume 6 m away, turned across the way.
        nlohmann::json volume = gate("Gate", "playeroff", c.direction * 6.0f + glm::vec3(0, 1, 0), {4, 2, 1});
        // Yaw 0 faces +z, so atan2(x, z) gives the yaw that faces `direction`: {1, 0, 0} gives 90
        // degrees. The volume's 1 m depth then lies along the way in each case, which keeps its
        // near face at 5.5 m.
        volume["rotation"] = {0, glm::degrees(std::atan2(c.direction.x, c.direction.z)), 0};
        dw.loadObjects({ground(), body, volume});
        SceneObject& walker = dw.object("Officer");
        auto* walking = walker.getComponent<Walker>();
        dw.world.step();
        EXPECT_TRUE(walker.getComponent<Rigidbody>()->isKinematic);
        dw.walkInput(c.moveX, c.moveZ);
        std::optional<double> enteredAt;
        const double start = dw.world.clock().now;
        // At 60 steps a second this allows 4 s, about three times the expected walk, and ends at
        // the first entry.
        for (int frame = 0; frame < 240 && !enteredAt; ++frame) {
            dw.world.step();
            if (!dw.entries().empty()) enteredAt = dw.world.clock().now - start;
            ASSERT_NEAR(walker.position().y, 0.0f, 0.001f) << "feet on the ground";
        }
        ASSERT_TRUE(enteredAt) << "no entry; the walker got to " << walker.position().x << ","
                               << walker.position().z;
        // Comparing the whole list also rules out a second entry or one by another object.
        EXPECT_EQ(dw.entries(), std::vector<std::string>{"Officer entered Gate (playeroff)"});
        // The capsule (0.4 m) meets the near face (5.5 m) after 5.1 m at 4 m/s.
        EXPECT_NEAR(*enteredAt, 5.1 / 4.0, 0.05);
        const glm::vec3 walked = walker.position();
        // The walk began at the origin, so the position is also the path walked. A cosine of
        // 0.9999 allows about 0.8 degrees of drift.
        EXPECT_GT(glm::dot(glm::normalize(walked), c.direction), 0.9999f);
        EXPECT_TRUE(walking->grounded());
    }
}

TEST(WalkerOnFoot, WallsStopItAndItSlidesAlongThem) {
    DrivingWorld dw;
    dw.loadObjects({ground(), officer({0, 0, 0}),
                    thing("Wall", {0, 1.5f, 3}, {{{"type", "BoxCollider"}, {"size", {20, 3, 1}}}})});
    SceneObject& walker = dw.object("Officer");
    dw.walkInput(0.0f, 1.0f);
    // Unhindered, 2 s at 4 m/s would reach z = 8, so the walker has long been pressing on the
    // wall.
    dw.world.advance(2.0);
    // The wall's near face is at 2.5 m; the capsule's radius keeps the body 0.4 m off it.
    EXPECT_NEAR(walker.position().z, 2.1f, 0.005f);
    // Walking at it slantwise slides along it at the speed's share along the wall.
    dw.walkInput(1.0f, 1.0f);
    // Taken before the next step, so the difference covers just the slide: 4 × 0.707 = 2.83 m in 1
    // s, well within the wall's 10 m to either side.
    const float fromX = walker.position().x;
    dw.world.advance(1.0);
    EXPECT_NEAR(walker.position().x - fromX, 4.0f * std::sqrt(0.5f), 0.1f);
    EXPECT_NEAR(walker.position().z, 2.1f, 0.005f) << "not pressed into the wall";
}

struct TerrainCase {
    const char* name;
    float blockHeight; // a block across the way from z = 2 to 4; 0 for none
    float startHeight; // the feet above the ground at the start, on a ledge that ends at z = 1
    float footAfter;   // the feet's height after the walk
    // z = 2 is the block's near face; a blocked body stays short of it by its radius.
    bool passes;       // got beyond z = 2
};

TEST(WalkerOnFoot, ClimbsStepsUpToItsStepHeightAndFallsDownLedges) {
    const TerrainCase cases[] = {
        {"a kerb is climbed", 0.2f, 0.0f, 0.2f, true},
        {"a step at the step height is climbed", 0.29f, 0.0f, 0.29f, true},
        {"a knee-high block stops it", 0.6f, 0.0f, 0.0f, false},
        {"a 2 m ledge is fallen down", 0.0f, 2.0f, 0.0f, true},
    };
    for (const TerrainCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivingWorld dw;
        nlohmann::json objects = {ground(), officer({0, c.startHeight, 0})};
        // The box is centred at half its height, so it stands on the ground with its top at
        // `blockHeight`.
        if (c.blockHeight > 0)
            objects.push_back(thing("Block", {0, c.blockHeight / 2, 3},
                                    {{{"type", "BoxCollider"}, {"size", {10, c.blockHeight, 2}}}}));
        // Reaches from z = -5 to 1, with its top level with the walker's feet.
        if (c.startHeight > 0)
            objects.push_back(thing("Ledge", {0, c.startHeight / 2, -2},
                                    {{{"type", "BoxCollider"}, {"size", {4, c.startHeight, 6}}}}));
        dw.loadObjects(objects);
        SceneObject& walker = dw.object("Officer");
        auto* walking = walker.getComponent<Walker>();
        dw.world.step();
        ASSERT_NEAR(walker.position().y, c.startHeight, 0.001f) << "stands where it was put";
        dw.walkInput(0.0f, 0.5f); // 2 m/s
        // Covers 3 m, which ends mid-block, so the height is read on top of it. From the ledge,
        // the edge at z = 1 is passed after about 0.5 s, leaving time for a 2 m fall of about 0.64
        // s.
        dw.world.advance(1.5);
        EXPECT_NEAR(walker.position().y, c.footAfter, 0.01f);
        EXPECT_EQ(walker.position().z > 2.0f, c.passes) << "at z " << walker.position().z;
        EXPECT_TRUE(walking->grounded());
    }
}

struct WeaponCase {
    const char* name;
    std::vector<int> carried;
    int expectedInHand;
};

// A slot that isn't carried falls back to slot 0, not to the weapon held before: with 0 and 1
// carried, slot 1 is in hand until the call for 2 moves it to 0. Slot 0 needs no entry in the
// carried list.
TEST(WeaponHolderStartUp, TakingSlotTwoAsFirstWeaponPutsItInHandOnlyWhenCarried) {
    const WeaponCase cases[] = {
        {"carries 0, 1, 2", {0, 1, 2}, 2}, {"carries only 2", {2}, 2}, {"carries 0 and 1", {0, 1}, 0},
        {"carries only 1", {1}, 0},        {"carries nothing", {}, 0},
    };
    for (const WeaponCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivingWorld dw;
        // A path's place in `weaponObjects` is its slot number, which the visibility check below
        // relies on.
        nlohmann::json holder = {{"type", "WeaponHolder"},
                                 {"firstWeapon", 1},
                                 {"carriedWeapons", c.carried},
                                 {"weaponObjects", {"Officer/Hands", "Officer/Pistol", "Officer/Rifle"}}};
        nlohmann::json body = thing("Officer", {0, 0, 0}, {holder});
        body["children"] = {thing("Hands", {}, nlohmann::json::array()),
                            thing("Pistol", {}, nlohmann::json::array()),
                            thing("Rifle", {}, nlohmann::json::array())};
        dw.loadObjects({body});
        auto* weapons = dw.object("Officer").getComponent<WeaponHolder>();
        // Start-up must run before the call, so that the call changes a known slot.
        dw.world.step();
        const bool carriesOne = std::find(c.carried.begin(), c.carried.end(), 1) != c.carried.end();
        EXPECT_EQ(weapons->currentSlot(), carriesOne ? 1 : 0) << "its own start-up with first weapon 1";
        // The officer's get-out call, through the registry as a sequence or a script makes it.
        weapons->type().operation("TakeFirstWeapon")->call(*weapons, 2);
        // The field takes the new value even where slot 2 isn't carried.
        EXPECT_EQ(weapons->firstWeapon, 2);
        EXPECT_EQ(weapons->currentSlot(), c.expectedInHand);
        const char* shown[] = {"Officer/Hands", "Officer/Pistol", "Officer/Rifle"};
        // Exactly one object may be active, so the previous weapon must have been hidden too.
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(dw.object(shown[slot]).activeSelf(), slot == c.expectedInHand) << shown[slot];
    }
}

// The follower starts disabled, so each test decides when the walk begins. The route turns at
// right angles: 2 m to M0, then 3 m to M1 and 3 m to M2.
class WaypointWalk : public ::testing::Test {
protected:
    void SetUp() override {
        dw.loadObjects({thing("M0", {2, 0, 0}, nlohmann::json::array()),
                        thing("M1", {2, 0, 3}, nlohmann::json::array()),
                        thing("M2", {-1, 0, 3}, nlohmann::json::array()),
                        thing("Pickman", {0, 0, 0},
                              {{{"type", "WaypointFollower"},
                                {"enabled", false},
                                {"waypoints", {"M0", "M1", "M2"}},
                                {"speed", 2.0}}})});
        figure = &dw.object("Pickman");
        follower = figure->getComponent<WaypointFollower>();
    }
    // Steps `seconds` and notes the time and place of each marker reached.
    void walkFor(double seconds) {
        // Rounds, since a product a hair below a whole number would lose a frame if truncated.
        const auto frames = static_cast<int>(std::lround(seconds * 60));
        for (int frame = 0; frame < frames; ++frame) {
            // Read before the step, so the rise in the index shows which markers this frame
            // reached. The position noted is that at the frame's end, which can lie past the
            // marker.
            const std::size_t before = follower->nextWaypoint();
            dw.world.step();
            for (std::size_t reached = before; reached < follower->nextWaypoint(); ++reached)
                arrivals.push_back({reached, dw.world.clock().now, figure->position()});
        }
    }
    struct Arrival {
        std::size_t marker;
        double at;
        glm::vec3 where;
    };

    DrivingWorld dw;
    // Both pointers lead into `dw` and are set once its objects are loaded.
    SceneObject* figure = nullptr;
    WaypointFollower* follower = nullptr;
    std::vector<Arrival> arrivals;
};

TEST_F(WaypointWalk, ReachesEachMarkerInOrderAtItsSpeedAndStopsOnTheLast) {
    walkFor(1.0);
    EXPECT_EQ(figure->position(), glm::vec3(0.0f)) << "stands still while disabled";
    follower->setEnabled(true);
    // Taken after the disabled second, so that wait doesn't count towards the legs.
    const double start = dw.world.clock().now;
    // The route takes 4 s; the spare second shows that the figure stays on the last marker.
    walkFor(5.0);
    ASSERT_EQ(arrivals.size(), 3u);
    const glm::vec3 markers[] = {{2, 0, 0}, {2, 0, 3}, {-1, 0, 3}};
    const double legs[] = {1.0, 2.5, 4.0}; // 2 m, then 3 m, then 3 m at 2 m/s
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(arrivals[i].marker, i);
        EXPECT_NEAR(arrivals[i].at - start, legs[i], 1.0 / 60 + 1e-6);
        // The frame's leftover stride carries on along the next leg.
        const glm::vec3 onwards = i + 1 < 3 ? glm::normalize(markers[i + 1] - markers[i]) : glm::vec3(0.0f);
        // Takes away the part along the next leg, leaving the sideways error. After the last
        // marker `onwards` is zero, so the whole offset must vanish.
        EXPECT_LT(glm::length(arrivals[i].where - markers[i] -
                              onwards * glm::dot(arrivals[i].where - markers[i], onwards)),
                  1e-4f);
        // The overshoot is at most one frame's stride, 2 / 60 = 0.033 m.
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
    // The 0.05 m leaves room for one frame's stride.
    EXPECT_LT(glm::length(halted - glm::vec3(2, 0, 1)), 0.05f);
    follower->setEnabled(true);
    // Needs 1 s, with six frames to spare. Going back by way of M0 would take 2 s and miss M1 in
    // this time.
    walkFor(1.1); // the 2 m left
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_EQ(arrivals[1].marker, 1u);
    EXPECT_EQ(follower->nextWaypoint(), 2u);
}

} // namespace
} // namespace patrol::test
