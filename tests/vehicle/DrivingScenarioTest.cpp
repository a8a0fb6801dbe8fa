/*
 * Runs short scenario scripts against a small physical world and checks where the car and the
 * officer end up, what the report says and whether the controls are let go. Each test makes a
 * ScriptedDriving, passes script text to run(), then reads positions, speed or the output. Runs on
 * the same object share one world, so a second script carries on from where the first ended. The
 * expected distances follow from 6 m/s² for the car, 4 m/s for the officer and 60 frames a second.
 */
#include "DrivingScene.h"
#include "kits/firstperson/Walker.h"
#include "kits/vehicle/MobileControllerType.h"
#include "kits/vehicle/VehicleController.h"
#include "scenario/Scenario.h"
#include "support/ScenarioReports.h"

#include <cmath>
#include <sstream>

namespace patrol::test {
namespace {

// A car and an officer on open ground, with markers to head for, driven by inline scripts.
struct ScriptedDriving : DrivingWorld {
    // The car starts at the origin facing +z and the officer 10 m to its left. The gate stands
    // across the car's way at z = 20, and Far is beyond reach within the short limits used here.
    // The WeaponHolder is added for the script line that asks about the weapon in hand.
    explicit ScriptedDriving(glm::vec3 marker = {25, 0, 40}) {
        nlohmann::json walker = officer({-10, 0, 0});
        walker["components"].push_back({{"type", "WeaponHolder"}});
        loadObjects({ground(), car({0, 0.45f, 0}), walker, gate("Gate", "cps", {0, 1, 20}, {10, 4, 1}),
                     thing("Marker", marker, nlohmann::json::array()),
                     thing("Far", {0, 0, 600}, nlohmann::json::array())});
        vehicle = object("Car").getComponent<VehicleController>();
    }
    // The officer's walking controls, as the next frame reads them.
    bool walkingReleased() {
        // Input is read per frame, so a step has to pass before a release shows. The check
        // therefore moves the world on by one frame.
        world.step();
        return world.input().axis("Horizontal") == 0.0f && world.input().axis("Vertical") == 0.0f;
    }
    // The car's pedals and wheel, as the next frame reads them.
    bool pedalsReleased() {
        world.step();
        return world.input().axis("Throttle") == 0.0f && world.input().axis("Brake") == 0.0f &&
               world.input().axis("Steer") == 0.0f;
    }
    // Parses the script and runs it in the current world. A script that is refused also gives
    // Failed, but it fails the test with the parser's first error as well. EXPECT is used since
    // gtest's ASSERT macros need a function that returns void.
    Scenario::Result run(const std::string& script) {
        std::vector<std::string> errors;
        std::optional<Scenario> scenario = Scenario::parse(script, "inline", errors);
        EXPECT_TRUE(scenario.has_value()) << (errors.empty() ? "" : errors.front());
        if (!scenario) return Scenario::Result::Failed;
        // Emptied before each run, so that a report found in the output belongs to the latest
        // script.
        output.str({});
        return scenario->run(world, headless, output);
    }

    VehicleController* vehicle = nullptr;
    std::ostringstream output;
};

TEST(DrivingScript, DriveHoldsThePedalsAndTheWheelForTheTimeGivenThenLetsGo) {
    ScriptedDriving sd;
    ASSERT_EQ(sd.run("wait 0.5s\ndrive Car throttle 1 for 3s\nexpect engine Car on"),
              Scenario::Result::Passed)
        << sd.output.str();
    SceneObject& car = sd.object("Car");
    // Half of 6 m/s² times 3 s squared is 27 m, which also takes the car through the gate at 20 m.
    EXPECT_NEAR(car.position().z, 0.5f * 6.0f * 9.0f, 0.5f) << "3 s at 6 m/s²";
    EXPECT_EQ(sd.entries(), std::vector<std::string>{"Car entered Gate (cps)"}) << "through the physics";
    EXPECT_TRUE(sd.pedalsReleased()) << "released when the time is up";

    // The car keeps the place and heading of the first run, so the turn is measured from straight
    // ahead along +z.
    ASSERT_EQ(sd.run("drive Car throttle 0.5 steer -1 for 1s\ndrive Car brake 1 for 3s"),
              Scenario::Result::Passed);
    EXPECT_LT(car.forward().x, -0.3f) << "turned left";
    EXPECT_NEAR(sd.vehicle->forwardSpeed(), 0.0f, 0.01f) << "braked to a stop";
    EXPECT_TRUE(sd.pedalsReleased());
}

TEST(DrivingScript, WalkHoldsTheWalkingInputForTheTimeGiven) {
    ScriptedDriving sd;
    ASSERT_EQ(sd.run("walk Officer 1 0 for 1s"), Scenario::Result::Passed) << sd.output.str();
    // From x = -10, one second at 4 m/s ends at -6. A frame of walking is about 0.067 m, more than
    // the tolerance, so even one frame too many or too few fails.
    EXPECT_NEAR(sd.object("Officer").position().x, -6.0f, 0.05f);
    EXPECT_TRUE(sd.walkingReleased());
}

struct DestinationCase {
    const char* name;
    glm::vec3 marker;
};

TEST(DrivingScript, DriveToSteersTheCarToTheObjectAndStopsItThere) {
    // The car faces +z, so these ask for a slight turn, a quarter turn and a full reversal, where
    // neither side is the shorter way round.
    const DestinationCase cases[] = {
        {"ahead and to the right", {25, 0, 40}},
        {"straight to the left", {-30, 0, 0}},
        {"behind", {0, 0, -30}},
    };
    for (const DestinationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case puts the car back at the origin, at rest.
        ScriptedDriving sd(c.marker);
        ASSERT_EQ(sd.run("drive-to Car Marker within 20s"), Scenario::Result::Passed) << sd.output.str();
        SceneObject& car = sd.object("Car");
        // No radius is given in the script, so the car's default of 2 m applies.
        EXPECT_LE(levelDistance(car.position(), c.marker), 2.0f);
        // The brake stays on: the car stops close by instead of rolling on.
        ASSERT_EQ(sd.run("wait 3s"), Scenario::Result::Passed);
        EXPECT_NEAR(sd.vehicle->forwardSpeed(), 0.0f, 0.01f);
        // Arrival is judged while the car may still be rolling, so the resting place is allowed 2
        // m more than the radius.
        EXPECT_LE(levelDistance(car.position(), c.marker), 4.0f);
    }
}

TEST(DrivingScript, WalkToWalksTheOfficerOntoTheObjectAtWalkingSpeed) {
    ScriptedDriving sd({-7, 0, 4});
    // Read after the scene is loaded, so that only the walk is timed.
    const double start = sd.world.clock().now;
    ASSERT_EQ(sd.run("walk-to Officer Marker radius 0.1 within 5s"), Scenario::Result::Passed)
        << sd.output.str();
    // From (-10, 0, 0) to (-7, 0, 4) is 3 m across and 4 m ahead, so 5 m in all, or 1.25 s. The
    // tolerance is three frames.
    EXPECT_NEAR(sd.world.clock().now - start, 5.0 / 4.0, 0.05) << "5 m at 4 m/s";
    EXPECT_LE(levelDistance(sd.object("Officer").position(), {-7, 0, 4}), 0.1f);
    EXPECT_TRUE(sd.walkingReleased());
}

TEST(DrivingScript, FailuresSayWhatWasExpectedAndWhatWasFound) {
    // The distances can be worked out. The car covers about 2.95 m of 600 in its 60 frames from
    // rest. The officer starts 600.08 m away and walks 2 m in 30 frames. Car and Marker are the
    // root of 25² + 40² apart, 47.17 m.
    const ReportCase cases[] = {
        {"drive-to Car Far within 1s",
         "expected: \"Car\" within 2 m of \"Far\" within 1s\n  found: 597.05 m away after 60 frames"},
        {"walk-to Officer Far within 0.5s",
         "expected: \"Officer\" within 0.5 m of \"Far\" within 0.5s\n  found: 598.08 m away after 30 frames"},
        {"drive Nobody throttle 1 for 1s", "expected: a car at \"Nobody\"\n  found: no object at \"Nobody\""},
        {"walk Car 0 1 for 1s", "expected: a walker at \"Car\"\n  found: \"Car\" has no Walker"},
        {"expect engine Car off", "expected: engine off\n  found: engine running"},
        {"expect drivable Car false", "expected: controller disabled\n  found: controller enabled"},
        {"expect mobile-control gyro", "expected: gyro\n  found: steering-wheel"},
        {"expect weapon Officer 2", "expected: slot 2 in hand\n  found: slot 0 in hand"},
        {"expect near Car Marker 1", "expected: at most 1 m apart\n  found: 47.17 m apart"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptedDriving sd;
        // Set after the world is made, because making it resets the process state. The gyro case
        // expects to find this value.
        setMobileControllerType(MobileControllerType::SteeringWheel);
        ASSERT_EQ(sd.run(c.script), Scenario::Result::Failed);
        // The text matters as much as the result, since Failed alone does not tell which check
        // stopped the script.
        EXPECT_NE(sd.output.str().find(c.report), std::string::npos) << sd.output.str();
        // A car or walker that did not get there is let go.
        EXPECT_TRUE(sd.pedalsReleased());
        EXPECT_TRUE(sd.walkingReleased());
    }
}

TEST(DrivingScript, MalformedLinesAreRefusedBeforeTheRun) {
    // Each script holds a single mistake, because the helper demands exactly one error. A report
    // is matched as part of that error, so the parser may put more text around it.
    const ReportCase cases[] = {
        {"drive Car throttle 2 for 1s", "throttle runs from -1 to 1"},
        {"drive Car brake -0.5 for 1s", "brake runs from 0 to 1"},
        {"drive Car throttle 1", "expected how long to hold it at the end: for 2s"},
        {"drive Car gas 1 for 1s", "expected throttle, brake or steer (throttle|brake|steer), found \"gas\""},
        {"walk Officer 0 for 1s", "expected the input ahead, -1 to 1"},
        {"walk Officer 0 2 for 1s", "walking input runs from -1 to 1"},
        {"drive-to Car Marker", "expected a time limit at the end: within 20s"},
        {"drive-to Car Marker radius 0 within 5s", "the radius must be above 0"},
        {"walk-to Officer within 5s", "expected the path of the object to walk to"},
        {"expect mobile-control tilt", "(touch-screen|gyro|steering-wheel), found \"tilt\""},
    };
    // No world is made here: parsing alone must refuse these lines. A wrong number of errors ends
    // the helper at that case, and the later ones are not tried.
    expectRefusedBeforeTheRun(cases);
}

} // namespace
} // namespace patrol::test
