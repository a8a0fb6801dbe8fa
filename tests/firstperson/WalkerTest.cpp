/*
 * Checks how the walker moves a body: stances, jumps and falls, water, leaning, facing, walls and
 * steps. The first tests play the full on-foot player through buttons and axes, the later ones
 * drive a plain officer in a DrivingWorld with walkInput(). Both step the world at 60 frames a
 * second and compare positions with values worked out from speeds, box sizes and the capsule's 0.4
 * m radius. A box is placed by its centre, so its faces lie half its size away, and most expected
 * numbers follow from that. A few frames usually pass before measuring, so that the body stands on
 * the ground and the input has taken effect.
 */
#include "kits/firstperson/Walker.h"

#include "OnFootScene.h"
#include "camera/CameraControl.h"
#include "kits/firstperson/MouseLook.h"
#include "kits/firstperson/PlayerController.h"
#include "platform/components/CapsuleCollider.h"
#include "platform/components/Rigidbody.h"
#include "platform/math/Angles.h"

#include <cmath>
#include <optional>

namespace patrol::test {
namespace {

// How a stance shows: what pressing a button (or holding sprint) does to a player walking ahead.
struct StanceCase {
    const char* name;
    std::vector<std::string> taps; // pressed two frames apart: a tap is held for a frame
    // Sprint and aim are held for the whole walk, unlike the taps, which come before it.
    bool sprint;
    bool aim;
    bool crouched, prone, sprinting;
    // Heights in metres above the feet, and the speed in metres a second.
    float capsule, eyes, speed;
};

TEST(WalkerStances, EachStanceHasItsCapsuleEyesAndSpeedAndSprintOnlyStandingAhead) {
    // The order of the taps decides: crouch after prone ends crouched, not standing, while crouch
    // or jump after crouch ends upright. Neither a crouching nor an aiming player sprints, even
    // with the button held.
    const StanceCase cases[] = {
        {"standing", {}, false, false, false, false, false, 1.8f, 1.65f, 4.0f},
        {"sprinting", {}, true, false, false, false, true, 1.8f, 1.65f, 6.5f},
        {"crouched", {"Crouch"}, false, false, true, false, false, 1.2f, 1.05f, 2.0f},
        {"crouched does not sprint", {"Crouch"}, true, false, true, false, false, 1.2f, 1.05f, 2.0f},
        {"prone", {"Prone"}, false, false, false, true, false, 0.8f, 0.4f, 1.0f},
        {"prone, then crouch: crouched",
         {"Prone", "Crouch"},
         false,
         false,
         true,
         false,
         false,
         1.2f,
         1.05f,
         2.0f},
        {"crouch twice: standing again",
         {"Crouch", "Crouch"},
         false,
         false,
         false,
         false,
         false,
         1.8f,
         1.65f,
         4.0f},
        {"jump gets a crouching player up",
         {"Crouch", "Jump"},
         false,
         false,
         false,
         false,
         false,
         1.8f,
         1.65f,
         4.0f},
        {"aiming does not sprint", {}, true, true, false, false, false, 1.8f, 1.65f, 4.0f},
    };
    for (const StanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        OnFootWorld w;
        for (const std::string& button : c.taps) {
            w.tap(button);
            // Two frames let one press be taken and released before the next, so that two taps of
            // the same button count as two.
            w.frames(2);
        }
        w.hold(Names::sprint, c.sprint);
        w.hold(Names::aim, c.aim);
        w.setAxis(Names::moveAhead, 1.0f);
        // The walk is measured from here, after the new input has been taken up, so that the
        // following 60 frames are one full second at a steady speed.
        w.frames(2);
        const float from = w.object("Player").position().z;
        w.frames(60);
        const Walker& walker = w.on<Walker>("Player");
        EXPECT_EQ(walker.crouched, c.crouched);
        EXPECT_EQ(walker.prone, c.prone);
        EXPECT_EQ(walker.sprinting(), c.sprinting);
        EXPECT_FLOAT_EQ(walker.capsuleHeight(), c.capsule);
        EXPECT_FLOAT_EQ(w.on<CapsuleCollider>("Player").height, c.capsule);
        // The centre stays at half the height, 0.6 m for a crouched 1.2 m, which keeps the
        // capsule's bottom at the feet when it shrinks. Otherwise the body would hang in the air
        // or sink.
        EXPECT_FLOAT_EQ(w.on<CapsuleCollider>("Player").center.y, c.capsule / 2);
        EXPECT_FLOAT_EQ(walker.eyeHeight(), c.eyes);
        EXPECT_NEAR(w.object("Player").position().z - from, c.speed, 0.01f) << "a second's walk";
        EXPECT_TRUE(walker.moving());
        EXPECT_NEAR(w.object("Player").position().y, 0.0f, 0.001f);
    }
}

TEST(WalkerStances, StandingUpWaitsForRoomUnderALowCeiling) {
    // A slab whose underside is 1.4 m up, from z = 2 to 6.
    OnFootWorld w(scenery(box("Roof", {0, 1.5f, 4}, {6, 0.2f, 4})));
    w.tap(Names::crouch);
    w.setAxis(Names::moveAhead, 1.0f);
    w.frames(120); // 4 m crouched: under the roof
    const Walker& walker = w.on<Walker>("Player");
    ASSERT_TRUE(walker.crouched);
    // These two bounds make sure that the whole capsule, 0.4 m to either side, is under the roof;
    // the checks below would prove nothing elsewhere.
    ASSERT_GT(w.object("Player").position().z, 3.0f);
    ASSERT_LT(w.object("Player").position().z, 5.0f);
    w.setAxis(Names::moveAhead, 0.0f);
    w.tap(Names::crouch);
    w.frames(1);
    EXPECT_TRUE(walker.crouched) << "no room to stand";
    // Jump normally gets a crouching player up, so it has to ask for the same room. The 30 frames
    // would show a late rise as well.
    w.tap(Names::jump);
    w.frames(30);
    EXPECT_TRUE(walker.crouched) << "nor to jump up";
    EXPECT_NEAR(w.object("Player").position().y, 0.0f, 0.001f);
    w.setAxis(Names::moveAhead, 1.0f);
    // 1.5 s at the crouched 2 m/s adds 3 m, which brings him to about z = 7, clear of the roof's
    // end at 6.
    w.frames(90);
    ASSERT_GT(w.object("Player").position().z, 6.5f);
    w.tap(Names::crouch);
    w.frames(1);
    EXPECT_FALSE(walker.crouched) << "out in the open";
    EXPECT_FLOAT_EQ(walker.capsuleHeight(), 1.8f);
}

TEST(WalkerAir, AJumpRisesToItsHeightFallsBackAndLands) {
    OnFootWorld w;
    // Lets the walker find the ground before the tap.
    w.frames(2);
    const Walker& walker = w.on<Walker>("Player");
    w.tap(Names::jump);
    float highest = 0.0f, fallenAtTop = 0.0f;
    int airborne = 0;
    for (int frame = 0; frame < 90; ++frame) {
        w.frames(1);
        const float height = w.object("Player").position().y;
        // Taken only while still rising, so after the loop fallenAtTop holds the falling distance
        // at the highest point, which must be 0.
        if (height > highest) {
            highest = height;
            fallenAtTop = walker.fallingDistance();
        }
        if (walker.jumping()) {
            ++airborne;
            // The falling distance is measured from the highest point of the jump, not from its
            // start: 0 on the way up, then growing as he comes down.
            EXPECT_NEAR(walker.fallingDistance(), highest - height, 1e-4f);
        }
    }
    // 4.5 m/s up under 9.81 m/s²: about 1.03 m, in the air about 0.92 s.
    EXPECT_NEAR(highest, 4.5f * 4.5f / (2 * 9.81f), 0.05f);
    EXPECT_EQ(fallenAtTop, 0.0f);
    // Up and down take 4.5 / 9.81 s each, about 55 frames together.
    EXPECT_NEAR(airborne / 60.0f, 2 * 4.5f / 9.81f, 0.05f);
    EXPECT_FALSE(walker.jumping());
    EXPECT_TRUE(walker.grounded());
    EXPECT_EQ(walker.fallingDistance(), 0.0f);
    EXPECT_NEAR(w.object("Player").position().y, 0.0f, 0.001f);
}

TEST(WalkerAir, ACeilingCutsTheJumpAndALedgeIsFallenDownItsHeight) {
    // The head 0.3 m under a ceiling: the jump ends there.
    OnFootWorld low(scenery(box("Ceiling", {0, 2.2f, 0}, {4, 0.2f, 4})));
    low.frames(2);
    low.tap(Names::jump);
    float highest = 0.0f;
    for (int frame = 0; frame < 60; ++frame) {
        low.frames(1);
        highest = std::max(highest, low.object("Player").position().y);
    }
    // The ceiling's underside is at 2.1 m and the standing capsule 1.8 m tall, which leaves 0.3 m
    // instead of the usual 1.03 m.
    EXPECT_NEAR(highest, 2.1f - 1.8f, 0.03f);
    EXPECT_TRUE(low.on<Walker>("Player").grounded());

    // Walking off a 2 m ledge: the falling distance counts down to the ground, then is 0.
    OnFootWorld ledge(scenery(box("Ledge", {0, 1, -1}, {4, 2, 4})), player({0, 2, 0}));
    ledge.frames(2);
    ledge.setAxis(Names::moveAhead, 1.0f);
    const Walker& walker = ledge.on<Walker>("Player");
    float deepest = 0.0f;
    // He is grounded at the start too, so the loop ends only when he has fallen and stands again.
    for (int frame = 0; frame < 90 && !(deepest > 0 && walker.grounded()); ++frame) {
        ledge.frames(1);
        deepest = std::max(deepest, walker.fallingDistance());
    }
    // The distance is read once a frame, and the last reading in the air may fall short of the
    // full 2 m, hence the wide tolerance.
    EXPECT_NEAR(deepest, 2.0f, 0.15f);
    EXPECT_TRUE(walker.grounded());
    EXPECT_EQ(walker.fallingDistance(), 0.0f);
    EXPECT_FALSE(walker.jumping());
}

TEST(WalkerWater, DeepWaterFloatsTheBodyAndShallowWaterCoversCrouchingEyes) {
    // Deep: water 2 m deep from z = 3 on, over open ground.
    nlohmann::json deep = thing(
        "Pool", {0, 1, 8},
        {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {20, 2, 10}}}, {{"type", "WaterVolume"}}});
    OnFootWorld w(scenery(deep));
    w.setAxis(Names::moveAhead, 1.0f);
    // The water begins at z = 3, reached after 0.75 s of walking; the rest of the 1.5 s is spent
    // in it.
    w.frames(90);
    const Walker& walker = w.on<Walker>("Player");
    ASSERT_TRUE(walker.swimming());
    EXPECT_NEAR(w.object("Player").position().y, 2.0f - 1.3f, 0.001f) << "feet 1.3 m under the surface";
    // Afloat the eyes are 1.5 m above the feet, at 0.7 + 1.5 = 2.2 m, and so 0.2 m above the
    // surface.
    EXPECT_FLOAT_EQ(walker.eyeHeight(), 1.5f);
    EXPECT_FALSE(walker.eyesUnderwater());
    const float from = w.object("Player").position().z;
    w.tap(Names::crouch);
    w.frames(30);
    EXPECT_FALSE(walker.crouched) << "no crouching afloat";
    // Half a second at 2.5 m/s: 1.25 m. A crouch that took hold would also show here as a slower
    // pace.
    EXPECT_NEAR(w.object("Player").position().z - from, 2.5f * 0.5f, 0.02f) << "at swimming speed";
    // Out at the far side: down onto the ground again.
    w.frames(240);
    EXPECT_GT(w.object("Player").position().z, 14.0f);
    EXPECT_FALSE(walker.swimming());
    EXPECT_NEAR(w.object("Player").position().y, 0.0f, 0.001f);

    // Shallow: 1.2 m of water is waded; crouching puts the eyes (1.05 m) under it.
    nlohmann::json shallow = thing("Pond", {0, 0.6f, 0},
                                   {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {10, 1.2f, 10}}},
                                    {{"type", "WaterVolume"}}});
    OnFootWorld wading(scenery(shallow));
    wading.frames(3);
    const Walker& wader = wading.on<Walker>("Player");
    // Floating puts the feet 1.3 m under the surface, more than this pond's 1.2 m, so the player
    // keeps standing on the ground.
    EXPECT_FALSE(wader.swimming());
    EXPECT_FALSE(wader.eyesUnderwater());
    wading.tap(Names::crouch);
    wading.frames(2);
    // Standing, the eyes are at 1.65 m, above the 1.2 m of water.
    EXPECT_TRUE(wader.eyesUnderwater());
    EXPECT_TRUE(wading.on<CameraControl>("Player/View/Camera").viewUnderwater) << "the camera is told";
    // Standing up again has to clear the camera's flag, not only the walker's own state.
    wading.tap(Names::crouch);
    wading.frames(2);
    EXPECT_FALSE(wading.on<CameraControl>("Player/View/Camera").viewUnderwater);
}

TEST(WalkerLean, LeansToItsDistanceAndLessBesideAWall) {
    OnFootWorld w(scenery(box("Wall", {-1.0f, 1.5f, 0}, {0.2f, 3, 4}))); // 0.9 m to the left of the head
    Walker& walker = w.on<Walker>("Player");
    w.hold(Names::leanRight);
    w.frames(8);
    // Eight frames at 4/60 each make about 0.53; the full lean takes 15.
    EXPECT_NEAR(walker.leanAmount(), 8 * 4.0f / 60.0f, 1e-4f) << "4 full leans a second";
    w.frames(20);
    EXPECT_FLOAT_EQ(walker.leanAmount(), 1.0f);
    // leanAmount() is the share of the lean, from -1 on the left to 1 on the right, and
    // leanPosition() its distance in metres. The head moves sideways by that distance and keeps
    // its height.
    EXPECT_FLOAT_EQ(walker.leanPosition(), 0.4f);
    const SceneObject& head = w.object("Player/Lean");
    EXPECT_NEAR(head.position().x, 0.4f, 1e-4f);
    EXPECT_NEAR(head.position().y, 1.65f, 1e-4f);
    // To the left the wall's face is 0.9 m away: 0.25 m clear of it leaves 0.65 m, all of the lean.
    // Nearer, at 0.5 m from the face, only a quarter of it.
    w.hold(Names::leanRight, false);
    w.hold(Names::leanLeft);
    // From fully right to fully left is 2 at 4 a second: 30 frames, so 40 are enough.
    w.frames(40);
    EXPECT_FLOAT_EQ(walker.leanAmount(), -1.0f);
    w.on<PlayerController>("Player").placeAt({-0.5f, 0, 0});
    w.frames(40);
    // With the body at x = -0.5 the wall's face at -0.9 is 0.4 m away. Less the 0.25 m kept clear,
    // 0.15 m of the 0.4 m lean is left, which gives -0.375.
    EXPECT_NEAR(walker.leanAmount(), -(0.4f - 0.25f) / 0.4f, 0.02f);
    // Sprinting straightens up.
    w.hold(Names::sprint);
    w.setAxis(Names::moveAhead, 1.0f);
    w.frames(20);
    EXPECT_FLOAT_EQ(walker.leanAmount(), 0.0f);
}

TEST(WalkerFacing, TurnsToTheLookButNotWhileTheCameraOrbitsItIdle) {
    OnFootWorld w;
    MouseLook& look = w.on<MouseLook>("Player/View");
    w.setAxis(Names::lookSideways, 90.0f);
    w.frames(2); // the body follows the look a frame later
    EXPECT_NEAR(eulerDegrees(w.object("Player").rotation()).y, 90.0f, 0.01f);
    EXPECT_NEAR(w.object("Player").rotation().x, 0.0f, 1e-6f) << "upright";
    w.setAxis(Names::moveAhead, 1.0f);
    w.frames(60);
    // With a yaw of 90 degrees, ahead is +x; a second's walk is about 4 m.
    EXPECT_GT(w.object("Player").position().x, 3.5f) << "walks where it looks";
    look.idleOrbit = true;
    w.setAxis(Names::lookSideways, 90.0f);
    // Two frames again, as the body follows a frame late: after only one, an unwanted turn might
    // not show yet.
    w.frames(1);
    w.frames(1);
    EXPECT_NEAR(eulerDegrees(w.object("Player").rotation()).y, 90.0f, 0.01f);
}

// One walk: the input is given in the body's own axes, the expected direction in the world's, so a
// turned body tells the two apart.
struct WalkCase {
    const char* name;
    float yawDegrees; // the body's facing
    float moveX;
    float moveZ;
    glm::vec3 direction; // on the level, where the body should go
};

TEST(WalkerOnFoot, WalksByItsInputInItsOwnAxesIntoATriggerVolume) {
    // The share of each axis in a walk at 45 degrees, about 0.707, which makes a direction of
    // length 1.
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
        // Turned so that its 1 m depth lies along the way, the volume has its near face at 6 - 0.5
        // = 5.5 m in each case, and one expected time fits them all.
        volume["rotation"] = {0, glm::degrees(std::atan2(c.direction.x, c.direction.z)), 0};
        dw.loadObjects({ground(), body, volume});
        SceneObject& walker = dw.object("Officer");
        auto* walking = walker.getComponent<Walker>();
        dw.world.step();
        // The walker places the body itself, so the body must be kinematic and not also be driven
        // by gravity and forces.
        EXPECT_TRUE(walker.getComponent<Rigidbody>()->isKinematic);
        dw.walkInput(c.moveX, c.moveZ);
        // Set at the first entry, which also ends the loop; still empty after four seconds it
        // means that the volume was missed.
        std::optional<double> enteredAt;
        const double start = dw.world.clock().now;
        for (int frame = 0; frame < 240 && !enteredAt; ++frame) {
            dw.world.step();
            if (!dw.entries().empty()) enteredAt = dw.world.clock().now - start;
            ASSERT_NEAR(walker.position().y, 0.0f, 0.001f) << "feet on the ground";
        }
        ASSERT_TRUE(enteredAt) << "no entry; the walker got to " << walker.position().x << ","
                               << walker.position().z;
        // Compared as a whole list, so a second entry for the same crossing would fail too.
        EXPECT_EQ(dw.entries(), std::vector<std::string>{"Officer entered Gate (playeroff)"});
        // The capsule (0.4 m) meets the near face (5.5 m) after 5.1 m at 4 m/s.
        EXPECT_NEAR(*enteredAt, 5.1 / 4.0, 0.05);
        const glm::vec3 walked = walker.position();
        // He started at the origin, so his position is also the way he went; 0.9999 allows less
        // than one degree off.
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
    // Two seconds at 4 m/s would be 8 m, so the wall has long stopped him.
    dw.world.advance(2.0);
    // The wall's near face is at 2.5 m; the capsule's radius keeps the body 0.4 m off it.
    EXPECT_NEAR(walker.position().z, 2.1f, 0.005f);
    // Walking at it slantwise slides along it at the speed's share along the wall.
    dw.walkInput(1.0f, 1.0f);
    // Only the distance from here counts. The slanting input is cut to full speed, which leaves 4
    // × 0.707, about 2.83 m/s, along the wall, and the wall's 20 m are far longer than the slide.
    const float fromX = walker.position().x;
    dw.world.advance(1.0);
    EXPECT_NEAR(walker.position().x - fromX, 4.0f * std::sqrt(0.5f), 0.1f);
    EXPECT_NEAR(walker.position().z, 2.1f, 0.005f) << "not pressed into the wall";
}

// One walk over a block or off a ledge; a height of 0 leaves that object out of the scene.
struct TerrainCase {
    const char* name;
    float blockHeight; // a block across the way from z = 2 to 4; 0 for none
    float startHeight; // the feet above the ground at the start, on a ledge that ends at z = 1
    float footAfter;   // the feet's height after the walk
    bool passes;       // got beyond z = 2
};

TEST(WalkerOnFoot, ClimbsStepsUpToItsStepHeightAndFallsDownLedges) {
    // The blocks of 0.2 and 0.29 m are stepped onto without a jump, the one of 0.6 m acts as a
    // wall.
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
        // Placed at half its height, the block stands on the ground with its top at blockHeight;
        // the ledge below is built in the same way.
        if (c.blockHeight > 0)
            objects.push_back(thing("Block", {0, c.blockHeight / 2, 3},
                                    {{{"type", "BoxCollider"}, {"size", {10, c.blockHeight, 2}}}}));
        if (c.startHeight > 0)
            objects.push_back(thing("Ledge", {0, c.startHeight / 2, -2},
                                    {{{"type", "BoxCollider"}, {"size", {4, c.startHeight, 6}}}}));
        dw.loadObjects(objects);
        SceneObject& walker = dw.object("Officer");
        auto* walking = walker.getComponent<Walker>();
        dw.world.step();
        ASSERT_NEAR(walker.position().y, c.startHeight, 0.001f) << "stands where it was put";
        dw.walkInput(0.0f, 0.5f); // 2 m/s
        // 1.5 s at 2 m/s is 3 m: the middle of the block if it was climbed, or well beyond the
        // ledge's end at z = 1, with time left for the fall of about 0.64 s.
        dw.world.advance(1.5);
        EXPECT_NEAR(walker.position().y, c.footAfter, 0.01f);
        // A blocked walker stops 0.4 m before the block's face at z = 2, so the comparison tells
        // the two outcomes apart clearly.
        EXPECT_EQ(walker.position().z > 2.0f, c.passes) << "at z " << walker.position().z;
        EXPECT_TRUE(walking->grounded());
    }
}

} // namespace
} // namespace patrol::test
