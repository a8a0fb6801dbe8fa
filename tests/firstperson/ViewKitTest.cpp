/*
 * Checks the parts that turn input into what the on-foot player sees: controls, mouse-look, head
 * bob, aiming, weapon sway, the drawn figure and the recentring of the world. Each test builds an
 * OnFootWorld, sets axes or buttons on the input service, steps whole frames and reads component
 * fields or object transforms. Timing matters throughout: a frame is a sixtieth of a second, a
 * look axis counts for one frame, and movement and held buttons last until changed. Several tests
 * let the scene settle for some frames first, so that only the effect under test is measured.
 */
#include "OnFootScene.h"
#include "camera/CameraControl.h"
#include "kits/firstperson/Aiming.h"
#include "kits/firstperson/CharacterModel.h"
#include "kits/firstperson/MouseLook.h"
#include "kits/firstperson/PlayerController.h"
#include "kits/firstperson/ViewAnimation.h"
#include "kits/firstperson/Walker.h"
#include "kits/firstperson/WeaponSway.h"
#include "kits/firstperson/WorldRecenter.h"
#include "platform/components/Renderer.h"
#include "platform/math/Angles.h"

#include <cmath>
#include <limits>

namespace patrol::test {
namespace {

TEST(PlayerControls, ReadTheInputServiceByNameHoldingMovementWithinOneAndNothingWhileDisabled) {
    OnFootWorld w;
    const PlayerControls& controls = w.on<PlayerControls>("Player");
    // Movement is cut to 1 and a value that is not a number reads as 0, so neither reaches the
    // walker; the look has no such limit, and 12 passes unchanged.
    w.setAxis(Names::moveAhead, 3.0f);
    w.setAxis(Names::moveSideways, std::numeric_limits<float>::quiet_NaN());
    w.setAxis(Names::lookSideways, 12.0f);
    w.hold(Names::sprint);
    w.frames(1);
    EXPECT_EQ(controls.moveY(), 1.0f);
    EXPECT_EQ(controls.moveX(), 0.0f);
    EXPECT_EQ(controls.lookX(), 12.0f);
    EXPECT_TRUE(controls.sprintHeld());
    w.frames(1);
    EXPECT_EQ(controls.lookX(), 0.0f) << "the look counts one frame";
    // No frame is stepped after disabling: the getters must answer 0 at once, although the axis
    // and button are still held.
    w.on<PlayerControls>("Player").setEnabled(false);
    EXPECT_EQ(controls.moveY(), 0.0f);
    EXPECT_FALSE(controls.sprintHeld());
}

// The controls go to the player whose view the screen shows: while a cut-scene's camera is live
// they read nothing, so a host shows none, and they come back with the player's own camera. With
// no camera shown at all they are read.
TEST(PlayerControls, ReadNothingWhileAnotherCameraIsLive) {
    nlohmann::json officer = player({0, 0, 0});
    // Child 1 of the player is "View" and its child 0 "Camera". player() gives it no Camera
    // component, so the test adds one for the two cameras to compete.
    officer["children"][1]["children"][0]["components"].push_back({{"type", "Camera"}});
    nlohmann::json cutScene = thing("CutScene", {0, 3, -8}, {{{"type", "Camera"}, {"depth", 1}}});
    cutScene["active"] = false;
    OnFootWorld w(scenery(cutScene), officer);
    const PlayerControls& controls = w.on<PlayerControls>("Player");
    w.setAxis(Names::moveAhead, 1.0f);
    w.hold(Names::sprint);
    struct Case {
        bool cutScene, playersCamera, read;
    };
    // With both cameras shown, the cut-scene's greater depth makes it the live one. The second
    // case also shows the controls coming back, since the axis and button stay held through the
    // whole loop.
    for (const Case& c : {Case{true, true, false}, Case{false, true, true}, Case{true, false, false},
                          Case{false, false, true}}) {
        w.object("CutScene").setActive(c.cutScene);
        w.object("Player/View/Camera").setActive(c.playersCamera);
        w.frames(1);
        const std::string what = std::string(c.cutScene ? "the cut-scene's camera" : "no cut-scene") +
                                 (c.playersCamera ? ", the player's shown" : ", the player's hidden");
        EXPECT_EQ(controls.moveY(), c.read ? 1.0f : 0.0f) << what;
        EXPECT_EQ(controls.sprintHeld(), c.read) << what;
        // Returning 0 is not enough: the axis must not be asked for at all, because the input
        // service notes what was read.
        EXPECT_EQ(w.headless.input().readLastFrame(Names::moveAhead), c.read) << what;
    }
}

TEST(MouseLook, TurnsItsObjectByTheLookWithinItsPitchLimitsAndKicksWearOff) {
    OnFootWorld w;
    MouseLook& look = w.on<MouseLook>("Player/View");
    const SceneObject& view = w.object("Player/View");
    w.setAxis(Names::lookSideways, 30.0f);
    // Far past the limit on purpose: the pitch stops at 85 degrees, where the forward vector's
    // height is sin 85°, about 0.996.
    w.setAxis(Names::lookUp, 200.0f);
    w.frames(1);
    EXPECT_FLOAT_EQ(look.yaw, 30.0f);
    EXPECT_FLOAT_EQ(look.yawDelta, 30.0f);
    EXPECT_FLOAT_EQ(look.pitch, 85.0f);
    EXPECT_NEAR(eulerDegrees(view.rotation()).y, 30.0f, 0.01f);
    EXPECT_GT(view.forward().y, 0.99f) << "looking up";
    // Takes the pitch from 85 back to 0, so that the tilt measured below is the kick's alone.
    w.setAxis(Names::lookUp, -85.0f);
    w.frames(1);
    EXPECT_FLOAT_EQ(look.yawDelta, 0.0f);
    look.kick(4.0f, 0.0f);
    w.frames(1);
    // A frame takes off 8/60 of the kick: 4 degrees become about 3.47 after one.
    EXPECT_NEAR(look.recoilY, 4.0f * (1.0f - 8.0f / 60.0f), 1e-4f);
    // Looking up is a negative turn about x, so the signed angle is negated before it is compared
    // with the recoil.
    EXPECT_NEAR(-signedAngle(eulerDegrees(view.rotation()).x), look.recoilY, 0.01f)
        << "the kick turns the view up";
    w.frames(60);
    EXPECT_LT(look.recoilY, 0.01f);

    // The orbit camera turns the object itself: the look is counted and nothing turned.
    look.thirdPerson = true;
    const glm::quat held = view.rotation();
    w.setAxis(Names::lookSideways, 40.0f);
    w.frames(1);
    // 30 degrees from before plus 40: the yaw goes on counting for the orbit camera while the
    // object's rotation stays as it was.
    EXPECT_FLOAT_EQ(look.yaw, 70.0f);
    EXPECT_EQ(view.rotation(), held);
    // Just after a switch of views the look waits a moment.
    look.lastMoveTime = w.now();
    w.setAxis(Names::lookSideways, 40.0f);
    w.frames(1);
    // The second 40 degrees are dropped, not saved up: the yaw is still 70.
    EXPECT_FLOAT_EQ(look.yaw, 70.0f);
}

TEST(ViewAnimation, TheHeadBobGrowsWithTheStepsAndDiesAwayStandingStill) {
    OnFootWorld w;
    const ViewAnimation& bob = w.on<ViewAnimation>("Player/View");
    const Walker& walker = w.on<Walker>("Player");
    w.setAxis(Names::moveAhead, 1.0f);
    float lowest = 0.0f, widest = 0.0f;
    int dips = 0;
    bool wasLow = false;
    for (int frame = 0; frame < 120; ++frame) {
        w.frames(1);
        const glm::vec2 shift = bob.cameraPosition();
        lowest = std::min(lowest, shift.y);
        widest = std::max(widest, std::fabs(shift.x));
        // Just short of the lowest point, 5 cm down, so that one trough makes one stretch of low
        // frames. Only the frame that enters it is counted.
        const bool low = shift.y < -0.045f;
        dips += low && !wasLow;
        wasLow = low;
        EXPECT_LE(shift.y, 0.0f);
    }
    // 120 frames are two seconds, at 4 m/s 8 m, which makes a phase of 10 and about ten dips.
    EXPECT_NEAR(walker.stepPhase(), 8.0f / 0.8f, 0.1f) << "8 m in steps of 0.8 m";
    EXPECT_NEAR(lowest, -0.05f, 0.002f);
    EXPECT_NEAR(widest, 0.04f, 0.002f);
    EXPECT_NEAR(dips, 10, 1) << "a dip a step";
    EXPECT_NE(bob.cameraAngles(), glm::vec3(0.0f));
    w.setAxis(Names::moveAhead, 0.0f);
    w.frames(20);
    // Exactly zero, not merely small: the bob must end rather than fade for ever.
    EXPECT_EQ(bob.cameraPosition(), glm::vec2(0.0f));
    EXPECT_EQ(bob.cameraAngles(), glm::vec3(0.0f));
}

TEST(Aiming, HoldsTheWeaponsAtTheHipOrDownTheSightsLowersThemOnLandingAndPutsThemInHandInTheOrbit) {
    OnFootWorld w;
    Aiming& aiming = w.on<Aiming>("Player");
    const SceneObject& camera = w.object("Player/View/Camera");
    const SceneObject& weapons = w.object("Player/Weapons");
    w.frames(60);
    // The weapons' offset from the camera in the camera's own axes, which can be compared directly
    // with hipOffset and aimOffset whichever way the player faces.
    auto held = [&] { return glm::inverse(camera.rotation()) * (weapons.position() - camera.position()); };
    EXPECT_LT(glm::length(held() - aiming.hipOffset), 1e-3f);
    EXPECT_LT(
        glm::length(glm::vec3(glm::inverse(camera.rotation()) * weapons.forward()) - glm::vec3(0, 0, 1)),
        1e-3f);
    w.hold(Names::aim);
    w.frames(4);
    // The zoom grows by 8 a second: four frames give about 0.53, and it is full after eight.
    EXPECT_FLOAT_EQ(aiming.zoomAmount(), 4 * 8.0f / 60.0f);
    w.frames(30);
    EXPECT_LT(glm::length(held() - aiming.aimOffset), 1e-3f);
    // The landing dip, handed over by the camera, lowers them.
    w.hold(Names::aim, false);
    // Back at the hip before the jump, so that the height checked below has no share of the aim in
    // it.
    w.frames(30);
    w.tap(Names::jump);
    float lowest = 0.0f;
    // 90 frames are 1.5 s, longer than the jump's 0.92 s or so, and therefore include the landing.
    for (int frame = 0; frame < 90; ++frame) {
        w.frames(1);
        lowest = std::min(lowest, aiming.jumpAmount);
        // The dip and the sway are added to the hip offset, in each frame of the jump. jumpAmount
        // is negative while the weapons are lowered.
        EXPECT_NEAR(held().y,
                    aiming.hipOffset.y + aiming.jumpAmount + w.on<WeaponSway>("Player/Weapons").raise, 1e-3f);
    }
    EXPECT_LT(lowest, -0.03f);
    // In the orbit they are at the figure's hand.
    w.tap(Names::toggleCamera);
    w.frames(2);
    EXPECT_LT(glm::length(weapons.position() - w.object("Player").transformPoint(aiming.thirdPersonHand)),
              1e-3f);
}

TEST(WeaponSway, TheWeaponsLagBehindTheLookAndSettleBack) {
    OnFootWorld w;
    const WeaponSway& sway = w.on<WeaponSway>("Player/Weapons");
    for (int frame = 0; frame < 30; ++frame) {
        // Set again in each frame, because a look axis is back at 0 after the frame that read it.
        w.setAxis(Names::lookSideways, 5.0f);
        w.setAxis(Names::lookUp, 100.0f);
        w.frames(1);
    }
    // Each frame makes up a tenth (6 a second) of the way to the lag the look asks for.
    const float reached = 1.0f - std::pow(0.9f, 30.0f);
    // The lag asked for is 5 × 0.002 = 1 cm; after 30 frames 1 - 0.9^30, about 96 %, of it is
    // reached. The upward look of 100 would ask for far more than the 4 cm it is held to.
    EXPECT_NEAR(sway.sideways, -5.0f * 0.002f * reached, 1e-4f) << "left behind a turn to the right";
    EXPECT_NEAR(sway.raise, -0.04f * reached, 1e-4f) << "at most 4 cm";
    w.frames(90);
    EXPECT_NEAR(sway.sideways, 0.0f, 1e-4f);
    EXPECT_NEAR(sway.raise, 0.0f, 1e-4f);
}

TEST(CharacterModel, DrawsTheFigureInTheOrbitAndTheArmsInFirstPersonAfterTheSwitchBack) {
    OnFootWorld w;
    const Renderer& figure = w.on<Renderer>("Player/Body");
    const Renderer& arms = w.on<Renderer>("Player/Arms");
    w.frames(1);
    EXPECT_FALSE(figure.enabled());
    EXPECT_TRUE(arms.enabled());
    w.tap(Names::toggleCamera);
    w.frames(2);
    EXPECT_TRUE(figure.enabled());
    EXPECT_FALSE(arms.enabled());
    w.frames(30);
    w.tap(Names::toggleCamera); // back to the head
    float backAt = -1.0f;
    // The camera needs some frames to glide back to the head, so the test waits for the frame in
    // which it arrives, at most two seconds.
    for (int frame = 0; frame < 120 && backAt < 0; ++frame) {
        w.frames(1);
        if (!w.on<CameraControl>("Player/View/Camera").thirdPersonActive) backAt = w.now();
    }
    ASSERT_GT(backAt, 0.0f);
    // The wait for the arms is counted from the camera's arrival, not from the press of the
    // button.
    EXPECT_FLOAT_EQ(w.on<CharacterModel>("Player").switchTime, backAt);
    w.frames(2);
    EXPECT_FALSE(figure.enabled());
    EXPECT_FALSE(arms.enabled()) << "not before 0.2 s";
    // 14 frames after the switch, about 0.23 s, just past the 0.2 s.
    w.frames(12);
    EXPECT_TRUE(arms.enabled());
}

TEST(CharacterModel, TheWeaponsAreNotDrawnWhileNeitherTheFigureNorTheArmsAreShown) {
    OnFootWorld w;
    // player() gives the weapons no renderer, so they get one here to be switched on and off.
    Renderer& gun = w.object("Player/Weapons/Gun").addComponent<Renderer>();
    Renderer& baton = w.object("Player/Weapons/Baton").addComponent<Renderer>();
    w.frames(1);
    EXPECT_TRUE(gun.enabled());
    // In the car: the sequences hide his figure and his arms, and he is left where he got in.
    w.object("Player/Body").setActive(false);
    w.object("Player/Arms").setActive(false);
    w.frames(1);
    EXPECT_FALSE(gun.enabled());
    EXPECT_FALSE(baton.enabled());
    // The arms alone are enough to bring both weapons back.
    w.object("Player/Arms").setActive(true);
    w.frames(1);
    EXPECT_TRUE(gun.enabled());
    EXPECT_TRUE(baton.enabled());
}

// The references of an object and its children, read from the scene root, moved under `root`.
void underRoot(nlohmann::json& object, const std::string& root) {
    // Each string value except "type" is taken for a path, singly or in an array: "Player/View"
    // becomes "Rig/Player/View". Numbers and flags pass through unchanged. The object is changed
    // in place, so a second call would prefix the paths twice.
    for (nlohmann::json& component : object["components"])
        for (auto& [key, value] : component.items()) {
            if (key == "type") continue;
            auto move = [&root](nlohmann::json& path) {
                if (path.is_string()) path = root + "/" + path.get<std::string>();
            };
            if (value.is_array())
                for (nlohmann::json& each : value)
                    move(each);
            else
                move(value);
        }
    if (object.contains("children"))
        for (nlohmann::json& child : object["children"])
            underRoot(child, root);
}

TEST(PlayerController, TakesThePlayerOutOfThePrefabRootHeWasPlacedUnderWhenToldTo) {
    for (bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "with removePrefabRoot" : "without");
        nlohmann::json rig = player({1, 0, 2});
        underRoot(rig, "Rig");
        // Component 3 in player()'s list is the PlayerController.
        rig["components"][3]["removePrefabRoot"] = removed;
        nlohmann::json root = thing("Rig", {10, 0, 0}, nlohmann::json::array());
        root["rotation"] = {0, 90, 0};
        root["children"] = nlohmann::json::array({rig});
        // A bare object stands in the player's place in the constructor, since the real player is
        // already among the scenery, under "Rig".
        OnFootWorld w(scenery(root), thing("Elsewhere", {}, nlohmann::json::array()));
        // Kept as a reference, because the path "Rig/Player" no longer leads to him once he is
        // taken out.
        SceneObject& body = w.object("Rig/Player");
        // The turned and shifted root makes world and local positions differ: local (1, 0, 2) is
        // (12, 0, -1) in the world. Losing the parent's transform on the way out would show.
        const glm::vec3 placed = body.position();
        w.frames(1);
        EXPECT_EQ(body.parent() == nullptr, removed);
        EXPECT_LT(glm::length(body.position() - placed), 1e-4f) << "where it was";
    }
}

TEST(WorldRecenter, MovesEveryRootBackOncePastItsThresholdKeepingWhereThingsStand) {
    nlohmann::json rig = player({0, 0, 0});
    rig["components"].push_back({{"type", "WorldRecenter"}, {"threshold", 50}});
    OnFootWorld w(scenery(box("Post", {40, 1, 5}, {1, 2, 1})), rig);
    const WorldRecenter& recenter = w.on<WorldRecenter>("Player");
    w.on<PlayerController>("Player").placeAt({45, 0, 0});
    w.frames(2);
    // 45 m is within the threshold of 50; a negative time means that it has not yet happened.
    EXPECT_LT(recenter.lastRecenterTime(), 0.0f);
    // The distance is now √(48² + 30²), about 56.6 m, past the threshold.
    w.on<PlayerController>("Player").placeAt({48, 0, 30});
    w.frames(1);
    EXPECT_FLOAT_EQ(recenter.lastRecenterTime(), w.now());
    EXPECT_NEAR(glm::length(w.object("Player").position()), 0.0f, 1e-3f);
    // The post moved by the same (-48, 0, -30) as the player, from (40, 1, 5) to (-8, 1, -25), so
    // the distance between them is kept.
    EXPECT_LT(glm::length(w.object("Post").position() - glm::vec3(-8, 1, -25)), 1e-3f);
    // The camera jumps with the world rather than gliding across it.
    w.frames(1);
    EXPECT_LT(glm::length(w.on<CameraControl>("Player/View/Camera").tempLerpPos), 0.05f);
    // The physics sees the moved world: the walker stands on the moved ground.
    w.setAxis(Names::moveAhead, 1.0f);
    // Half a second at 4 m/s is about 2 m.
    w.frames(30);
    EXPECT_NEAR(w.object("Player").position().y, 0.0f, 1e-3f);
    EXPECT_GT(w.object("Player").position().z, 1.5f);
}

} // namespace
} // namespace patrol::test
