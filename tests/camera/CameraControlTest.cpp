/*
 * Steps simulated scenes frame by frame with scripted buttons and axes, and checks where the
 * player's camera ends up and which state it keeps on the way there. Most tests build a Viewed
 * world, let it run some frames so that the start's effects die down, then give input and read
 * CameraControl beside the look, aiming and walker components. Input is set first and takes effect
 * in the frames stepped after it, so the order of these calls matters. The expected numbers follow
 * from the frame length, the camera's default 6.5 m orbit and the sizes of the scenery boxes.
 */
#include "camera/CameraControl.h"

#include "app/GameContent.h"
#include "firstperson/OnFootScene.h"
#include "kits/firstperson/Aiming.h"
#include "kits/firstperson/MouseLook.h"
#include "kits/firstperson/PlayerController.h"
#include "kits/firstperson/Walker.h"
#include "kits/firstperson/WeaponHolder.h"
#include "kits/firstperson/WeaponSway.h"
#include "platform/components/BoxCollider.h"
#include "platform/math/Angles.h"

#include <cmath>
#include <fstream>

namespace patrol::test {
namespace {

// Length of one simulated step in seconds; expectations such as "one frame of growth" or "nine
// times a frame" are computed from it, so it must match the step that frames() takes.
constexpr float frame = 1.0f / 60.0f;

// The temporary stream lives until the parse is done. A file that is absent or malformed makes the
// parse throw, which fails the calling test.
nlohmann::json readJson(const std::filesystem::path& file) {
    return nlohmann::json::parse(std::ifstream(file));
}

// The player on open ground with the camera's defaults, but a shoulder 1.5 m up (with none the
// orbit's obstacle cast would run along the ground).
struct Viewed : OnFootWorld {
    // The scenery and player are built by the base constructor, which runs before the members, so
    // the two lookups by path already find their objects.
    explicit Viewed(nlohmann::json scenery = nlohmann::json::array(),
                    nlohmann::json cameraFields = {{"offset", {0, 1.5}}},
                    nlohmann::json gun = nlohmann::json::object())
        : OnFootWorld(std::move(scenery), player({0, 0, 0}, std::move(cameraFields), {}, std::move(gun))),
          m_camera(on<CameraControl>("Player/View/Camera")), m_look(on<MouseLook>("Player/View")) {}

    CameraControl& camera() { return m_camera; }
    SceneObject& cameraObject() { return m_camera.object(); }
    MouseLook& look() { return m_look; }
    // Opens the orbit with a tap and lets it settle.
    void openOrbit(float seconds = 3.0f) {
        // The seconds are turned into whole frames, rounding down: 3 s gives 180 frames and 0.5 s
        // gives 30. The press itself is handled in the first of them.
        tap(Names::toggleCamera);
        frames(static_cast<int>(seconds * 60));
    }
    float distanceFromPivot() { return camera().pivotDistance(); }

private:
    // Both references point into this object's own world, so they hold only while the player's
    // view and camera exist there.
    CameraControl& m_camera;
    MouseLook& m_look;
};

// Time scale 0 must hold back the toggle and the placement while the landing dip's hand-over still
// runs. Values planted beforehand show which of the steps ran.
TEST(CameraTime, AStoppedClockFreezesTheViewAndRunsOnlyTheLandingDip) {
    Viewed w;
    w.frames(30);
    CameraControl& camera = w.camera();
    const glm::vec3 where = w.cameraObject().position();
    // A marker value: finding 0 here later proves that the camera wrote its idle dip over it even
    // with the clock stopped.
    w.on<Aiming>("Player").jumpAmount = 5.0f;
    camera.dampOrg = 3.0f; // a placement would lift the view
    w.world.setTimeScale(0.0f);
    w.tap(Names::toggleCamera);
    w.frames(10);
    EXPECT_EQ(w.cameraObject().position(), where);
    EXPECT_FALSE(camera.thirdPersonActive) << "the tap changed nothing";
    EXPECT_EQ(w.on<Aiming>("Player").jumpAmount, 0.0f) << "the dip's hand-over ran";
    w.world.setTimeScale(1.0f);
    w.frames(1);
    // The eyes normally stand at 1.65 m, so a height above 2.5 m shows that the planted 3.0 is
    // used as soon as time runs again.
    EXPECT_GT(w.cameraObject().position().y, 2.5f);
}

// One press of the toggle and the state expected at three moments: after its first frame, at the
// end of the hold, and one frame after the release.
struct ToggleCase {
    const char* name;
    bool startInOrbit;
    bool allowThirdPerson, allowFirstPerson;
    int heldFrames; // 1 is a tap
    bool orbitOnPress;
    bool rotatingWhileHeld;
    bool orbitAfter, switchingAfter;
};

TEST(CameraToggle, TapsOpenAndCloseTheOrbitAndAHoldOrbitsFreely) {
    const ToggleCase cases[] = {
        {"a tap in first person opens the orbit on the press; its release leaves it open", false, true, true,
         1, true, false, true, false},
        {"a tap in the orbit starts the switch back", true, true, true, 1, true, false, true, true},
        {"not without allowFirstPerson", true, true, false, 1, true, false, true, false},
        {"nothing without allowThirdPerson", false, false, true, 1, false, false, false, false},
        {"a hold over 0.2 s in the orbit orbits until the release, which switches nothing", true, true, true,
         40, true, true, true, false},
        {"a hold in first person opens the orbit and orbits", false, true, true, 40, true, true, true, false},
    };
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Viewed w;
        CameraControl& camera = w.camera();
        w.frames(5);
        // The orbit is opened before the two permissions are set, so the starting state is reached
        // with the camera's default permissions and the case tests only the press that follows.
        if (c.startInOrbit) w.openOrbit(1.0f);
        camera.allowThirdPerson = c.allowThirdPerson;
        camera.allowFirstPerson = c.allowFirstPerson;
        w.hold(Names::toggleCamera);
        w.frames(1);
        EXPECT_EQ(camera.thirdPersonActive, c.orbitOnPress);
        // One frame is 0.017 s, well short of the 0.2 s that turns a press into a hold, so free
        // rotation cannot have begun yet.
        EXPECT_FALSE(camera.rotating);
        // A tap steps zero further frames here. The long cases reach 40 frames, about 0.67 s,
        // which is clearly past the 0.2 s limit.
        w.frames(c.heldFrames - 1);
        EXPECT_EQ(camera.rotating, c.rotatingWhileHeld);
        w.hold(Names::toggleCamera, false);
        w.frames(1);
        EXPECT_FALSE(camera.rotating);
        EXPECT_EQ(camera.thirdPersonActive, c.orbitAfter);
        // Closing is not immediate: a tap in the orbit leaves thirdPersonActive true and only sets
        // tpSwitching, since the glide to the head has still to run.
        EXPECT_EQ(camera.tpSwitching, c.switchingAfter);
    }
}

TEST(CameraFollow, TheFollowPointTrailsWithItsSmoothingTimeJumpsAfterAPlacementAndHugsARider) {
    // At home in the hierarchy: the smoothing time grows to 0.075 s by a frame time a frame, once
    // 0.75 s have passed since the kit last placed the player (at 0 s, as far as the camera knows).
    Viewed home;
    // 44 frames are 0.733 s, just inside the 0.75 s without smoothing. Three more make 0.783 s, so
    // the growth has started but cannot have reached 0.075 s yet.
    home.frames(44);
    EXPECT_EQ(home.camera().lerpSpeedAmt, 0.0f);
    home.frames(3);
    const float grown = home.camera().lerpSpeedAmt;
    EXPECT_GT(grown, 0.0f);
    EXPECT_LT(grown, 0.075f);
    // The growth is measured over a single frame while still below the cap: at most 0.05 s so far
    // plus 0.017 s stays under 0.075 s.
    home.frames(1);
    EXPECT_NEAR(home.camera().lerpSpeedAmt, grown + frame, 1e-5f);
    home.frames(10);
    EXPECT_FLOAT_EQ(home.camera().lerpSpeedAmt, 0.075f);
    home.setAxis(Names::moveAhead, 1.0f);
    home.frames(60);
    EXPECT_GT(home.object("Player").position().z - home.camera().tempLerpPos.z, 0.05f) << "trails a walker";

    // Riding something (not under the walker's main object): 0.01 s.
    Viewed rider(scenery(thing("Platform", {0, 0, 0}, nlohmann::json::array())));
    Walker& ridden = rider.on<Walker>("Player");
    // Only the parent changes here; the walker's main object is left alone, so the player now
    // counts as riding and the short smoothing time applies.
    rider.object("Player").setParent(&rider.object("Platform"));
    rider.frames(60);
    EXPECT_FLOAT_EQ(rider.camera().lerpSpeedAmt, 0.01f);
    // Naming the platform as the main object makes the same parent count as home, and the
    // smoothing time returns to 0.075 s without the player being moved.
    ridden.mainObject = &rider.object("Platform");
    rider.frames(60);
    EXPECT_FLOAT_EQ(rider.camera().lerpSpeedAmt, 0.075f) << "the main object is home";

    // For 0.75 s after the kit moved the player: no smoothing, and no landing dip is handed on. The
    // kit puts a jumping player down on the ground: that lands him.
    Viewed placed;
    placed.frames(60);
    placed.tap(Names::jump);
    placed.frames(20);
    ASSERT_TRUE(placed.on<Walker>("Player").jumping());
    placed.on<PlayerController>("Player").placeAt({20, 0, 0});
    // Placing the player stamps the camera with the present time, and the 0.75 s window is counted
    // from that stamp.
    EXPECT_FLOAT_EQ(placed.camera().movingTime, placed.now());
    placed.frames(1);
    EXPECT_EQ(placed.camera().lerpSpeedAmt, 0.0f);
    EXPECT_NEAR(placed.camera().tempLerpPos.x, 20.0f, 1e-3f) << "there at once";
    // With the frame already stepped this covers 43 frames, or 0.717 s, all inside the window. For
    // the first 15 the camera's own gunDown is below zero while the aiming component stays at 0:
    // the dip runs but is not handed on.
    for (int each = 0; each < 42; ++each) {
        placed.frames(1);
        ASSERT_EQ(placed.camera().lerpSpeedAmt, 0.0f);
        ASSERT_EQ(placed.on<Aiming>("Player").jumpAmount, 0.0f);
        if (each < 15) {
            ASSERT_LT(placed.camera().gunDown, 0.0f) << "the landing dips";
        }
    }
    // Now 47 frames, or 0.783 s, have passed since the placement, so smoothing has begun to grow
    // again.
    placed.frames(4);
    EXPECT_GT(placed.camera().lerpSpeedAmt, 0.0f);
    // Landing on its own, the dip reaches the aiming component.
    Viewed unmoved;
    unmoved.frames(60);
    unmoved.tap(Names::jump);
    // These frames let the jump begin; without them the loop below could find the player not yet
    // jumping and end at once.
    unmoved.frames(2);
    while (unmoved.on<Walker>("Player").jumping())
        unmoved.frames(1);
    // A few frames into the dip, which lasts 0.35 s or 21 frames, so its value is still below zero
    // when compared.
    unmoved.frames(3);
    EXPECT_LT(unmoved.on<Aiming>("Player").jumpAmount, 0.0f);
    EXPECT_EQ(unmoved.on<Aiming>("Player").jumpAmount, unmoved.camera().gunDown);
}

TEST(CameraLanding, TheDipFallsByAFrameAFrameForHalfItsTimeRisesAgainAndStopsAtItsEnd) {
    for (bool zoomed : {false, true}) {
        SCOPED_TRACE(zoomed ? "zoomed" : "at the hip");
        Viewed w;
        if (zoomed) w.hold(Names::aim);
        // The first frame registers a landing: the dip runs once at the start.
        for (int k = 0; k <= 30; ++k) {
            w.frames(1);
            const CameraControl& camera = w.camera();
            if (k == 21) continue; // 0.35 s exactly: either side of the end
            // The value sinks by one frame time a frame to -11/60 = -0.183 at k = 10, then climbs:
            // -10/60 at k = 11, -1/60 at k = 20, and 0 from k = 22 on.
            const float expected = k <= 10 ? -(k + 1) * frame : k <= 20 ? (-11 + (k - 10)) * frame : 0.0f;
            ASSERT_NEAR(camera.landValue, expected, 1e-5f) << "frame " << k;
            // The gun takes a share of the dip, 0.3 at the hip and 0.1 when zoomed. At the deepest
            // point that is -0.055 against -0.018.
            ASSERT_NEAR(camera.gunDown, expected * (zoomed ? 0.1f : 0.3f), 1e-5f) << "frame " << k;
        }
    }
}

// The three heights stand for a jump on level ground, a step down of 0.9 m and a drop of 2 m, the
// latter two on either side of the 1.25 m limit.
TEST(CameraLanding, AJumpOrAFallOfMoreThan125mDipsOnLandingAndASmallStepDoesNot) {
    for (float ledge : {0.0f, 0.9f, 2.0f}) {
        SCOPED_TRACE(ledge);
        // The box's top lies at the ledge's height and its front edge at z = 1, one metre ahead of
        // the player. The least thickness of 0.01 m keeps the box from being flat when the ledge
        // is 0.
        Viewed w(scenery(box("Ledge", {0, ledge / 2, -1}, {4, std::max(ledge, 0.01f), 4})));
        w.object("Player").setPosition({0, ledge, 0});
        // One second lets the dip that runs at the start finish, so that it cannot be mistaken for
        // the landing under test.
        w.frames(60);
        if (ledge == 0.0f)
            w.tap(Names::jump);
        else
            w.setAxis(Names::moveAhead, 1.0f);
        float deepest = 0.0f;
        for (int each = 0; each < 120; ++each) {
            w.frames(1);
            deepest = std::min(deepest, w.camera().landValue);
        }
        // A full dip reaches about -0.18, so -0.1 separates it from none. Only the 0.9 m step is
        // expected to stay above that mark.
        EXPECT_EQ(deepest < -0.1f, ledge != 0.9f);
    }
}

// The distance from which the orbit starts to ease out depends on whether the player sprints at
// the moment of the tap.
struct OpeningCase {
    const char* name;
    bool sprinting;
    float startDistance;
};

TEST(CameraOrbit, OpeningStartsAtTheHeadAndEasesOutToItsZoom) {
    const OpeningCase cases[] = {{"walking", false, 0.45f}, {"sprinting", true, 0.3f}};
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(c.name);
        Viewed w;
        w.hold(Names::sprint, c.sprinting);
        w.setAxis(Names::moveAhead, 1.0f);
        w.frames(30);
        ASSERT_EQ(w.on<Walker>("Player").sprinting(), c.sprinting);
        w.tap(Names::toggleCamera);
        w.frames(1);
        CameraControl& camera = w.camera();
        EXPECT_FLOAT_EQ(camera.zoomDistance, 6.5f);
        // One frame covers 9/60 = 0.15 of the remaining way: walking gives 0.45 + 6.05 * 0.15 =
        // 1.3575 m, sprinting 0.3 + 6.2 * 0.15 = 1.23 m.
        EXPECT_NEAR(camera.smoothedDistance, c.startDistance + (6.5f - c.startDistance) * 9 * frame, 1e-4f);
        // First-person weapon sway is switched off as soon as the orbit opens; the test of the
        // switch back checks that it is on again.
        EXPECT_FALSE(w.on<WeaponSway>("Player/Weapons").enabled());
        w.frames(120);
        EXPECT_NEAR(camera.smoothedDistance, 6.5f, 1e-3f);
        EXPECT_NEAR(w.distanceFromPivot(), 6.5f, 0.02f);
    }
}

struct WallCase {
    const char* name;
    nlohmann::json scenery;
    float settles; // m from the pivot
};

// The sphere (0.3 m) meets the wall's face 3 m behind the pivot.
nlohmann::json wallBehind(const std::string& tag = "Untagged") {
    // The centre is set back by half the thickness of 0.5 m, which puts the near face at z = -3.3.
    // A sphere of radius 0.3 m touching it has its centre at -3.0.
    return box("Wall", {0, 2, -3.3f - 0.25f}, {10, 4, 0.5f}, tag);
}

// The tagged crate and window stand nearer than the wall, so these cases would fail both if the
// cast stopped at the prop and if passing over it ended the search.
TEST(CameraOrbit, AWallBehindPullsTheCameraInAndUsableAndNoHitMarkPropsArePassedOver) {
    const WallCase cases[] = {
        {"a wall", scenery(wallBehind()), 2.5f},
        {"a Usable wall", scenery(wallBehind("Usable")), 6.5f},
        {"a NoHitMark wall", scenery(wallBehind("NoHitMark")), 6.5f},
        // A tagged prop nearer than the wall: the camera stands before the wall, not through it.
        {"a Usable crate before a wall",
         scenery(box("Crate", {0, 2, -1.5f}, {0.6f, 0.6f, 0.6f}, "Usable"), wallBehind()), 2.5f},
        {"a NoHitMark window before a wall",
         scenery(box("Window", {0, 2, -1.5f}, {3, 2.5f, 0.1f}, "NoHitMark"), wallBehind()), 2.5f},
    };
    for (const WallCase& c : cases) {
        SCOPED_TRACE(c.name);
        Viewed w(c.scenery);
        w.frames(5);
        w.openOrbit();
        const CameraControl& camera = w.camera();
        // targetDistance is a correction to the zoom and not a distance: a camera held at 2.5 m
        // has 2.5 - 6.5 = -4, and an unobstructed one has 0.
        EXPECT_NEAR(camera.targetDistance, c.settles - 6.5f, 0.01f);
        EXPECT_NEAR(camera.currentDistance, c.settles - 6.5f, 0.01f);
        EXPECT_NEAR(w.distanceFromPivot(), c.settles, 0.02f);
        EXPECT_LT(w.cameraObject().position().z, 0.0f) << "behind the player";
    }
}

// Backed against a wall (its face 0.45 m behind his axis, his capsule 0.4 m wide) the obstacle leaves
// no room behind him: the camera rises over his head, never into his chest nor into the wall; under
// a ceiling it rises only as far as there is room.
TEST(CameraOrbit, BackedAgainstAWallTheCameraRisesOverTheHeadAsFarAsTheCeilingAllows) {
    // The expected height is the shoulder's 1.5 m plus the nearest distance of 0.8 m, or, under a
    // ceiling whose underside is at 2.2 m, that height less the 0.3 m sphere.
    struct Case {
        const char* name;
        nlohmann::json scenery;
        float height; // of the camera above the player's feet
    };
    const nlohmann::json wall = box("Wall", {0, 2, -0.45f - 0.25f}, {10, 4, 0.5f});
    const Case cases[] = {
        {"in the open", scenery(wall), 1.5f + 0.8f},
        {"under a ceiling 2.2 m up", scenery(wall, box("Ceiling", {0, 2.3f, 0}, {10, 0.2f, 10})),
         2.2f - 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Viewed w(c.scenery);
        w.frames(5);
        w.openOrbit();
        const glm::vec3 camera = w.cameraObject().position();
        EXPECT_NEAR(camera.y, c.height, 0.02f);
        EXPECT_LE(camera.z, 1e-3f) << "never in front of the shoulder";
        EXPECT_GT(camera.z, -0.45f + 0.1f) << "clear of the wall's face by more than the near clip";
        // In the open the camera keeps the full 0.8 m. Under the ceiling only 1.9 - 1.5 = 0.4 m is
        // left above the shoulder, so the smaller of the two is required.
        EXPECT_GE(w.distanceFromPivot(), std::min(0.8f, c.height - 1.5f) - 0.02f);
    }
}

// Whether a point lies inside a box collider, grown by `margin` on each side.
bool inside(const SceneObject& object, glm::vec3 point, float margin) {
    // The object must carry a BoxCollider, as the result is used without a check. Sizes are
    // compared along the world's axes, so this suits boxes that are neither turned nor scaled. A
    // point exactly on the grown surface counts as outside.
    const auto* box = object.getComponent<BoxCollider>();
    const glm::vec3 local = glm::abs(point - object.transformPoint(box->center));
    return glm::all(glm::lessThan(local, box->size * 0.5f + margin));
}

// The shipped station's doorway, walked through with the orbit open and the officer's own camera
// settings: the camera passes through with him, never inside the walls or the lintel, never nearer
// his shoulder than its nearest distance.
TEST(CameraOrbit, TheStationDoorwayIsWalkedThroughWithTheCameraClearOfItsWallsAndOfTheOfficer) {
    // Reading the shipped prefab keeps the test tied to the real wall sizes. If no child is named
    // Doorway the value stays null and the assertion below stops the test.
    const nlohmann::json station = readJson(defaultContentDir() / "prefabs" / "Station.json");
    nlohmann::json doorway;
    for (const nlohmann::json& part : station["children"])
        if (part["name"] == "Doorway") doorway = part;
    ASSERT_FALSE(doorway.is_null());
    // Its opening, 2 m wide, across the player's way 3 m to his left (-x), which he faces.
    doorway["position"] = {-3, 0, 3.8};
    Viewed w(scenery(doorway), {{"offset", {-0.45, 1.55}}, {"fpZoomHeadHeight", 1.6}});
    // One frame with -90 degrees turns the officer to face -x, towards the opening; the axis then
    // goes back to zero before he walks.
    w.setAxis(Names::lookSideways, -90.0f);
    w.frames(1);
    w.setAxis(Names::lookSideways, 0.0f);
    w.frames(5);
    w.openOrbit();
    const std::vector<const SceneObject*> walls = {
        &w.object("Doorway/WallSouth"), &w.object("Doorway/WallNorth"), &w.object("Doorway/Lintel")};
    w.setAxis(Names::moveAhead, 1.0f);
    float nearest = 100.0f;
    // The walk ends at x = -6, 3 m beyond the doorway at x = -3. The time limit inside the loop
    // ends it if the officer gets stuck. Each step checks the camera against all three parts, so a
    // brief pass through a wall is caught too.
    while (w.object("Player").position().x > -6.0f) {
        ASSERT_LT(w.now(), 10.0f) << "the officer walks through";
        w.frames(1);
        nearest = std::min(nearest, w.distanceFromPivot());
        for (const SceneObject* wall : walls)
            ASSERT_FALSE(inside(*wall, w.cameraObject().position(), 0.1f))
                << "the camera is in " << wall->name()
                << " with the officer at x = " << w.object("Player").position().x;
    }
    EXPECT_GE(nearest, 0.8f - 0.02f);
    // The shoulder is taken at the offset's height but without its sideways part, as a point on
    // the officer's axis for the line of sight.
    const glm::vec3 shoulder = w.object("Player").position() + glm::vec3(0, 1.55f, 0);
    EXPECT_GT(w.cameraObject().position().x, -3.0f) << "the camera stands behind him, beyond the doorway";
    EXPECT_FALSE(w.world.physics().segmentBlocked(w.cameraObject().position(), shoulder, -257))
        << "and sees him through it";
}

// Crouched under the shipped station's low shelter, the orbit opens below its 1.4 m roof, not in it.
TEST(CameraOrbit, UnderALowRoofTheOrbitStaysBelowIt) {
    const nlohmann::json station = readJson(defaultContentDir() / "prefabs" / "Station.json");
    nlohmann::json shelter;
    for (const nlohmann::json& part : station["children"])
        if (part["name"] == "Shelter") shelter = part;
    ASSERT_FALSE(shelter.is_null());
    // The shelter is moved to the origin, where the player stands. He crouches before the orbit
    // opens because standing eyes, at 1.65 m, would be above the 1.4 m roof.
    shelter["position"] = {0, 0, 0};
    Viewed w(scenery(shelter), {{"offset", {-0.45, 1.55}}, {"fpZoomHeadHeight", 1.6}});
    w.tap(Names::crouch);
    w.frames(30);
    w.openOrbit();
    ASSERT_TRUE(w.camera().thirdPersonActive);
    const SceneObject& roof = w.object("Shelter/Roof");
    const glm::vec3 camera = w.cameraObject().position();
    EXPECT_FALSE(inside(roof, camera, 0.1f)) << "the camera at " << camera.y << " m";
    EXPECT_LT(camera.y, 1.4f - 0.1f) << "below the roof by more than the near clip";
}

TEST(CameraOrbit, TheWallsPullInCatchesUpWithinHalfAMetreAndEasesBackOutWhenItIsGone) {
    Viewed w;
    w.frames(5);
    w.openOrbit();
    // The wall appears behind an orbit that has already settled, so the pull-in is seen as a
    // change over frames. Its face is at z = -3.3 again, which gives a correction of -4.
    SceneObject& wall = w.world.createObject("Wall");
    wall.setPosition({0, 2, -3.55f});
    wall.addComponent<BoxCollider>().size = {10, 4, 0.5f};
    w.frames(2); // seen from the step after it came
    EXPECT_NEAR(w.camera().targetDistance, -4.0f, 0.01f);
    // The correction in use may lag its target by no more than 0.5 m, so after these two frames it
    // must already be at -3.5 or below.
    EXPECT_LE(w.camera().currentDistance, -4.0f + 0.5f + 1e-4f);
    w.frames(60);
    EXPECT_NEAR(w.distanceFromPivot(), 2.5f, 0.02f);
    w.world.destroy(wall);
    w.frames(3);
    // The target returns to 0 at once, yet the distance used is still under 3 m after three
    // frames: moving out is eased, unlike the quick move in.
    EXPECT_EQ(w.camera().targetDistance, 0.0f);
    EXPECT_LT(w.distanceFromPivot(), 3.0f) << "eases back out";
    w.frames(120);
    EXPECT_NEAR(w.distanceFromPivot(), 6.5f, 0.02f);
}

struct ScrollCase {
    const char* name;
    bool holding;
    std::vector<float> notches;
    float zoom;
};

// From 6.5 m one notch gives 1.5 m. A second would give -3.5 m and is held at 1.45 m; three
// notches outwards would give 21.5 m and are held at 10 m.
TEST(CameraOrbit, ScrollingWhileHoldingTheToggleZoomsFiveMetresANotchWithinItsLimits) {
    const ScrollCase cases[] = {
        {"one notch nearer", true, {1}, 1.5f},
        {"never nearer than 1.45 m", true, {1, 1}, 1.45f},
        {"never farther than 10 m", true, {-3}, 10.0f},
        {"not without holding the toggle", false, {1}, 6.5f},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        Viewed w;
        w.frames(5);
        w.openOrbit(1.0f);
        w.hold(Names::toggleCamera, c.holding);
        // 20 frames are 0.33 s, past the 0.2 s that makes the press a hold, so the scroll wheel is
        // already in use for the zoom when the notches arrive.
        w.frames(20);
        EXPECT_EQ(w.camera().rotating, c.holding);
        for (float notch : c.notches) {
            w.setAxis(Names::scrollWheel, notch);
            w.frames(1);
        }
        EXPECT_FLOAT_EQ(w.camera().zoomDistance, c.zoom);
    }
}

TEST(CameraOrbit, AimingBringsTheCameraInOnceTheWeaponIsReadyAndLettingGoPutsItBack) {
    Viewed w;
    w.frames(5);
    w.openOrbit(1.0f);
    WeaponHolder& holder = w.on<WeaponHolder>("Player/Weapons");
    CameraControl& camera = w.camera();
    holder.switchWeapon(); // the baton, which swings
    holder.switchWeapon(); // the gun again: ready 0.4 s after now
    const float switched = w.now();
    w.hold(Names::aim);
    w.frames(1);
    // The aim is noted and the old distance saved in the first frame, but the zoom itself waits
    // until the weapon is ready.
    EXPECT_TRUE(camera.zoomState);
    EXPECT_FLOAT_EQ(camera.previousZoomDist, 6.5f);
    EXPECT_FLOAT_EQ(camera.zoomDistance, 6.5f);
    // One frame after the switch about 0.383 s remain, some 23 frames. The extra frame makes up
    // for the cast rounding down.
    w.frames(static_cast<int>((0.4f - (w.now() - switched)) * 60) + 1);
    EXPECT_FLOAT_EQ(camera.zoomDistance, 1.45f);
    w.frames(60);
    EXPECT_NEAR(w.distanceFromPivot(), 1.45f, 0.02f);
    w.hold(Names::aim, false);
    w.frames(1);
    EXPECT_FALSE(camera.zoomState);
    EXPECT_FLOAT_EQ(camera.zoomDistance, 6.5f);
    // A weapon that swings keeps the distance.
    holder.switchWeapon();
    w.frames(60);
    w.hold(Names::aim);
    w.frames(30);
    // zoomState follows the aim button even with the swinging weapon; only the distance is left
    // unchanged.
    EXPECT_TRUE(camera.zoomState);
    EXPECT_FLOAT_EQ(camera.zoomDistance, 6.5f);
}

TEST(CameraOrbit, AScopedWeaponDropsTheOrbitIntoFirstPersonWhileAimingAndBackAfter) {
    // A ready time of 0 removes the wait after drawing the weapon, so the drop into first person
    // can be expected in the very next frame.
    Viewed w(nlohmann::json::array(), {{"offset", {0, 1.5}}},
             {{"zoomsInFirstPerson", true}, {"readyTime", 0.0}});
    w.frames(5);
    w.openOrbit(1.0f);
    w.hold(Names::aim);
    w.frames(1);
    EXPECT_FALSE(w.camera().thirdPersonActive) << "at once, no glide";
    EXPECT_TRUE(w.camera().tpScopeState);
    EXPECT_FALSE(w.camera().tpSwitching);
    w.frames(1);
    EXPECT_NEAR(w.cameraObject().position().y, 1.65f, 0.01f) << "at the eyes";
    w.hold(Names::aim, false);
    w.frames(1);
    EXPECT_TRUE(w.camera().thirdPersonActive);
    EXPECT_FALSE(w.camera().tpScopeState);
}

TEST(CameraOrbit, TheSwitchBackGlidesToTheHeadAndTurnsFirstPersonBelow085m) {
    Viewed w;
    w.frames(5);
    w.setAxis(Names::lookSideways, 30.0f);
    w.openOrbit();
    CameraControl& camera = w.camera();
    w.tap(Names::toggleCamera);
    w.frames(2);
    ASSERT_TRUE(camera.tpSwitching);
    float lastDistance = camera.smoothedDistance;
    int glide = 0;
    // The distance is recorded before each step, so on leaving the loop it holds the last value
    // seen in the orbit, which must not yet be below 0.85 m. The limit of 300 frames, or 5 s, ends
    // a glide that never arrives.
    while (camera.thirdPersonActive && glide < 300) {
        lastDistance = camera.smoothedDistance;
        w.frames(1);
        ++glide;
    }
    ASSERT_FALSE(camera.thirdPersonActive);
    EXPECT_GE(lastDistance, 0.85f) << "the frame before the end";
    EXPECT_FALSE(camera.tpSwitching);
    EXPECT_EQ(camera.smoothedDistance, 0.0f);
    EXPECT_NEAR(camera.offsetAmt.x, 0.0f, 0.01f);
    EXPECT_NEAR(camera.offsetAmt.y, 1.27f, 0.05f) << "eased towards the head height";
    // The mode changes in one frame and the clean-up follows in the next: the look gets the
    // orbit's heading, the sway comes back and the camera returns to the eyes.
    w.frames(1);
    EXPECT_FALSE(camera.tpState) << "the exit steps ran";
    EXPECT_FALSE(w.look().thirdPerson);
    EXPECT_FLOAT_EQ(w.look().yaw, camera.horizontal);
    EXPECT_TRUE(w.on<WeaponSway>("Player/Weapons").enabled());
    EXPECT_NEAR(glm::length(w.cameraObject().position() - glm::vec3(0, 1.65f, 0)), 0.0f, 0.02f);
    EXPECT_NEAR(eulerDegrees(w.object("Player/View").rotation()).y, 30.0f, 0.01f);
}

TEST(CameraOrbit, ThePitchStaysWithinItsLimitsWhateverTheLookAndTheKick) {
    Viewed w;
    w.frames(5);
    w.openOrbit(0.5f);
    // Each look is larger than the whole range from -25 to 85 degrees, so the result must be the
    // limit itself wherever the pitch started.
    for (float look : {200.0f, -400.0f}) {
        w.setAxis(Names::lookUp, look);
        w.frames(1);
        EXPECT_FLOAT_EQ(w.camera().vertical, look > 0 ? 85.0f : -25.0f);
    }
    w.setAxis(Names::lookUp, 200.0f);
    w.frames(1);
    // The kick comes while the pitch already rests at 85 degrees, so it would show if it were
    // added after the limit was applied.
    w.look().kick(30.0f, 0.0f);
    w.frames(1);
    EXPECT_FLOAT_EQ(w.camera().vertical, 85.0f);
}

// A button or axis held in the settled orbit, and whether the camera should then circle freely or
// line up with the aim. An empty button name means that none is held.
struct PlacementCase {
    const char* name;
    std::string button; // held
    float moveAhead;
    bool constantLooking;
    bool freeOrbit;
};

TEST(CameraOrbit, AnIdlePlayerIsOrbitedFreelyAndAnyActionAlignsTheCameraWithTheAim) {
    const PlacementCase cases[] = {
        {"idle", "", 0, false, true},
        {"walking", "", 1, false, false},
        {"firing", "Fire", 0, false, false},
        {"aiming", "Aim", 0, false, false},
        {"throwing", "Grenade", 0, false, false},
        {"idle with constantLooking", "", 0, true, false},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        Viewed w(nlohmann::json::array(), {{"offset", {0, 1.5}}, {"constantLooking", c.constantLooking}});
        w.frames(5);
        w.openOrbit(1.0f);
        if (!c.button.empty()) w.hold(c.button);
        w.setAxis(Names::moveAhead, c.moveAhead);
        w.frames(10);
        const CameraControl& camera = w.camera();
        const SceneObject& view = w.object("Player/View");
        EXPECT_EQ(w.look().idleOrbit, c.freeOrbit);
        EXPECT_EQ(camera.angleState, !c.freeOrbit);
        // The local position tells the two ways of placing apart: in the free orbit the camera is
        // moved away from its parent, while otherwise the parent is moved and the camera stays at
        // its origin.
        const float fromParent = glm::length(w.cameraObject().localPosition());
        if (c.freeOrbit) {
            EXPECT_GT(fromParent, 5.0f) << "the camera itself is placed; its parent stays at the head";
            EXPECT_EQ(w.cameraObject().rotation(), camera.camRotation);
        } else {
            EXPECT_LT(fromParent, 1e-3f) << "the camera rides its parent";
            EXPECT_EQ(view.rotation(), camera.camRotation);
        }
        // The zoom distance and the obstacle correction add up to the real distance in both ways
        // of placing. On open ground the correction adds nothing.
        EXPECT_NEAR(w.distanceFromPivot(), camera.smoothedDistance + camera.currentDistance, 0.01f);
    }
}

TEST(CameraFirstPerson, TheViewIsAtTheEyesLeansWithTheHeadAndRollsBackToLevel) {
    Viewed w;
    w.frames(60);
    SceneObject& camera = w.cameraObject();
    EXPECT_LT(glm::length(camera.position() - glm::vec3(0, 1.65f, 0)), 1e-3f);
    EXPECT_LT(glm::length(w.object("Player/View").position() - camera.position()), 1e-6f);
    // Crouching brings the eyes from 1.65 m to 1.05 m. The second tap stands the player up again
    // before the lean is measured.
    w.tap(Names::crouch);
    w.frames(60);
    EXPECT_NEAR(camera.position().y, 1.05f, 0.01f) << "the eyes settle at the stance's height";
    w.tap(Names::crouch);
    w.frames(60);
    w.hold(Names::leanRight);
    w.frames(60);
    EXPECT_NEAR(camera.position().x, 0.4f, 0.01f) << "the head shifts with the lean";
    // The lean rolls the view right by 3 degrees a full lean.
    EXPECT_NEAR(signedAngle(eulerDegrees(camera.localRotation()).z), -3.0f, 0.1f);
    w.hold(Names::leanRight, false);
    w.frames(120);
    EXPECT_NEAR(camera.position().x, 0.0f, 0.01f);
    EXPECT_NEAR(signedAngle(eulerDegrees(camera.localRotation()).z), 0.0f, 0.05f);
    // Walking sideways rolls it by the walking strafe roll and bobs the head.
    w.setAxis(Names::moveSideways, 1.0f);
    // The starting values lie outside every height the eyes can have here, so the first sample
    // replaces both.
    float low = 10.0f, high = 0.0f;
    for (int each = 0; each < 120; ++each) {
        w.frames(1);
        const float height = camera.position().y;
        low = std::min(low, height);
        high = std::max(high, height);
    }
    EXPECT_NEAR(signedAngle(eulerDegrees(camera.localRotation()).z), -1.5f, 0.5f);
    EXPECT_GT(high - low, 0.03f) << "the head bob";
}

TEST(CameraFaults, AMissingPartIsASceneDataFaultAndTheFrameGoesOn) {
    // A camera at the scene root, following an object that is no player.
    DrivingWorld w;
    // The object has no parent, and the ground it names as player has neither a PlayerController
    // nor a Walker, so one camera gives rise to several separate faults.
    w.loadObjects({ground(), thing("Lonely", {}, {{{"type", "CameraControl"}, {"playerObj", "Ground"}}})});
    w.world.stepFrames(3);
    const std::string log = w.faults();
    EXPECT_NE(log.find("scene data fault"), std::string::npos) << log;
    EXPECT_NE(log.find("CameraControl parent"), std::string::npos) << log;
    EXPECT_NE(log.find("CameraControl.playerObj PlayerController component"), std::string::npos) << log;
    EXPECT_NE(log.find("CameraControl.playerWalker"), std::string::npos) << log;
    w.world.stepFrames(3);
    // Three more frames must leave the log exactly as it was: a fault is reported once and not on
    // each frame.
    EXPECT_EQ(w.faults(), log) << "one line per fault";
    EXPECT_EQ(w.object("Lonely").position(), glm::vec3(0.0f)) << "nothing moved";
}

} // namespace
} // namespace patrol::test
