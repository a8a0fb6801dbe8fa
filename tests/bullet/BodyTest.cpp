/*
 * Checks how rigid bodies move as the world is stepped: kinematic and released bodies, drag,
 * velocities and placements set by code, coming to rest, and repeatable results. The tests load a
 * small scene, change it through SceneObject or Rigidbody, step the world at 60 frames per second
 * and read the placements back. A change of placement reaches the physics with the next step, so
 * the tests step before they cast rays. Contacts are collected in ContactLog's journal, which is
 * shared and has to be cleared before a test compares only later contacts.
 */
#include "PhysicsScene.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace patrol::test {
namespace {

TEST_F(PhysicsScene, KinematicBodyHoldsStillFollowsItsObjectPushesAndFallsOnceReleased) {
    // The first argument of rigidbody() turns gravity on and the second makes the body kinematic.
    // The lift has both, so it hangs still now and falls once it is released; the ball has neither
    // and floats in its path.
    load({thing("Lift", {0, 5, 0}, {boxCollider({1, 1, 1}), rigidbody(true, true), contactLog()}),
          thing("Ball", {2, 5, 0}, {sphereCollider(0.5f), rigidbody(false), contactLog()})});
    SceneObject& lift = object("Lift");
    tw.world.stepFrames(60);
    EXPECT_EQ(lift.position(), glm::vec3(0, 5, 0));

    // Pushed 3 m along x at 3 m/s, it shoves the ball ahead of it.
    for (int i = 0; i < 60; ++i) {
        // 0.05 m in each of 60 frames is 3 m/s. The step after each move lets the physics see a
        // steady motion and not a single jump.
        lift.setPosition(lift.position() + glm::vec3(0.05f, 0, 0));
        tw.world.step();
    }
    EXPECT_NEAR(lift.position().x, 3.0f, 1e-4f);
    EXPECT_EQ(lift.position().y, 5.0f);
    // The lift's front face ends at 3.5 m, so a ball of radius 0.5 m belongs at 4.0 m or beyond; 5
    // cm of overlap are allowed. The journal shows one contact for each side, however many frames
    // the push lasts.
    EXPECT_GE(object("Ball").position().x, 3.95f);
    EXPECT_EQ(journal(), (std::vector<std::string>{"Lift collision Ball", "Ball collision Lift"}));
    // The collider must have followed its object: the lift's top is at 5.5 m, 4.5 m below the
    // ray's start. The ball is past x = 3.5 by then, so the ray hits the lift alone.
    const std::vector<RaycastHit> hits = physics().raycastAll({3, 10, 0}, {0, -1, 0}, 10);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(&hits[0].collider->object(), &lift);
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-3f);

    body("Lift").isKinematic = false;
    tw.world.stepFrames(30);
    // Half a second of free fall: 1.23 m.
    EXPECT_NEAR(lift.position().y, 5.0f - 0.5f * 9.81f * 0.25f, 0.05f);
}

// The factor is 1 - drag / 60, but not below 0: drag 5 keeps 11/12 of the velocity, while drag 120
// would give -1 and so stops the body in its first frame.
struct DragCase {
    float drag;
    float factor; // kept share of the velocity per frame at 60 fps
};
// GoogleTest finds this by its name and uses it to show the parameter in its messages.
void PrintTo(const DragCase& c, std::ostream* out) {
    *out << "drag " << c.drag;
}

class Drag : public PhysicsScene, public ::testing::WithParamInterface<DragCase> {};

TEST_P(Drag, SlowsTheVelocityByOneFactorPerFrameAndTheBodyTravelsAtTheSlowedSpeed) {
    load({thing("Car", {0, 0, 0}, {sphereCollider(0.5f), rigidbody(false, false, GetParam().drag)})});
    Rigidbody& car = body("Car");
    car.setVelocity({12, 0, 0});
    float expected = 12.0f;
    float travelled = 0.0f;
    for (int frame = 0; frame < 30; ++frame) {
        tw.world.step();
        // The velocity is slowed before the body moves, so the distance is added after the factor
        // is applied. With drag 5 the first frame takes 12 m/s to 11 m/s and moves the body 11/60
        // = 0.183 m.
        expected *= GetParam().factor;
        travelled += expected / 60.0f;
        ASSERT_NEAR(car.velocity().x, expected, 1e-4f * 12.0f) << "frame " << frame;
    }
    EXPECT_NEAR(object("Car").position().x, travelled, 1e-3f);
    EXPECT_EQ(car.velocity().y, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Values, Drag,
                         ::testing::Values(DragCase{0.0f, 1.0f}, DragCase{5.0f, 1.0f - 5.0f / 60.0f},
                                           DragCase{10.0f, 1.0f - 10.0f / 60.0f}, DragCase{120.0f, 0.0f}),
                         [](const auto& info) { return "Drag" + std::to_string(int(info.param.drag)); });

TEST_F(PhysicsScene, VelocitySetByCodeIsWhereTheNextStepStarts) {
    load({thing("Ball", {0, 10, 0}, {sphereCollider(0.5f), rigidbody()})});
    Rigidbody& ball = body("Ball");
    // The new velocity can be read back at once, before any step. The step then adds one frame of
    // gravity to it, 9.81 / 60 = 0.1635 m/s downwards, and leaves x alone.
    ball.setVelocity({2, 0, 0});
    EXPECT_EQ(ball.velocity(), glm::vec3(2, 0, 0));
    tw.world.step();
    EXPECT_NEAR(ball.velocity().x, 2.0f, 1e-6f);
    EXPECT_NEAR(ball.velocity().y, -9.81f / 60.0f, 1e-4f);
    tw.world.stepFrames(10);
    // By now the ball is falling. The set velocity replaces the old one on all axes, so after a
    // step y is 5 - 0.1635 and nothing of the fall or of the earlier 2 m/s is left.
    ball.setVelocity({0, 5, 0});
    tw.world.step();
    EXPECT_NEAR(ball.velocity().x, 0.0f, 1e-6f);
    EXPECT_NEAR(ball.velocity().y, 5.0f - 9.81f / 60.0f, 1e-4f);
}

TEST_F(PhysicsScene, MovingADynamicBodyByCodeTeleportsItAndKeepsItsVelocity) {
    load({thing("Ball", {0, 0, 0}, {sphereCollider(0.5f), rigidbody(false)})});
    body("Ball").setVelocity({6, 0, 0});
    tw.world.stepFrames(10);
    EXPECT_NEAR(object("Ball").position().x, 1.0f, 1e-4f);
    // At 6 m/s ten frames cover 1 m. After the jump back to x = 0 one step covers 0.1 m, which
    // shows that the jump itself was not taken for motion: 20 m in one frame would be 1200 m/s.
    object("Ball").setPosition({0, 20, 0});
    tw.world.step();
    EXPECT_NEAR(object("Ball").position().x, 0.1f, 1e-4f);
    EXPECT_EQ(object("Ball").position().y, 20.0f);
    EXPECT_NEAR(body("Ball").velocity().x, 6.0f, 1e-5f);
}

TEST_F(PhysicsScene, TimeScaleZeroFreezesTheBodies) {
    load({thing("Ball", {0, 10, 0}, {sphereCollider(0.5f), rigidbody()})});
    // Frames still pass at scale 0 but no game time does, so the position must be exactly the
    // same. At scale 1 half a second of falling is about 1.2 m, enough to pass below 9.
    tw.world.setTimeScale(0.0f);
    tw.world.stepFrames(30);
    EXPECT_EQ(object("Ball").position(), glm::vec3(0, 10, 0));
    tw.world.setTimeScale(1.0f);
    tw.world.stepFrames(30);
    EXPECT_LT(object("Ball").position().y, 9.0f);
}

// The step takes every placement that changed since the last one, however it changed, and what it
// writes back moves the body's children with it.
TEST_F(PhysicsScene, StepFollowsCollidersMovedThroughTheirParentsAndWriteBackMovesChildren) {
    // Shelf has neither collider nor body, so the board can only move through its parent. Tag is a
    // collider on a child of the ball's body and moves as a part of it.
    load({thing("Shelf", {0, 0, 0}, nlohmann::json::array(),
                {thing("Board", {0, 1, 0}, {boxCollider({2, 0.2f, 2})})}),
          thing("Ball", {10, 5, 0}, {sphereCollider(0.5f), rigidbody()},
                {thing("Tag", {0, 1, 0}, {boxCollider({0.2f, 0.2f, 0.2f})})})});
    // The distance down to the first solid collider from 10 m up at `x`, or -1.
    const auto drop = [&](float x) {
        // Keeps the smallest distance of all hits, so the order in which they are returned does
        // not matter. A real distance is not negative, which leaves -1 free to mean no hit.
        float nearest = -1.0f;
        for (const RaycastHit& hit : physics().raycastAll({x, 10, 0}, {0, -1, 0}, 20))
            if (nearest < 0 || hit.distance < nearest) nearest = hit.distance;
        return nearest;
    };
    tw.world.step();
    // The board is 0.2 m thick around y = 1, so its top is at 1.1 m: 10 - 1.1 = 8.9.
    EXPECT_NEAR(drop(0), 8.9f, 1e-3f);

    SceneObject& shelf = object("Shelf");
    shelf.setPosition({5, 0, 0});
    tw.world.step();
    EXPECT_EQ(drop(0), -1.0f);
    EXPECT_NEAR(drop(5), 8.9f, 1e-3f);
    shelf.rotateLocal({0, 0, 1}, 90); // the board now stands on its edge, 1 m left of the shelf
    tw.world.step();
    // Standing on edge, the board's 2 m width runs from y = -1 to 1, so its top is at 1 m. The
    // shelf's own y axis now points along -x, which is why the scaling below moves the board
    // sideways and leaves this height unchanged.
    EXPECT_NEAR(drop(4), 10.0f - 1.0f, 1e-3f);
    shelf.setLocalScale({1, 2, 1});
    tw.world.step();
    EXPECT_NEAR(drop(3), 10.0f - 1.0f, 1e-3f); // twice as thick, twice as far from the shelf
    EXPECT_EQ(drop(4), -1.0f);

    SceneObject& ball = object("Ball");
    SceneObject& tag = object("Ball/Tag");
    for (int frame = 0; frame < 30; ++frame) {
        tw.world.step();
        // The tag sits 1 m up in the ball's own frame, so the offset has to be turned by the
        // ball's rotation before it is added.
        const glm::vec3 expected = ball.position() + ball.rotation() * glm::vec3(0, 1, 0);
        ASSERT_LT(glm::length(tag.position() - expected), 1e-5f) << "frame " << frame;
    }
    EXPECT_LT(ball.position().y, 4.0f);
    // The tag's centre is 1 m above the ball's and its half height is 0.1 m, hence 1.1.
    EXPECT_NEAR(drop(10), 10.0f - (ball.position().y + 1.1f), 1e-3f);
    // Moves one part within a body. The ray at x = 11 must find the tag at its new place, and the
    // ray at x = 10 now reaches the ball itself, whose top is 0.5 m above its centre.
    tag.setLocalPosition({1, 1, 0});
    tw.world.step();
    EXPECT_NEAR(drop(11), 10.0f - (ball.position().y + 1.1f), 1e-3f);
    EXPECT_NEAR(drop(10), 10.0f - (ball.position().y + 0.5f), 1e-3f);
}

struct WakeCase {
    const char* name;
    std::function<void(TestWorld&)> disturb;
    std::function<bool(TestWorld&)> woke; // after half a second more
};
void PrintTo(const WakeCase& c, std::ostream* out) {
    *out << c.name;
}

class Resting : public PhysicsScene, public ::testing::WithParamInterface<WakeCase> {};

// A crate on the ground comes to rest, then stays exactly where it is until something disturbs it.
TEST_P(Resting, ABodyAtRestStaysPutUntilDisturbed) {
    // A trigger box around the crate, inactive from the start so that it reports nothing while the
    // crate settles. Only the TriggerShownAroundIt case switches it on.
    nlohmann::json zone = thing("Zone", {0, 0.5f, 0}, {boxCollider({3, 3, 3}, true), contactLog()});
    zone["active"] = false;
    // The lid lies right on the crate's top and belongs to the crate's body. The pusher waits with
    // 2 m of free space between its face and the crate's.
    load({thing("Ground", {0, -0.5f, 0}, {boxCollider({20, 1, 20})}),
          thing("Crate", {0, 0.5f, 0}, {boxCollider({1, 1, 1}), rigidbody(), contactLog()},
                {thing("Lid", {0, 0.55f, 0}, {boxCollider({1, 0.1f, 1})})}),
          thing("Pusher", {-3, 0.5f, 0}, {boxCollider({1, 1, 1}), rigidbody(false, true)}), zone});
    SceneObject& crate = object("Crate");
    // Four seconds to settle. The next 30 frames are compared exactly, as a resting body must not
    // creep even by a rounding error.
    tw.world.stepFrames(240);
    const glm::vec3 rest = crate.position();
    const glm::quat restRotation = crate.rotation();
    tw.world.stepFrames(30);
    EXPECT_EQ(crate.position(), rest);
    EXPECT_EQ(crate.rotation(), restRotation);
    EXPECT_EQ(body("Crate").velocity(), glm::vec3(0.0f));

    // Settling has already logged contacts. They must go, because the trigger case compares the
    // whole journal.
    ContactLog::journal().clear();
    GetParam().disturb(tw);
    tw.world.stepFrames(30);
    EXPECT_TRUE(GetParam().woke(tw)) << testing::PrintToString(journal()) << "; the crate at "
                                     << testing::PrintToString(crate.position().x) << ", "
                                     << testing::PrintToString(crate.position().y);
}

INSTANTIATE_TEST_SUITE_P(
    Disturbances, Resting,
    ::testing::Values(WakeCase{"VelocitySetByCode",
                               [](TestWorld& tw) {
                                   tw.object("Crate").getComponent<Rigidbody>()->setVelocity({2, 0, 0});
                               },
                               [](TestWorld& tw) { return tw.object("Crate").position().x > 0.2f; }},
                      WakeCase{"MovedByCode",
                               [](TestWorld& tw) {
                                   tw.object("Crate").setPosition({0, 3, 0});
                               },
                               [](TestWorld& tw) { return tw.object("Crate").position().y < 2.9f; }},
                      WakeCase{"PartMovedByCode",
                               [](TestWorld& tw) {
                                   // The lid drops from the crate's top to 0.9 m below its centre,
                                   // which puts it inside the ground. The crate rises only if the
                                   // moved part wakes the whole body and is pushed out.
                                   tw.object("Crate/Lid").setLocalPosition({0, -0.9f, 0});
                               },
                               [](TestWorld& tw) { return tw.object("Crate").position().y > 0.55f; }},
                      WakeCase{"GroundHidden", [](TestWorld& tw) { tw.object("Ground").setActive(false); },
                               [](TestWorld& tw) { return tw.object("Crate").position().y < 0.0f; }},
                      WakeCase{"GroundLowered",
                               [](TestWorld& tw) {
                                   // Takes the ground's top down by 1 m without touching the
                                   // crate, which must notice that its support is gone.
                                   tw.object("Ground").setPosition({0, -1.5f, 0});
                               },
                               [](TestWorld& tw) { return tw.object("Crate").position().y < 0.4f; }},
                      WakeCase{"PushedByAKinematicBody",
                               [](TestWorld& tw) {
                                   // Steps the world itself, as the push needs a move in each
                                   // frame. The gap of 2 m closes after 40 frames, and the other
                                   // 20 push the crate about 1 m.
                                   SceneObject& pusher = tw.object("Pusher");
                                   for (int frame = 0; frame < 60; ++frame) {
                                       pusher.setPosition(pusher.position() + glm::vec3(0.05f, 0, 0));
                                       tw.world.step();
                                   }
                               },
                               [](TestWorld& tw) { return tw.object("Crate").position().x > 0.4f; }},
                      WakeCase{"TriggerShownAroundIt",
                               [](TestWorld& tw) { tw.object("Zone").setActive(true); },
                               [](TestWorld&) {
                                   // Crate is told of the zone once, though two of its colliders
                                   // are inside, while the zone reports Crate and Lid separately.
                                   // The order of the entries is part of the check.
                                   return ContactLog::journal() ==
                                          std::vector<std::string>{"Crate trigger Zone", "Zone trigger Crate",
                                                                   "Zone trigger Lid"};
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// Coming to rest is for bodies that barely move: a slow one keeps its speed, a slow spinner its spin.
TEST_F(PhysicsScene, SlowBodiesNeverComeToRest) {
    // Without gravity and 5 m apart, the two bodies touch nothing. Over 300 frames, 5 s, 0.05 m/s
    // gives 0.25 m and 5 degrees per second give 25 degrees; angular drag is set to 0 so that the
    // spin stays constant.
    load({thing("Rolling", {0, 0, 0}, {sphereCollider(0.5f), rigidbody(false)}),
          thing("Turning", {0, 5, 0}, {sphereCollider(0.5f), rigidbody(false)})});
    body("Rolling").setVelocity({0.05f, 0, 0});
    body("Turning").setAngularVelocity({0, 5, 0}); // degrees per second
    body("Turning").angularDrag = 0.0f;
    tw.world.stepFrames(300);
    EXPECT_NEAR(object("Rolling").position().x, 0.25f, 1e-3f);
    EXPECT_NEAR(object("Turning").eulerAngles().y, 25.0f, 0.05f);
}

// A pile that topples: spheres and boxes dropped onto each other, off centre.
nlohmann::json pile() {
    nlohmann::json objects = nlohmann::json::array({thing("Ground", {0, 0, 0}, {boxCollider({20, 1, 20})})});
    for (int i = 0; i < 8; ++i) {
        // Pieces are 1 m high and 1.1 m apart, so they start with gaps of 0.1 m. The sideways
        // offsets repeat every 3 pieces in x and every 2 in z; piece 7 starts at (0.13, 9.2,
        // 0.07).
        const glm::vec3 at{0.13f * float(i % 3), 1.5f + 1.1f * float(i), 0.07f * float(i % 2)};
        nlohmann::json shape = i % 2 ? boxCollider({1, 1, 1}) : sphereCollider(0.5f);
        objects.push_back(thing("Piece" + std::to_string(i), at, {shape, rigidbody()}));
    }
    return objects;
}

// Builds a new world for each call, so that no state carries over, and returns seven floats for
// each piece: the position, then the rotation as w, x, y, z. Piece i starts at index 7 * i.
std::vector<float> runPile() {
    auto tw = std::make_unique<TestWorld>();
    tw->load({{"objects", pile()}});
    tw->world.stepFrames(240);
    std::vector<float> placements;
    for (int i = 0; i < 8; ++i) {
        SceneObject& piece = tw->object("Piece" + std::to_string(i));
        const glm::vec3 p = piece.position();
        const glm::quat q = piece.rotation();
        placements.insert(placements.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return placements;
}

TEST(PhysicsDeterminism, TheSameRunTwiceEndsInBitwiseTheSamePlacements) {
    const std::vector<float> first = runPile();
    const std::vector<float> second = runPile();
    ASSERT_EQ(first.size(), second.size());
    // Compares bytes and not values, so even 0 and -0 count as different. The sizes are asserted
    // first because the length is taken from the first run alone.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // The pile did topple: the top piece ended far below where it started, and off its column.
    EXPECT_LT(first[7 * 7 + 1], 5.0f);
    // Index 7 * 7 is where piece 7 begins. This is its horizontal distance from where it started;
    // together with the height check it shows that the pile really collided and fell, without
    // which equal results would prove little.
    EXPECT_GT(std::hypot(first[7 * 7 + 0] - 0.13f, first[7 * 7 + 2] - 0.07f), 0.2f);
}

} // namespace
} // namespace patrol::test
