/*
 * Drives a simulated car in a headless world and compares its motion with closed-form figures:
 * time and distance from the set acceleration, stopping distance from the deceleration, turn rate
 * from wheel angle and grip. The tests build scenes as JSON, load them into a DrivingWorld, set
 * pedal values and then step the world, since a pedal is read from the next frame on. Table tests
 * create a new world for each row, so a car starts from rest with no pedal left over from the row
 * before. Later tests put a chase camera behind the same car and check that the mobile control
 * choice outlives scene loads.
 */
#include "DrivingScene.h"
#include "kits/vehicle/ChaseCamera.h"
#include "kits/vehicle/MobileControllerType.h"
#include "kits/vehicle/VehicleController.h"
#include "platform/components/Animator.h"
#include "platform/components/Rigidbody.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <optional>

namespace patrol::test {
namespace {

// Holds one world and pointers to the car in it. The pointers stay null until loadCar, or the test
// itself, has loaded a scene. A test that needs several worlds creates its own and leaves these
// alone.
class Driving : public ::testing::Test {
protected:
    // Loads the ground, one car and any further objects, then waits for the car to settle. Passing
    // {} for the settings gives a null JSON value, which becomes an object when car() writes its
    // "type" key.
    void loadCar(nlohmann::json settings = nlohmann::json::object(),
                 nlohmann::json more = nlohmann::json::array()) {
        // The wheels are mounted 0.3 m up and reach 0.9 m down, so they end 0.6 m below the
        // origin. A start at 0.45 m therefore has them touching the ground at once instead of
        // dropping the car onto it.
        nlohmann::json objects = {ground(), car({0, 0.45f, 0}, std::move(settings))};
        for (auto& object : asList(std::move(more)))
            objects.push_back(std::move(object));
        dw.loadObjects(std::move(objects));
        body = &dw.object("Car");
        controller = body->getComponent<VehicleController>();
        dw.world.advance(0.5); // settles on its wheels
    }
    // Degrees the car has turned to the right of +z.
    float heading() const { return glm::degrees(std::atan2(body->forward().x, body->forward().z)); }

    // The entry journal behind this world is static, and constructing any DrivingWorld clears it.
    // A test that reads entries must not create a second world in between.
    DrivingWorld dw;
    // Borrowed from the loaded scene in dw, never deleted here.
    SceneObject* body = nullptr;
    VehicleController* controller = nullptr;
};

TEST_F(Driving, ThrottleDrivesTheCarThroughThePhysicsIntoATriggerVolume) {
    loadCar({}, {gate("Gate", "cps", {0, 1, 30}, {10, 4, 1})});
    ASSERT_EQ(controller->wheelsOnGround(), 4);
    EXPECT_NEAR(body->position().y, 0.44f, 0.02f) << "rides on its springs, clear of the ground";
    pedal(dw.headless, Input::Names::throttle, 1.0f);
    std::optional<double> enteredAt;
    const double start = dw.world.clock().now;
    // The frame limit turns a car that never arrives into a failed assertion instead of an endless
    // loop. At 60 frames a second it allows 10 s, while the expected entry comes after about 3 s,
    // the root of 54.8 / 6.
    for (int frame = 0; frame < 600 && !enteredAt; ++frame) {
        dw.world.step();
        if (!dw.entries().empty()) enteredAt = dw.world.clock().now - start;
    }
    ASSERT_TRUE(enteredAt) << "no trigger entry; the car reached z = " << body->position().z;
    // Compares the whole journal, so an entry from any other trigger or a second one in the same
    // frame fails too.
    EXPECT_EQ(dw.entries(), std::vector<std::string>{"Car entered Gate (cps)"});
    // The nose (2.1 m ahead of the origin) meets the gate's near face at 29.5 m: 27.4 m at 6 m/s².
    EXPECT_NEAR(*enteredAt, std::sqrt(2.0 * 27.4 / 6.0), 0.1);
    EXPECT_NEAR(body->position().x, 0.0f, 0.01f) << "straight ahead";
    // The car enters at about 18 m/s and is still accelerating, so one more second carries it some
    // 21 m. That takes all 4.2 m of it through the 1 m deep gate, and a repeated entry on the way
    // would be counted.
    dw.world.advance(1.0);
    EXPECT_EQ(dw.entries().size(), 1u) << "one entry for one pass";
}

// The car's animator is told how its wheels look: they roll through the distance driven at their
// radius, the front ones turn with the wheel, and the brake lights show while the brake is held.
TEST_F(Driving, TheAnimatorShowsTheWheelsRollingAndSteeringAndTheBrakeLights) {
    // Built by hand because loadCar cannot add an Animator to the car. The radius given here has
    // to match the 0.35 used to work out the roll below.
    nlohmann::json animated = car({0, 0.45f, 0}, {{"maxSteerAngle", 30}, {"wheelRadius", 0.35}});
    animated["components"].push_back({{"type", "Animator"}});
    dw.loadObjects({ground(), animated});
    body = &dw.object("Car");
    controller = body->getComponent<VehicleController>();
    const Animator& animator = *body->getComponent<Animator>();
    dw.world.advance(0.5);
    pedal(dw.headless, Input::Names::throttle, 1.0f);
    pedal(dw.headless, Input::Names::steer, -0.5f);
    // Adds up the wheel angle frame by frame as speed × time / radius, from the speed the
    // controller reports. Half a second at 6 m/s² covers roughly 0.75 m, which is a little over
    // 120 degrees; fmod keeps the sum within one turn should the figures grow.
    const float rolled = [&] {
        float degrees = 0.0f;
        for (int frame = 0; frame < 30; ++frame) {
            dw.world.step();
            degrees += glm::degrees(controller->forwardSpeed() * dw.world.clock().deltaTime / 0.35f);
        }
        return std::fmod(degrees, 360.0f);
    }();
    // The animator holds whole degrees, hence the tolerance of one.
    EXPECT_NEAR(animator.integer("WheelRoll"), rolled, 1.0f);
    EXPECT_GT(rolled, 10.0f) << "half a second of throttle rolls them some way";
    EXPECT_EQ(animator.integer("WheelSteer"), -15) << "half left of 30 degrees";
    EXPECT_EQ(animator.integer("Braking"), 0);
    pedal(dw.headless, Input::Names::brake, 1.0f);
    // The brake needs one frame to be read. The throttle is still held fully down here, and the
    // brake lights must show all the same.
    dw.world.step();
    EXPECT_EQ(animator.integer("Braking"), 1);
    // No step follows before the checks, so disabling the controller has to reset the animator
    // values itself, although the steering and brake inputs are still held.
    controller->setEnabled(false);
    EXPECT_EQ(animator.integer("WheelSteer"), 0) << "a car nobody drives has its wheels straight";
    EXPECT_EQ(animator.integer("Braking"), 0);
}

// Speeds are signed along the car's nose, in m/s, so reversing gives negative values.
struct SpeedCase {
    float topSpeed;
    float acceleration;
    float throttle;
    float speedAfterOneSecond;
    float finalSpeed;
};

// The throttle scales both the pull and the speed aimed for: 0.5 of 6 m/s² and 25 m/s gives 3 m/s²
// and 12.5 m/s. No row sets the reverse limit, so the last one relies on the controller's default.
TEST_F(Driving, ThrottleAcceleratesAtTheSetRateUpToTheTopSpeedAndReverseHasItsOwnLimit) {
    const SpeedCase cases[] = {
        {25, 6, 1, 6, 25},
        {10, 3, 1, 3, 10},
        {25, 6, 0.5f, 3, 12.5f}, // half throttle: half the pull, half the speed
        {25, 6, -1, -6, -6},     // reverse: stopped at reverseSpeed
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "top " << c.topSpeed << " throttle " << c.throttle);
        DrivingWorld fresh;
        fresh.loadObjects(
            {ground(), car({0, 0.45f, 0}, {{"topSpeed", c.topSpeed}, {"acceleration", c.acceleration}})});
        SceneObject& driven = fresh.object("Car");
        auto* vehicle = driven.getComponent<VehicleController>();
        fresh.world.advance(0.5);
        pedal(fresh.headless, Input::Names::throttle, c.throttle);
        fresh.world.advance(1.0);
        // One frame at 6 m/s² changes the speed by 0.1 m/s, so the tolerance leaves room for about
        // one frame of delay.
        EXPECT_NEAR(vehicle->forwardSpeed(), c.speedAfterOneSecond, 0.15f);
        // The slowest rows need 25 / 6, about 4.2 s, to reach their final speed. Nine seconds in
        // all also show that the speed then holds.
        fresh.world.advance(8.0);
        EXPECT_NEAR(vehicle->forwardSpeed(), c.finalSpeed, 0.05f);
        // The body really moves at that speed: what the physics integrates is what the car reports.
        const glm::vec3 velocity = driven.getComponent<Rigidbody>()->velocity();
        EXPECT_NEAR(glm::dot(velocity, driven.forward()), c.finalSpeed, 0.05f);
        EXPECT_NEAR(velocity.x, 0.0f, 0.01f);
    }
}

// The distance follows from v² / 2a. From 25 m/s that is about 26 m at 12 m/s², 52 m at 6 m/s² and
// 391 m when rolling out at 0.8 m/s².
struct StopCase {
    const char* name;
    float brake;
    float throttle;
    float distance; // m from 25 m/s to standstill
};

TEST_F(Driving, BrakingStopsTheCarInTheDistanceItsDecelerationGives) {
    const StopCase cases[] = {
        {"full brake", 1.0f, 0.0f, 25.0f * 25.0f / (2 * 12.0f)},
        {"half brake", 0.5f, 0.0f, 25.0f * 25.0f / (2 * 6.0f)},
        {"full reverse against the motion", 0.0f, -1.0f, 25.0f * 25.0f / (2 * 12.0f)},
        {"rolling out", 0.0f, 0.0f, 25.0f * 25.0f / (2 * 0.8f)},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivingWorld fresh;
        fresh.loadObjects({ground(), car({0, 0.45f, 0})});
        SceneObject& driven = fresh.object("Car");
        auto* vehicle = driven.getComponent<VehicleController>();
        fresh.world.advance(0.5);
        pedal(fresh.headless, Input::Names::throttle, 1.0f);
        // Top speed comes after about 4.2 s. By 6 s the car has covered some 98 m, so even the 391
        // m roll ends well inside the ground's 1000 m.
        fresh.world.advance(6.0);
        ASSERT_NEAR(vehicle->forwardSpeed(), 25.0f, 0.05f);
        pedal(fresh.headless, Input::Names::throttle, c.throttle);
        pedal(fresh.headless, Input::Names::brake, c.brake);
        const float from = driven.position().z;
        int frames = 0;
        // Rolling out takes 25 / 0.8, about 31 s or 1875 frames, so the limit of 3600 is reached
        // only by a car that does not stop.
        while (vehicle->forwardSpeed() > 0.0f && frames < 60 * 60) {
            fresh.world.step();
            ++frames;
        }
        // The fixed half metre covers about one frame of travel at 25 m/s, 0.42 m; the 2 % grows
        // with the longer runs.
        EXPECT_NEAR(driven.position().z - from, c.distance, c.distance * 0.02f + 0.5f);
        // With the throttle held in reverse the car backs away once it has stopped, so that row
        // has no standstill to check.
        if (c.throttle == 0.0f) {
            // Stopped means stopped: it does not creep on or roll back.
            const glm::vec3 stoppedAt = driven.position();
            fresh.world.advance(2.0);
            EXPECT_LT(glm::length(driven.position() - stoppedAt), 0.02f);
        }
    }
}

// The steer input runs from -1 for full left to 1 for full right.
struct TurnCase {
    const char* name;
    float throttle;
    float steer;
    float yawRate; // degrees a second to the right, once at speed
};

TEST_F(Driving, SteeringTurnsTheCarAtARateThatGrowsWithSpeedUpToItsGrip) {
    // 2.6 m wheel base, 30° wheels: speed × tan 30° / 2.6 rad/s, at most 10 m/s² / speed.
    const float halfSpeedRate = glm::degrees(10.0f / 12.5f);
    // At 6 m/s the wheel angle sets the rate: 6 × tan 30° / 2.6 is 1.33 rad/s, below the grip
    // limit of 10 / 6. At 12.5 m/s the angle alone would give 2.8 rad/s, so grip caps it at 0.8.
    // Even half steer would give 1.29 there and is capped alike.
    const float reverseRate = glm::degrees(6.0f * std::tan(glm::radians(30.0f)) / 2.6f);
    const TurnCase cases[] = {
        {"right at speed", 0.5f, 1.0f, halfSpeedRate},
        {"left at speed", 0.5f, -1.0f, -halfSpeedRate},
        {"half right at speed", 0.5f, 0.5f,
         glm::degrees(std::min(12.5f * std::tan(glm::radians(15.0f)) / 2.6f, 0.8f))},
        {"right while reversing swings the nose left", -1.0f, 1.0f, -reverseRate},
        {"standing still", 0.0f, 1.0f, 0.0f},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivingWorld fresh;
        fresh.loadObjects({ground(), car({0, 0.45f, 0})});
        SceneObject& driven = fresh.object("Car");
        pedal(fresh.headless, Input::Names::throttle, c.throttle);
        fresh.world.advance(4.0); // up to speed, straight
        // Zero along +z and positive towards +x. The angle wraps at 180 degrees, which the largest
        // expected turn of about 76 degrees stays clear of.
        const auto yaw = [&] { return glm::degrees(std::atan2(driven.forward().x, driven.forward().z)); };
        const float before = yaw();
        EXPECT_NEAR(before, 0.0f, 0.01f);
        pedal(fresh.headless, Input::Names::steer, c.steer);
        fresh.world.advance(1.0);
        // The turn lasts one second, so the degrees turned equal the rate. Standing still leaves
        // just the fixed 0.05 degrees as tolerance.
        EXPECT_NEAR(yaw() - before, c.yawRate, std::fabs(c.yawRate) * 0.08f + 0.05f);
        // The car goes where it points: grip takes out the sideways slip.
        const glm::vec3 velocity = driven.getComponent<Rigidbody>()->velocity();
        // The standing car has no direction of travel to normalize. The absolute value below
        // accepts reversing, where the velocity points against the nose; 0.97 allows about 14
        // degrees of slip.
        if (glm::length(velocity) > 1.0f) {
            EXPECT_GT(std::fabs(glm::dot(glm::normalize(velocity), driven.forward())), 0.97f);
        }
    }
}

// engineAfter and drives are separate because a running engine does not mean a moving car: a
// disabled or kinematic one keeps its engine on and stays put.
struct ControlCase {
    const char* name;
    bool enabled;
    bool kinematic;
    bool engineRunning;
    float throttle;
    float steer;
    bool engineAfter;
    bool drives;
};

TEST_F(Driving, OnlyAnEnabledControllerOnADynamicBodyTakesInputAndTheThrottleStartsItsEngine) {
    const ControlCase cases[] = {
        {"enabled, engine off: the throttle starts it", true, false, false, 1.0f, 0.0f, true, true},
        {"enabled, engine off, reverse starts it too", true, false, false, -1.0f, 0.0f, true, true},
        {"enabled, engine off, steering alone", true, false, false, 0.0f, 1.0f, false, false},
        {"disabled, engine off", false, false, false, 1.0f, 1.0f, false, false},
        {"disabled, engine running", false, false, true, 1.0f, 1.0f, true, false},
        {"held kinematic", true, true, true, 1.0f, 1.0f, true, false},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrivingWorld fresh;
        fresh.loadObjects({ground(), car({0, 0.45f, 0}, {{"engineRunning", c.engineRunning}})});
        SceneObject& driven = fresh.object("Car");
        auto* vehicle = driven.getComponent<VehicleController>();
        fresh.world.advance(0.5);
        // Changed only after the car has settled, so each row starts from the same pose on the
        // ground.
        vehicle->setEnabled(c.enabled);
        driven.getComponent<Rigidbody>()->isKinematic = c.kinematic;
        fresh.world.advance(0.5); // a disabled car settles on its body
        // Taken after the second wait, so that the sinking of a disabled car does not count as
        // movement.
        const glm::vec3 from = driven.position();
        const glm::vec3 facing = driven.forward();
        pedal(fresh.headless, Input::Names::throttle, c.throttle);
        pedal(fresh.headless, Input::Names::steer, c.steer);
        fresh.world.advance(2.0);
        EXPECT_EQ(vehicle->engineRunning, c.engineAfter);
        const float moved = levelDistance(driven.position(), from);
        if (c.drives) {
            // Two seconds at 6 m/s² cover about 12 m, so 5 m tells driving from drifting without
            // testing the rate again.
            EXPECT_GT(moved, 5.0f);
        } else {
            EXPECT_LT(moved, 0.02f);
            // A dot product of 0.9999 corresponds to a turn of less than one degree.
            EXPECT_GT(glm::dot(driven.forward(), facing), 0.9999f) << "did not turn";
        }
    }
}

TEST_F(Driving, ACarEnabledAgainWithTheThrottleHeldStartsItsEngineAndDrivesOn) {
    loadCar();
    // The get-out: engine off, controller off, while the driver still holds the throttle.
    controller->engineRunning = false;
    controller->setEnabled(false);
    pedal(dw.headless, Input::Names::throttle, 1.0f);
    // A second of held throttle must not start the engine while the controller is disabled.
    dw.world.advance(1.0);
    EXPECT_FALSE(controller->engineRunning);
    const float from = body->position().z;
    // The pedal is not set again: the value held since before is what has to start the engine on
    // the next frame.
    controller->setEnabled(true);
    dw.world.step();
    EXPECT_TRUE(controller->engineRunning) << "started by the first throttle once enabled";
    dw.world.advance(2.0);
    EXPECT_GT(body->position().z - from, 10.0f);
}

TEST_F(Driving, AWallStopsTheCarThroughThePhysicsAndItDoesNotDriveThroughIt) {
    // The wall is 1 m thick around z = 20, so its near face lies at 19.5 m.
    loadCar({}, {thing("Wall", {0, 1.5f, 20}, {{{"type", "BoxCollider"}, {"size", {20, 3, 1}}}})});
    pedal(dw.headless, Input::Names::throttle, 1.0f);
    // An unhindered car would be some 98 m away by now. The throttle stays down throughout, so the
    // car keeps pushing against the wall.
    dw.world.advance(6.0);
    // The nose rests against the wall's near face at 19.5 m.
    EXPECT_LT(body->position().z + 2.1f, 19.6f);
    // The lower bound shows that the car reached the wall rather than stopping short of it.
    EXPECT_GT(body->position().z + 2.1f, 19.0f);
    // The reported speed has to follow the blocked body, not the throttle that is still held.
    EXPECT_LT(std::fabs(controller->forwardSpeed()), 0.5f);
}

// Distance counts from the car's back and height from its top, not from its origin. With 6 and 2
// the camera belongs 8.1 m behind the origin and 3 m above it.
struct CameraCase {
    float distance;
    float height;
};

// The test car's box reaches 2.1 m behind its origin and 1 m above it.
constexpr float carBack = 2.1f, carTop = 1.0f;

TEST(ChaseCameraFollow, KeepsItsDistanceBehindTheCarsBackAndItsHeightAboveItsTopAndSwingsBackAfterATurn) {
    const CameraCase cases[] = {{6.0f, 2.0f}, {3.4f, 1.2f}, {2.75f, 1.0f}};
    for (const CameraCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " height " << c.height);
        DrivingWorld dw;
        // Named first in the camera's targets but inactive, so the camera has to pass over it and
        // follow the second one.
        nlohmann::json parked = car({-10, 0.45f, 0});
        parked["name"] = "Parked";
        parked["active"] = false;
        dw.loadObjects({ground(), parked, car({0, 0.45f, 0}),
                        thing("Camera", {50, 50, 50},
                              {{{"type", "ChaseCamera"},
                                {"targets", {"Parked", "Car"}},
                                {"distance", c.distance},
                                {"height", c.height}}})});
        SceneObject& driven = dw.object("Car");
        SceneObject& camera = dw.object("Camera");
        auto* chase = camera.getComponent<ChaseCamera>();
        ASSERT_EQ(chase->following(), &driven) << "the first target shown";
        const auto expectBehind = [&](float tolerance) {
            const glm::vec3 carAt = driven.position();
            // Flattened to the ground plane, so the car's pitch under throttle does not shift the
            // expected place.
            const glm::vec3 ahead = glm::normalize(glm::vec3(driven.forward().x, 0, driven.forward().z));
            const glm::vec3 wanted =
                carAt - ahead * (carBack + c.distance) + glm::vec3(0, carTop + c.height, 0);
            EXPECT_LT(glm::length(camera.position() - wanted), tolerance)
                << "camera " << camera.position().x << "," << camera.position().y << ","
                << camera.position().z;
            const glm::vec3 look =
                glm::normalize(carAt + glm::vec3(0, chase->lookHeight, 0) - camera.position());
            EXPECT_GT(glm::dot(camera.forward(), look), 0.9999f) << "looks at the car";
        };
        // The camera starts far off at (50, 50, 50) and must be exactly in place after a single
        // step, without easing in.
        dw.world.step();
        expectBehind(0.001f); // placed behind at once
        pedal(dw.headless, Input::Names::throttle, 1.0f);
        for (int frame = 0; frame < 180; ++frame) {
            dw.world.step();
            // The level distance is held to a millimetre in each frame, while the height gets 2 cm
            // because it may lag a little as the car moves on its springs.
            ASSERT_NEAR(levelDistance(camera.position(), driven.position()), carBack + c.distance, 0.001f);
            ASSERT_NEAR(camera.position().y - driven.position().y, carTop + c.height, 0.02f);
        }
        expectBehind(0.02f);
        // Through a turn the camera lags, then swings back behind once the car runs straight again.
        pedal(dw.headless, Input::Names::throttle, 0.5f);
        pedal(dw.headless, Input::Names::steer, 1.0f);
        dw.world.advance(2.0);
        // Only the direction may lag in a turn; the distance still has to be exact.
        EXPECT_NEAR(levelDistance(camera.position(), driven.position()), carBack + c.distance, 0.001f);
        pedal(dw.headless, Input::Names::steer, 0.0f);
        dw.world.advance(3.0);
        expectBehind(0.05f);
        // The course mode sets the distance and height per vehicle while the camera runs.
        chase->distance = c.distance + 1.0f;
        chase->heightDamping = 0.0f;
        // One step is enough for the new distance to apply in full: 8.1 m becomes 9.1 m in the
        // first case.
        dw.world.step();
        EXPECT_NEAR(levelDistance(camera.position(), driven.position()), carBack + c.distance + 1.0f, 0.001f);
    }
}

TEST(ChaseCameraFollow, WithNoTargetShownItStaysWhereItIsAndAnEmptyListIsOneSceneFault) {
    DrivingWorld dw;
    nlohmann::json hidden = car({0, 0.45f, 0});
    hidden["active"] = false;
    dw.loadObjects(
        {ground(), hidden, thing("Camera", {5, 5, 5}, {{{"type", "ChaseCamera"}, {"targets", {"Car"}}}})});
    SceneObject& camera = dw.object("Camera");
    dw.world.advance(0.5);
    // Compared exactly, since a camera without a target must not move at all.
    EXPECT_EQ(camera.position(), glm::vec3(5, 5, 5));
    EXPECT_EQ(dw.errorLines(), 0) << "a hidden car is no fault";
    dw.object("Car").setActive(true);
    dw.world.step();
    // The scene gives no distance, so the 4 m is the camera's default.
    EXPECT_NEAR(levelDistance(camera.position(), dw.object("Car").position()), carBack + 4.0f, 0.001f);
    camera.getComponent<ChaseCamera>()->targets.clear();
    // Runs many frames with the empty list, so a fault written once per frame would show in the
    // count below.
    dw.world.advance(0.5);
    EXPECT_TRUE(dw.world.logHub().contains("scene data fault: ChaseCamera on \"Camera\": targets[0]"))
        << dw.faults();
    EXPECT_EQ(dw.errorLines(), 1) << "one line per site and load";
}

// The type is set between two loads, so the second load would expose a setting that a scene
// resets. The loop ends on TouchScreen, which is the value left behind for later tests in the same
// process.
TEST(MobileControllerChoice, IsOneProcessWideSettingThatOutlivesSceneLoads) {
    for (const MobileControllerType type : {MobileControllerType::Gyro, MobileControllerType::SteeringWheel,
                                            MobileControllerType::TouchScreen}) {
        DrivingWorld dw;
        dw.loadObjects({ground()});
        setMobileControllerType(type);
        dw.loadObjects({ground(), car({0, 0.45f, 0})});
        EXPECT_EQ(mobileControllerType(), type);
        EXPECT_EQ(mobileControllerTypeNamed(mobileControllerTypeName(type)), type);
    }
    // An unknown name yields no value rather than falling back to one of the types.
    EXPECT_EQ(mobileControllerTypeNamed("tilt"), std::nullopt);
}

} // namespace
} // namespace patrol::test
