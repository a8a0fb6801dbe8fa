/*
 * Loads small scenes from JSON, steps the world at 60 frames a second and checks which contact and
 * trigger entries the objects log, in what order, and where the bodies end up. An entry such as
 * "Ground collision Ball" is the first object's report of meeting the second. The journal keeps
 * growing through a test, so comparing it whole also catches entries that should not have come.
 * Loading order matters, because colliders enabled earlier are reported first. The parameterized
 * fixtures add only a case struct to PhysicsScene, so one test body runs against several variants.
 */
#include "PhysicsScene.h"
#include "platform/components/Collider.h"
#include "platform/components/SphereCollider.h"

#include <algorithm>
#include <functional>

namespace patrol::test {
namespace {

using Journal = std::vector<std::string>;

struct GroundCase {
    const char* name;
    nlohmann::json ground; // a static collider whose top is at y = 0.5
    // Places both surfaces at the same height: the box is 1 m high and centred on y = 0, so its
    // top is at 0.5, while the flat mesh has no thickness and is raised by 0.5 itself.
    glm::vec3 groundPosition;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const GroundCase& c, std::ostream* out) {
    *out << c.name;
}

class Landing : public PhysicsScene, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(Landing, FallingSphereComesToRestOnTheGroundWithOneCollisionEntryOnEachSide) {
    load({thing("Ground", GetParam().groundPosition, {GetParam().ground, contactLog()}),
          thing("Ball", {0, 3, 0}, {sphereCollider(0.5f), rigidbody(), contactLog()})});
    // Stays at -1 if no entry ever comes, which then fails the lower bound below.
    int landedFrame = -1;
    for (int frame = 1; frame <= 180; ++frame) {
        tw.world.step();
        if (landedFrame < 0 && !journal().empty()) landedFrame = frame;
    }
    // Free fall over the 2 m between the ball's underside and the ground takes 0.64 s.
    EXPECT_GE(landedFrame, 36);
    // 0.64 s is about 38 frames, so the window allows a few frames either way for the stepping and
    // the contact margin.
    EXPECT_LE(landedFrame, 42);
    // The ground's top at 0.5 plus the ball's radius of 0.5.
    EXPECT_NEAR(object("Ball").position().y, 1.0f, 0.05f);
    EXPECT_LT(glm::length(body("Ball").velocity()), 0.1f);
    // The ball goes on touching the ground for some two seconds after landing, so exact equality
    // also shows that a lasting contact adds no further entries.
    EXPECT_EQ(journal(), (Journal{"Ground collision Ball", "Ball collision Ground"}));
}

// The case name becomes part of the test's name, so it must be unique within the suite and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Grounds, Landing,
                         ::testing::Values(GroundCase{"Box", boxCollider({10, 1, 10}), {0, 0, 0}},
                                           GroundCase{"Mesh", quadMesh(10), {0, 0.5f, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PassCase {
    const char* name;
    bool kinematic; // moved by code each frame; otherwise a dynamic body driven by its velocity
};
void PrintTo(const PassCase& c, std::ostream* out) {
    *out << c.name;
}

class TriggerPass : public PhysicsScene, public ::testing::WithParamInterface<PassCase> {};

TEST_P(TriggerPass, EntryFiresOncePerVisitToTheVolume) {
    // The zone spans x 4..6; the mover's sphere overlaps it while its centre is within 3.5..6.5.
    load({thing("Zone", {5, 0, 0}, {boxCollider({2, 2, 2}, true), contactLog()}),
          thing("Mover", {0, 0, 0},
                {sphereCollider(0.5f), rigidbody(false, GetParam().kinematic), contactLog()})});
    SceneObject& mover = object("Mover");
    const float speed = 3.0f; // m/s: 0.05 m a frame
    std::vector<float> enteredAt;
    // Runs one leg of the journey and notes where the mover stood after each step that made the
    // journal grow. The two entries of a visit must arrive in the same step, or enteredAt would
    // get more than one position for it.
    const auto run = [&](float velocity, int frames) {
        body("Mover").setVelocity({velocity, 0, 0});
        for (int i = 0; i < frames; ++i) {
            // The kinematic body is advanced by hand before the step, by what the velocity covers
            // in one frame (3 / 60 = 0.05 m), so both cases follow the same path.
            if (GetParam().kinematic) mover.setPosition(mover.position() + glm::vec3(velocity / 60.0f, 0, 0));
            const std::size_t before = journal().size();
            tw.world.step();
            if (journal().size() != before) enteredAt.push_back(mover.position().x);
        }
    };
    run(speed, 120);  // in, through (1.5 s inside) and out to x = 6
    run(speed, 60);   // on to x = 9, well clear
    run(-speed, 120); // back in and through again, to x = 3
    EXPECT_EQ(journal(), (Journal{"Zone trigger Mover", "Mover trigger Zone", "Zone trigger Mover",
                                  "Mover trigger Zone"}));
    // Asserted rather than expected, because the lines below index both elements.
    ASSERT_EQ(enteredAt.size(), 2u);
    EXPECT_NEAR(enteredAt[0], 3.5f, 0.1f);
    // The second visit comes from the far side: the zone ends at x = 6 and the sphere's radius
    // adds 0.5.
    EXPECT_NEAR(enteredAt[1], 6.5f, 0.1f);
    // The volume stops nothing.
    EXPECT_NEAR(mover.position().x, 3.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Bodies, TriggerPass,
                         ::testing::Values(PassCase{"Dynamic", false}, PassCase{"Kinematic", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsScene, PhysicsEntriesAreDeliveredInEnablingOrderBeforeScriptedOnes) {
    // Two balls rest in two zones from the start; the later-loaded pair is listed after the earlier.
    load({thing("Scripted", {0, 50, 0}, {contactLog()}),
          thing("ZoneA", {0, 0, 0}, {boxCollider({2, 2, 2}, true), contactLog()}),
          thing("ZoneB", {10, 0, 0}, {boxCollider({2, 2, 2}, true), contactLog()}),
          thing("BallB", {10, 0, 0}, {sphereCollider(0.5f), rigidbody(false), contactLog()}),
          thing("BallA", {0, 0, 0}, {sphereCollider(0.5f), rigidbody(false), contactLog()})});
    // Called before the step, yet its entry is expected last: entries found by the physics step go
    // ahead of those raised by script, whatever the order of the calls.
    tw.world.enterTrigger(object("Scripted"), object("ZoneA"));
    tw.world.step();
    // The balls are loaded in the opposite order to their zones. ZoneA's pair still comes first,
    // so a pair is placed by its earlier collider, and that collider's object is also the first of
    // the two to be told.
    EXPECT_EQ(journal(), (Journal{"ZoneA trigger BallA", "BallA trigger ZoneA", "ZoneB trigger BallB",
                                  "BallB trigger ZoneB", "Scripted trigger ZoneA"}));
}

TEST_F(PhysicsScene, ChildCollidersArePartsOfTheirParentsBodyAndBothObjectsHearOfTheirContacts) {
    // The car has no collider of its own: it lands on its chassis, 1 m below it, and carries a roof.
    load({thing("Ground", {0, 0, 0}, {boxCollider({10, 1, 10}), contactLog()}),
          thing("Car", {0, 4, 0}, {rigidbody(), contactLog()},
                {thing("Roof", {0, 0.5f, 0}, {boxCollider({1.5f, 0.5f, 2}), contactLog()}),
                 thing("Chassis", {0, -1, 0}, {boxCollider({2, 0.5f, 4}), contactLog()})})});
    tw.world.stepFrames(120);
    // The chassis is 0.5 m high and rests on the ground's top: 0.5 + 0.25 = 0.75. The car's origin
    // stays 1 m above it, at 1.75.
    EXPECT_NEAR(object("Car/Chassis").position().y, 0.75f, 0.05f);
    EXPECT_NEAR(object("Car").position().y, 1.75f, 0.05f);
    // The ground is told of the chassis, the object that holds the collider, and not of the car.
    // On the other side both the chassis and the car, which owns the body, are told. The roof
    // belongs to the same body but touches nothing, so it logs nothing.
    EXPECT_EQ(journal(),
              (Journal{"Ground collision Chassis", "Chassis collision Ground", "Car collision Ground"}));

    std::vector<std::pair<std::string, float>> found;
    for (const RaycastHit& hit : physics().raycastAll({0, 5, 0}, {0, -1, 0}, 10)) {
        found.emplace_back(hit.collider->object().name(), hit.distance);
        const bool ground = hit.collider->object().name() == "Ground";
        // The child colliders must name the car's body as theirs, while a static collider has
        // none.
        EXPECT_EQ(hit.collider->attachedRigidbody(), ground ? nullptr : &body("Car"));
    }
    // Pairs compare by name first, so the indices below follow the alphabet and not the distance.
    std::sort(found.begin(), found.end());
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].first, "Chassis");
    // The ray starts at y = 5. The tops are at 1.0 for the chassis, 0.5 for the ground and 2.5 for
    // the roof (car at 1.75, roof centre at 2.25), which gives 4.0, 4.5 and 2.5.
    EXPECT_NEAR(found[0].second, 4.0f, 0.05f);
    EXPECT_EQ(found[1].first, "Ground");
    EXPECT_NEAR(found[1].second, 4.5f, 1e-3f);
    EXPECT_EQ(found[2].first, "Roof");
    EXPECT_NEAR(found[2].second, 2.5f, 0.05f);
}

struct IgnoreCase {
    const char* name;
    // Receives the left ball's collider first, then the right one's. It runs after the velocities
    // are set but before the first step.
    std::function<void(Physics&, Collider&, Collider&)> before; // applied before the balls meet
    bool passThrough;
};
void PrintTo(const IgnoreCase& c, std::ostream* out) {
    *out << c.name;
}

class Ignoring : public PhysicsScene, public ::testing::WithParamInterface<IgnoreCase> {};

TEST_P(Ignoring, IgnoredPairsPassThroughEachOtherWithoutEntries) {
    load({thing("Left", {-2, 0, 0}, {sphereCollider(0.5f), rigidbody(false), contactLog()}),
          thing("Right", {2, 0, 0}, {sphereCollider(0.5f), rigidbody(false), contactLog()})});
    body("Left").setVelocity({4, 0, 0});
    body("Right").setVelocity({-4, 0, 0});
    GetParam().before(physics(), *object("Left").getComponent<Collider>(),
                      *object("Right").getComponent<Collider>());
    // The gap between the surfaces is 4 - 2 * 0.5 = 3 m and closes at 8 m/s. One second is enough
    // for balls that ignore each other to swap sides, ending near x = 2 and x = -2.
    tw.world.stepFrames(60); // they would meet after 0.375 s
    if (GetParam().passThrough) {
        EXPECT_GT(object("Left").position().x, 1.0f);
        EXPECT_LT(object("Right").position().x, -1.0f);
        EXPECT_EQ(journal(), Journal{});
    } else {
        // Only the order is checked, as how far the balls bounce is not the point here: they must
        // not have changed places.
        EXPECT_LT(object("Left").position().x, object("Right").position().x);
        EXPECT_EQ(journal(), (Journal{"Left collision Right", "Right collision Left"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Ignoring,
    ::testing::Values(IgnoreCase{"NotIgnored", [](Physics&, Collider&, Collider&) {}, false},
                      IgnoreCase{"Ignored",
                                 [](Physics& p, Collider& a, Collider& b) { p.ignoreCollision(a, b); }, true},
                      IgnoreCase{"IgnoredThenRestored",
                                 [](Physics& p, Collider& a, Collider& b) {
                                     p.ignoreCollision(a, b);
                                     // Restored with the arguments swapped, so the test also
                                     // requires that a pair is the same pair in either order.
                                     p.ignoreCollision(b, a, false);
                                 },
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsScene, IgnoringWhileTouchingLetsTheBodyFallThrough) {
    load({thing("Ground", {0, 0, 0}, {boxCollider({10, 1, 10})}),
          thing("Ball", {0, 1, 0}, {sphereCollider(0.5f), rigidbody()})});
    // The ball starts at its resting height, 0.5 + 0.5, and these steps establish the contact that
    // is then to be ignored.
    tw.world.stepFrames(30);
    ASSERT_NEAR(object("Ball").position().y, 1.0f, 0.05f);
    physics().ignoreCollision(*object("Ground").getComponent<Collider>(),
                              *object("Ball").getComponent<Collider>());
    // Half a second of free fall is about 1.2 m, which takes the centre from 1.0 to below zero.
    tw.world.stepFrames(30);
    EXPECT_LT(object("Ball").position().y, 0.0f);
}

struct RemovalCase {
    const char* name;
    // Takes the wall out of the scene when `present` is false and puts it back when it is true.
    // Both ways must give the same results in the test.
    std::function<void(SceneObject& wall, bool present)> set;
};
void PrintTo(const RemovalCase& c, std::ostream* out) {
    *out << c.name;
}

class Removal : public PhysicsScene, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(Removal, DisabledColliderLeavesQueriesAndContactsUntilEnabledAgain) {
    load({thing("Wall", {0, 0, 0}, {boxCollider({10, 1, 10}), contactLog()}),
          thing("Ball", {0, 3, 0}, {sphereCollider(0.5f), rigidbody(), contactLog()})});
    SceneObject& wall = object("Wall");
    // Runs vertically at z = 2, clear of the ball, which falls along z = 0 with a radius of 0.5,
    // so only the wall can block it.
    const auto wallHit = [&] { return physics().segmentBlocked({0, -5, 2}, {0, 5, 2}); };
    ASSERT_TRUE(wallHit());
    GetParam().set(wall, false);
    EXPECT_FALSE(wallHit()); // at once, within the frame
    // In one second the ball would fall almost 5 m, well past the wall's place.
    tw.world.stepFrames(60);
    EXPECT_LT(object("Ball").position().y, 0.0f); // fell through
    EXPECT_EQ(journal(), Journal{});
    GetParam().set(wall, true);
    EXPECT_TRUE(wallHit());
    object("Ball").setPosition({0, 3, 0});
    // Moving the ball leaves the speed it gained in the fall, so that is cleared to let it drop
    // from rest. The 2 m down to the wall take about 39 of the 60 frames, and the rest let it
    // settle.
    body("Ball").setVelocity(glm::vec3(0.0f));
    tw.world.stepFrames(60);
    EXPECT_NEAR(object("Ball").position().y, 1.0f, 0.05f);
    // Enabled again after the ball, the wall's collider now comes second.
    EXPECT_EQ(journal(), (Journal{"Ball collision Wall", "Wall collision Ball"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, Removal,
                         ::testing::Values(RemovalCase{"ObjectHidden",
                                                       [](SceneObject& wall, bool present) {
                                                           wall.setActive(present);
                                                       }},
                                           RemovalCase{"ColliderDisabled",
                                                       [](SceneObject& wall, bool present) {
                                                           wall.getComponent<Collider>()->setEnabled(present);
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsScene, ReenteringATriggerAfterItsObjectWasHiddenCountsAsANewEntry) {
    load({thing("Zone", {0, 0, 0}, {boxCollider({4, 4, 4}, true), contactLog()}),
          thing("Ball", {0, 0, 0}, {sphereCollider(0.5f), rigidbody(false), contactLog()})});
    tw.world.stepFrames(10);
    object("Zone").setActive(false);
    // The ball stays inside the zone's bounds throughout, so the second pair of entries can come
    // only from hiding and showing the zone. Steps are run while it is hidden so that the physics
    // world sees the overlap end.
    tw.world.stepFrames(2);
    object("Zone").setActive(true);
    tw.world.stepFrames(10);
    // Shown again, the zone's collider is enabled after the ball's, so the ball now comes first.
    EXPECT_EQ(journal(),
              (Journal{"Zone trigger Ball", "Ball trigger Zone", "Ball trigger Zone", "Zone trigger Ball"}));
}

TEST_F(PhysicsScene, MeshUnderABodyTakesNoPartAndIsReported) {
    load({thing("Crate", {0, 0, 0}, {rigidbody(false), quadMesh(4)})});
    tw.world.step();
    EXPECT_EQ(tw.errorLines(), 1) << tw.faults();
    // The segment crosses the middle of the mesh, so it would be blocked if the mesh had been
    // added to the world despite the error.
    EXPECT_FALSE(physics().segmentBlocked({0, 1, 0}, {0, -1, 0}));
}

} // namespace
} // namespace patrol::test
