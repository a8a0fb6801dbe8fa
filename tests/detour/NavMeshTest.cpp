/*
 * Loads small scenes and checks what the navigation makes of them: where a destination lands or
 * why it is refused, what counts as walkable ground, and when the mesh is built again. The scenes
 * go through the NavigationScene fixture, whose queries and steps bring the mesh up to date, so
 * the build counts are read after a query or a step. Distances are taken across the ground,
 * leaving height out.
 */
#include "NavigationScene.h"

#include <cmath>
#include <limits>
#include <optional>

namespace patrol::test {
namespace {

struct DestinationCase {
    const char* name;
    glm::vec3 target;
    // Where the destination lands on the mesh, across; nothing when it is refused.
    std::optional<glm::vec2> placed;
    // How near the agent comes: short of an end by an edge, within its radius.
    float arrival = 0.1f;
};
// Gives GoogleTest the case's name to print in failure messages.
void PrintTo(const DestinationCase& c, std::ostream* out) {
    *out << c.name;
}

class Destinations : public NavigationScene, public ::testing::WithParamInterface<DestinationCase> {};

// Ground from -10 to 10 and a crate 2 m square at x = 5: the mesh keeps 0.5 m from both.
TEST_P(Destinations, LandOnTheNearestPointOfTheMeshOrAreRefused) {
    const DestinationCase& c = GetParam();
    // The crate covers x from 4 to 6, so with the 0.5 m margin the mesh has a hole from 3.5 to
    // 6.5, and its outer edge lies at 9.5.
    load({ground(20), thing("Crate", {5, 1, 0}, {boxCollider({2, 2, 2})}), walker("Guard", {-5, 0, 0})});
    NavMeshAgent& guard = agent("Guard");
    const bool accepted = guard.setDestination(c.target);
    // An ASSERT, because the code below reads c.placed and the guard's destination on the strength
    // of this match.
    ASSERT_EQ(accepted, c.placed.has_value());
    if (!accepted) {
        EXPECT_FALSE(guard.destination().has_value());
        tw.world.advance(1.0);
        EXPECT_FALSE(guard.hasPath());
        EXPECT_LT(across(object("Guard").position(), {-5, 0, 0}), 1e-4f) << "it stays where it was";
        return;
    }
    ASSERT_TRUE(guard.destination().has_value());
    const glm::vec3 placed = *guard.destination();
    EXPECT_NEAR(placed.x, c.placed->x, 0.3f);
    // The y of the two-part vector holds the world's z.
    EXPECT_NEAR(placed.z, c.placed->y, 0.3f);
    ASSERT_TRUE(stepUntil(15, [&] { return !guard.hasPath(); }));
    // Measured from the point the destination was moved to, not from the target asked for, which
    // may lie off the mesh.
    EXPECT_LT(across(object("Guard").position(), placed), c.arrival);
}

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// PastTheEdge is 2 m outside the mesh's edge at 9.5 and is pulled back to it. InsideTheCrate at x
// = 5.5 is 1 m from the hole's side at 6.5, 1.5 m from its sides in z and 2 m from the side at
// 3.5, so it comes out at 6.5. The refused ones are 10 m up, over 20 m outside, or not a number,
// which compares false with everything.
INSTANTIATE_TEST_SUITE_P(
    OffTheMesh, Destinations,
    ::testing::Values(DestinationCase{"OnTheGround", {-2, 0, 3}, glm::vec2(-2, 3)},
                      DestinationCase{"PastTheEdge", {11.5f, 0, -3}, glm::vec2(9.5f, -3), 0.5f},
                      DestinationCase{"InsideTheCrate", {5.5f, 0, 0}, glm::vec2(6.5f, 0), 0.5f},
                      DestinationCase{"HighAboveTheGround", {0, 10, 0}, std::nullopt},
                      DestinationCase{"FarOutside", {30, 0, 0}, std::nullopt},
                      DestinationCase{"NotANumber", {nan, 0, 0}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct GroundlessCase {
    const char* name;
    nlohmann::json objects;
};
void PrintTo(const GroundlessCase& c, std::ostream* out) {
    *out << c.name;
}

class NoGround : public NavigationScene, public ::testing::WithParamInterface<GroundlessCase> {};

TEST_P(NoGround, SaysSoOnceAndNothingMoves) {
    // The guard is appended below, and push_back needs an array.
    nlohmann::json objects = asList(GetParam().objects);
    objects.push_back(walker("Guard", {0, 0, 0}));
    load(objects);
    NavMeshAgent& guard = agent("Guard");
    EXPECT_FALSE(guard.isOnNavMesh());
    EXPECT_FALSE(guard.setDestination({3, 0, 3}));
    EXPECT_FALSE(navigation().nearestPoint({0, 0, 0}, 10).has_value());
    tw.world.advance(1.0);
    EXPECT_EQ(object("Guard").position(), glm::vec3(0, 0, 0));
    EXPECT_FALSE(guard.hasPath());
    EXPECT_EQ(linesWith("nothing loaded has walkable ground"), 1) << tw.faults();
    // With the line above, this makes that message the only one to mention navigation, although
    // the agent and the navigation were both asked several times.
    EXPECT_EQ(linesWith("navigation"), 1) << tw.faults();
}

nlohmann::json standingWall() {
    nlohmann::json wall = thing("Wall", {3, 0, 0}, {quadMesh(4)});
    // A quarter turn about z tips the flat quad on edge, so its face looks along x and not up.
    wall["rotation"] = {0, 0, 90};
    return wall;
}

// Each scene has something close to ground. The crate's top is flat and level with y = 0 but
// belongs to a box, the wall is a mesh that stands upright, and the raft is a flat mesh like the
// ground's but carried by a rigid body.
INSTANTIATE_TEST_SUITE_P(
    Scenes, NoGround,
    ::testing::Values(GroundlessCase{"NoColliders", nlohmann::json::array()},
                      GroundlessCase{"OnlyACrate", {thing("Crate", {0, -1, 0}, {boxCollider({10, 2, 10})})}},
                      GroundlessCase{"OnlyAStandingWall", {standingWall()}},
                      GroundlessCase{"GroundOfARigidBody",
                                     {thing("Raft", {0, 0, 0}, {quadMesh(20), rigidbody()})}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigationScene, AnAgentBesideTheGroundIsNamedAndStaysPut) {
    // The ground ends at x = 5, so the agent stands 4 m outside it.
    load({ground(10), walker("Lost", {9, 0, 0})});
    EXPECT_FALSE(agent("Lost").isOnNavMesh());
    EXPECT_TRUE(agent("Lost").setDestination({0, 0, 0})) << "the destination itself is on the mesh";
    tw.world.advance(1.0);
    EXPECT_EQ(object("Lost").position(), glm::vec3(9, 0, 0));
    EXPECT_EQ(linesWith("\"Lost\": NavMeshAgent is not on the navigation mesh"), 1) << tw.faults();

    // Put on the ground, it sets off for the destination it was given.
    object("Lost").setPosition({3, 0, 0});
    ASSERT_TRUE(stepUntil(5, [&] { return across(object("Lost").position(), {0, 0, 0}) < 0.1f; }));
}

TEST_F(NavigationScene, AnAgentLoadedBeforeItsGroundFindsTheWholeSceneMeshed) {
    // The agent's object comes first in the file, so it is enabled before the ground's collider.
    load({walker("Early", {0, 0, 0}), ground(20), thing("Crate", {5, 1, 0}, {boxCollider({2, 2, 2})})});
    EXPECT_TRUE(agent("Early").isOnNavMesh());
    tw.world.step();
    // A single build shows that no mesh was made from the half-loaded scene and then replaced.
    EXPECT_EQ(navigation().stats().builds, 1u);
    EXPECT_EQ(tw.errorLines(), 0) << tw.faults();
}

TEST_F(NavigationScene, TheMeshIsKeptWhileTheGeometryIsUnchangedAndRebuiltWhenItChanges) {
    const nlohmann::json scene = {ground(20), thing("Crate", {0, 1, 0}, {boxCollider({2, 2, 2})}),
                                  thing("Hidden", {0, 0, 30}, {quadMesh(10)}), walker("Guard", {-5, 0, 0})};
    nlohmann::json objects = scene;
    // Index 2 is the hidden ground. It lies from z = 25 to 35, well clear of the first ground,
    // which ends at z = 10.
    objects[2]["active"] = false;
    load(objects);
    tw.world.step();
    EXPECT_EQ(navigation().stats().builds, 1u);

    load(objects); // the same scene again
    tw.world.step();
    EXPECT_EQ(navigation().stats().builds, 1u);
    EXPECT_FALSE(agent("Guard").setDestination({0, 0, 30})) << "the hidden ground is not meshed";

    object("Crate").setActive(false);
    // No step comes between the change and this call, so the call itself has to notice the new
    // geometry and rebuild.
    EXPECT_TRUE(agent("Guard").setDestination({5, 0, 0}));
    EXPECT_EQ(navigation().stats().builds, 2u);
    // The crate's place is walkable now: the way leads straight through it.
    tw.world.step();
    // Straight across is 10 m. Round the crate's corners, 1.5 m out with the margin, it would be
    // about 10.6 m, so 10.2 tells the two apart.
    EXPECT_LT(agent("Guard").remainingDistance(), 10.2f);

    object("Hidden").setActive(true);
    EXPECT_TRUE(agent("Guard").setDestination({0, 0, 30})) << "shown, its ground is meshed";
    EXPECT_EQ(navigation().stats().builds, 3u);
}

// Ground 192 m square: its mesh would have 36 tiles of 32 m. A walkable area 20 m square in one
// corner tile keeps the mesh to that tile; hidden, the mesh covers the ground again.
TEST_F(NavigationScene, AWalkableAreaKeepsTheMeshToTheTilesReachingIntoIt) {
    nlohmann::json area = thing("Yard", {-80, 0, -80}, {{{"type", "WalkableArea"}, {"size", {20, 20}}}});
    // The ground runs from -96 to 96 and the corner tile from -96 to -64, which holds the whole
    // area from -90 to -70.
    load({ground(192), area, walker("Guard", {-80, 0, -80})});
    NavMeshAgent& guard = agent("Guard");
    EXPECT_TRUE(guard.isOnNavMesh());
    EXPECT_TRUE(guard.setDestination({-70, 0, -90})) << "the whole tile is walkable, past the area";
    EXPECT_FALSE(guard.setDestination({0, 0, 0})) << "outside its tile there is no mesh";
    EXPECT_FALSE(navigation().nearestPoint({80, 0, 80}, 1).has_value());
    // The way is about 14.1 m, some four to five seconds at 3.5 m/s, so ten seconds leave room to
    // spare.
    ASSERT_TRUE(stepUntil(10, [&] { return !guard.hasPath(); }));
    EXPECT_LT(across(object("Guard").position(), {-70, 0, -90}), 0.1f);

    object("Yard").setActive(false);
    EXPECT_TRUE(navigation().nearestPoint({80, 0, 80}, 1).has_value()) << "without an area, all the ground";
    EXPECT_EQ(navigation().stats().builds, 2u);
    EXPECT_EQ(tw.errorLines(), 0) << tw.faults();
}

} // namespace
} // namespace patrol::test
