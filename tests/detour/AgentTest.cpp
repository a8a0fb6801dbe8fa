/*
 * Walks agents through small scenes built in JSON and checks their routes, speeds, distances and
 * ends. The fixture loads a scene and finds agents and objects by name; a test then sets
 * destinations and steps the world. setDestination only notes the goal, and the path appears with
 * the next step. An agent that arrives drops its path, so the tests wait for hasPath() to turn
 * false. The last test runs a whole crossing twice in worlds of its own and compares every
 * position.
 */
#include "NavigationScene.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace patrol::test {
namespace {

// A wall 8 m wide and 1 m thick across the way from z = -6 to z = 6.
nlohmann::json wallScene() {
    // The wall covers x from -4 to 4 and z from -0.5 to 0.5, which are the bounds the clearance
    // check in the test below is worked out from.
    return {ground(40), thing("Wall", {0, 1, 0}, {boxCollider({8, 2, 1})}), walker("Guard", {0, 0, -6})};
}

TEST_F(NavigationScene, WalksAroundAnObstacleToItsDestinationAndThenHasNoPath) {
    load(wallScene());
    NavMeshAgent& guard = agent("Guard");
    SceneObject& body = object("Guard");
    ASSERT_TRUE(guard.isOnNavMesh()) << tw.faults();
    ASSERT_TRUE(guard.setDestination({0, 0, 6}));
    EXPECT_FALSE(guard.hasPath()) << "nothing is planned before the next move";

    tw.world.step();
    ASSERT_TRUE(guard.hasPath());
    // The way round the wall's end, not through it.
    EXPECT_GT(guard.remainingDistance(), 14.0f);

    float walked = 0;
    glm::vec3 last = body.position();
    // The lambda is also the per-frame check: it measures clearance and distance walked on each
    // call, and its result ends the stepping once the path is gone.
    const bool arrived = stepUntil(20, [&] {
        const glm::vec3 at = body.position();
        // Clear of the wall by most of its radius: the mesh's outline may cut a corner by a third of a metre.
        const float clear = glm::length(
            glm::vec2(std::max(std::fabs(at.x) - 4.0f, 0.0f), std::max(std::fabs(at.z) - 0.5f, 0.0f)));
        // The clearance is the distance on the ground to the wall's rectangle, and 0 inside it. At
        // x 4.3 and z 0.9 the body is 0.3 and 0.4 past the edges, so it is 0.5 clear.
        EXPECT_GT(clear, 0.3f) << "against the wall at " << at.x << "," << at.z;
        walked += across(at, last);
        last = at;
        return !guard.hasPath();
    });
    ASSERT_TRUE(arrived);
    EXPECT_LT(across(body.position(), {0, 0, 6}), 0.1f);
    EXPECT_NEAR(body.position().y, 0.0f, 1e-3f) << "it stands on the ground, not on the mesh above it";
    // Straight through the wall would be 12 m. Round the corners at x = 4 it is two legs of about
    // 6.8 m and 1 m along the wall's end, some 14.6 m.
    EXPECT_GT(walked, 14.0f);
    EXPECT_FALSE(guard.destination().has_value());
    EXPECT_EQ(guard.remainingDistance(), 0.0f);
    EXPECT_EQ(tw.errorLines(), 0) << tw.faults();
}

TEST_F(NavigationScene, TwoAgentsPassEachOtherHeadOn) {
    // West starts 0.1 m to the side of East's line, so the two do not meet in perfect symmetry.
    load({ground(30), walker("East", {-6, 0, 0}), walker("West", {6, 0, 0.1f})});
    agent("East").setDestination({6, 0, 0});
    agent("West").setDestination({-6, 0, 0});
    float closest = 100;
    const bool arrived = stepUntil(15, [&] {
        closest = std::min(closest, across(object("East").position(), object("West").position()));
        return !agent("East").hasPath() && !agent("West").hasPath();
    });
    ASSERT_TRUE(arrived);
    EXPECT_GT(closest, 0.8f) << "they keep about their two radii apart";
    EXPECT_LT(across(object("East").position(), {6, 0, 0}), 0.1f);
    EXPECT_LT(across(object("West").position(), {-6, 0, 0}), 0.1f);
}

TEST_F(NavigationScene, WalksAtItsSpeedReachedAtItsAccelerationFacingWhereItGoes) {
    load({ground(40), walker("Runner", {-15, 0, 0}, 2.0f, 4.0f)});
    NavMeshAgent& runner = agent("Runner");
    runner.setDestination({15, 0, 0});
    tw.world.advance(0.25);
    const float early = glm::length(runner.velocity());
    // A quarter of a second at 4 m/s² gives at most 1 m/s. The lower bound of 0.6 leaves room for
    // the time before the agent gets going.
    EXPECT_LE(early, 4.0f * 0.25f + 1e-3f);
    EXPECT_GT(early, 0.6f);

    float fastest = 0;
    // Three seconds at 2 m/s cover about 6 m of the 30 m way, so the runner is still walking when
    // its facing is checked.
    for (int i = 0; i < 180; ++i) {
        tw.world.step();
        fastest = std::max(fastest, glm::length(runner.velocity()));
    }
    EXPECT_NEAR(fastest, 2.0f, 1e-3f);
    EXPECT_GT(glm::dot(object("Runner").forward(), glm::vec3(1, 0, 0)), 0.99f);
}

TEST_F(NavigationScene, StopHoldsTheAgentOnItsPathAndResumeWalksOn) {
    load({ground(40), walker("Guard", {-10, 0, 0})});
    NavMeshAgent& guard = agent("Guard");
    SceneObject& body = object("Guard");
    guard.setDestination({10, 0, 0});
    tw.world.advance(1.0);
    guard.isStopped = true;
    tw.world.advance(0.5); // braking from 3.5 m/s at 8 m/s² takes under half a second
    const glm::vec3 held = body.position();
    tw.world.advance(1.0);
    EXPECT_LT(across(body.position(), held), 1e-4f);
    EXPECT_LT(glm::length(guard.velocity()), 1e-4f);
    // Stopping does not give up the path, which is why clearing the flag is enough to walk on
    // without a new destination.
    EXPECT_TRUE(guard.hasPath());
    // It had walked over a metre from x = -10 before it was held; a guard that never set off would
    // pass the checks above.
    EXPECT_GT(held.x, -9.0f);

    guard.isStopped = false;
    ASSERT_TRUE(stepUntil(10, [&] { return !guard.hasPath(); }));
    EXPECT_LT(across(body.position(), {10, 0, 0}), 0.1f);
}

TEST_F(NavigationScene, AnObjectMovedByCodeTakesItsAgentAlong) {
    load({ground(40), walker("Guard", {-10, 0, 0})});
    NavMeshAgent& guard = agent("Guard");
    SceneObject& body = object("Guard");
    guard.setDestination({10, 0, 0});
    tw.world.advance(1.0);
    // Puts the body 8 m to the side of its path in the middle of the walk. The next step must
    // neither pull it back nor lose its destination.
    body.setPosition({0, 0, 8});
    tw.world.step();
    EXPECT_LT(across(body.position(), {0, 0, 8}), 0.2f);
    ASSERT_TRUE(stepUntil(10, [&] { return !guard.hasPath(); }));
    EXPECT_LT(across(body.position(), {10, 0, 0}), 0.1f);
}

TEST_F(NavigationScene, MoreAgentsThanTheCrowdFirstHoldsAllWalk) {
    nlohmann::json objects = {ground(60)};
    // Rows of twenty, 2 m apart along x, with 4 m between rows: agent 45 stands at x = -15 and z =
    // -12. All of them walk 20 m towards greater z.
    for (int i = 0; i < 70; ++i)
        objects.push_back(
            walker("A" + std::to_string(i), {-25.0f + 2.0f * (i % 20), 0, -20.0f + 4.0f * (i / 20)}));
    load(objects);
    for (int i = 0; i < 70; ++i)
        agent("A" + std::to_string(i))
            .setDestination(object("A" + std::to_string(i)).position() + glm::vec3(0, 0, 20));
    ASSERT_TRUE(stepUntil(15, [&] {
        for (int i = 0; i < 70; ++i)
            if (agent("A" + std::to_string(i)).hasPath()) return false;
        return true;
    }));
    for (int i = 0; i < 70; ++i) {
        const SceneObject& body = object("A" + std::to_string(i));
        // Each must have come at least 19 of its 20 m, so an agent that never got a path fails
        // here even though it has none left.
        EXPECT_GT(body.position().z, -20.0f + 4.0f * (i / 20) + 19.0f) << body.name();
    }
}

// Eight agents crossing one another around a pillar, as positions after every frame.
std::vector<glm::vec3> crossingRun() {
    TestWorld tw;
    nlohmann::json objects = {ground(40), thing("Pillar", {0, 1, 0}, {capsuleCollider(1, 2, 1)})};
    for (int i = 0; i < 8; ++i) {
        // An eighth of a turn between neighbours, on a circle of 8 m radius.
        const float angle = static_cast<float>(i) * 0.785398f;
        objects.push_back(walker("A" + std::to_string(i), {8 * std::cos(angle), 0, 8 * std::sin(angle)}));
    }
    tw.load({{"objects", objects}});
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 8; ++i) {
        SceneObject& body = tw.object("A" + std::to_string(i));
        agents.push_back(body.getComponent<NavMeshAgent>());
        // The negated position is the opposite point of the circle, so all eight straight lines
        // cross at the centre, where the pillar stands.
        agents.back()->setDestination(-body.position());
    }
    // Filled frame by frame with the agents in order: agent i after frame f is at f * 8 + i. The
    // caller relies on this when it compares the last eight entries with the first eight.
    std::vector<glm::vec3> positions;
    for (int frame = 0; frame < 480; ++frame) {
        tw.world.step();
        for (NavMeshAgent* agent : agents)
            positions.push_back(agent->object().position());
    }
    return positions;
}

TEST(NavigationRuns, TheSameRunGivesTheSamePositions) {
    const std::vector<glm::vec3> first = crossingRun();
    const std::vector<glm::vec3> second = crossingRun();
    ASSERT_EQ(first.size(), second.size());
    // Compared without any tolerance: the least difference in one coordinate of one frame fails
    // the test.
    EXPECT_TRUE(first == second);
    // And they did walk: each ends on the far side.
    for (std::size_t i = first.size() - 8; i < first.size(); ++i)
        EXPECT_GT(glm::length(first[i] - first[i - first.size() + 8]), 10.0f);
}

} // namespace
} // namespace patrol::test
