/*
 * Runs scenario scripts in the on-foot world and checks their outcome and the text they report. A
 * script is parsed first and run only if that succeeds, so the tests cover both stages: a long
 * passing script, expectations that fail during the run, and lines refused before it. The written
 * output is kept in the fixture so that a failing test can show it.
 */
#include "camera/CameraControl.h"
#include "firstperson/OnFootScene.h"
#include "scenario/Scenario.h"
#include "support/ScenarioReports.h"

#include <sstream>

namespace patrol::test {
namespace {

struct Scripted : OnFootWorld {
    Scenario::Result run(const std::string& script) {
        std::vector<std::string> errors;
        // Parsing gives either a scenario or error lines. With no scenario the test is marked as
        // failed and the function returns Failed, so the empty optional is never run.
        std::optional<Scenario> scenario = Scenario::parse(script, "inline", errors);
        EXPECT_TRUE(scenario.has_value()) << (errors.empty() ? "" : errors.front());
        if (!scenario) return Scenario::Result::Failed;
        // The text of an earlier run is dropped, so the output belongs to the latest script alone.
        output.str({});
        return scenario->run(world, headless, output);
    }
    std::ostringstream output;
};

TEST(OnFootScript, TheControlsDriveTheKitAndTheCameraAsAPlayerWould) {
    Scripted w;
    // The order of the script matters. The toggle is held for 0.3 s before scrolling because the
    // zoom takes notches only after a 0.2 s hold; one notch then brings 6.5 m down to 1.5 m, below
    // the 2 m asked for. The orbit's distance is awaited as above 6.4 because it eases towards
    // 6.5.
    ASSERT_EQ(w.run(R"(
        wait 1s
        crouch
        wait 1 frame
        expect kit Player crouched true
        expect kit Player capsule-height 1.2
        wait 1 frame
        crouch
        sprint on
        walk Player 0 1 for 0.5s
        expect kit Player speed 6.5
        sprint off
        lean left
        wait 0.5s
        expect kit Player lean-position -0.4
        lean none
        look 90 -10
        wait 1 frame
        expect camera-yaw Player 90
        expect camera-pitch Player -10
        expect kit Player look-yaw 90
        camera tap
        wait 1 frame
        expect view Player third
        until camera-distance Player above 6.4 within 3s
        camera hold
        wait 0.3s
        scroll 1
        wait 1s
        expect camera-distance Player below 2
        camera release
        aim on
        wait 1 frame
        expect kit Player zoomed true
        aim off
        fire
        wait 1 frame
        expect kit Player shots 1
        camera tap
        wait 2 frames
        expect view Player switching
        until view Player first within 2s
        button Jump down
        wait 1 frame
        button Jump up
        expect kit Player jumping true
        until kit Player grounded true within 2s
        button "Lean Right" down
        wait 0.5s
        expect kit Player lean-amount 1
    )"),
              Scenario::Result::Passed)
        << w.output.str();
}

// Each report is searched for as a part of the output, so the cases give only the lines that
// matter. They cover wrong values as well as a missing object and one without a Walker.
TEST(OnFootScript, FailuresSayWhatWasExpectedAndWhatWasFound) {
    const ReportCase cases[] = {
        {"expect kit Player crouched true", "expected: crouched true\n  found: crouched false"},
        {"expect kit Player eye-height 1", "expected: eye-height 1\n  found: eye-height 1.65"},
        {"expect view Player third", "expected: third person\n  found: first person"},
        {"expect camera-distance Player above 1", "expected: above 1 m\n  found: 0 m"},
        {"expect camera-yaw Player 45", "expected: 45 degrees\n  found: 0 degrees"},
        {"expect view Nobody first", "found: no object at \"Nobody\""},
        {"expect kit Ground crouched true", "found: \"Ground\" carries no Walker"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.script);
        Scripted w;
        // Two frames run first, so the values in the reports, such as the eye height of 1.65, come
        // from a scene already in motion.
        w.frames(2);
        ASSERT_EQ(w.run(c.script), Scenario::Result::Failed);
        EXPECT_NE(w.output.str().find(c.report), std::string::npos) << w.output.str();
    }
}

TEST(OnFootScript, MalformedLinesAreRefusedBeforeTheRun) {
    // Every line breaks the grammar or a limit, such as 1000 notches against the 100 allowed, and
    // is paired with part of the message expected.
    const ReportCase cases[] = {
        {"lean up", "expected a side (left|none|right), found \"up\""},
        {"aim maybe", "expected on or off"},
        {"look 10", "expected degrees up"},
        {"scroll 1000", "scroll at most 100 notches at once"},
        {"camera twirl", "(tap|hold|release), found \"twirl\""},
        {"button Jump sideways", "expected down or up (down|up), found \"sideways\""},
        {"crouch now", "unexpected \"now\" at the end"},
        {"fire for", "expected how long to hold the trigger"},
        {"expect kit Player bravery 1", "the kit has no value \"bravery\" (grounded, crouched"},
        {"expect kit Player crouched 1", "expected true or false"},
        {"expect camera-distance Player below", "expected a distance in metres"},
        {"expect view Player sideways", "(first|third|switching), found \"sideways\""},
    };
    expectRefusedBeforeTheRun(cases);
}

} // namespace
} // namespace patrol::test
