/*
 * Checks the officer's way back into the car, which the Policemen component runs when his body
 * enters a volume tagged with one of the playeroff names. Each tag's expected changes are put
 * together from a get-in at 0 s, a return to the driving view at 5 s, and optional navigation and
 * driving parts. GameplayWorld plays them against its probes from an on-foot start. A last test
 * takes the controller away and expects the officer's own steps to run regardless.
 */
#include "SequenceScene.h"

namespace patrol::test {
namespace {

// The officer gets in at 0 s, with the marker effect of his volume; he is back at the wheel at 5 s.
Changes officerIn(int markerEffect) {
    // Each volume has its own marker effect to put out, so the index differs by tag: 0 for
    // playeroff, 2 for playeroff1, 4 for playeroff2.
    const std::string effect = "particals/" + std::to_string(markerEffect);
    return shown(0, {"Cam_in_out/0", "Car_in/0"}) +
           hidden(0, {"Trigger", "Canvas", "FPSCAmra", "PlayerChacter/0", "PlayerChacter/1", "uicanvas"}) +
           Changes{{0, effect, 0}} + shown(5, {"drvcamra", "Drvcaanvas"}) +
           hidden(5, {"Cam_in_out/0", "Car_in/0"});
}
Changes driveOn() {
    // Kept apart from officerIn because playeroff3 leaves it out: there the view returns but
    // T_pose stays hidden and the controller stays off.
    return shown(5, {"T_pose"}) + Changes{{5, "controller enabled", 1}};
}
Changes navigation(int position) {
    // One index picks both the canvas and its Navcar partner, which must come up in the same
    // frame.
    const std::string index = std::to_string(position);
    return {{5, "Navcanvas/" + index, 1}, {5, "Navcar/" + index, 1}};
}

struct GetInCase {
    const char* tag;
    Changes changes;
};

TEST(PolicemenGetIn, EachTagSwitchesTheOfficerIntoTheCarAndBackToTheDrivingViewFiveSecondsLater) {
    const Changes driverHidden = hidden(0, {"Drvcaanvas", "drvcamra", "T_pose"});
    // These tags leave T_pose up during the get-in. Its entry in driveOn then expects no change,
    // only that it is still shown at 5 s.
    const Changes drivingViewHidden = hidden(0, {"drvcamra", "Drvcaanvas"});
    const GetInCase cases[] = {
        {"playeroff", driverHidden + officerIn(0) + driveOn()},
        {"playeroff1", driverHidden + officerIn(2) + driveOn()},
        {"playeroff2", driverHidden + officerIn(4) + driveOn()},
        // The driving view comes back, but without the driver the car cannot be driven.
        {"playeroff3", driverHidden + officerIn(6)},
        {"playeroff4", drivingViewHidden + officerIn(8) + navigation(1) + driveOn()},
        {"playeroff5", drivingViewHidden + officerIn(9) + driveOn()},
        {"playeroff6", drivingViewHidden + officerIn(11) + navigation(0) + driveOn()},
        {"playeroff8", drivingViewHidden + officerIn(12) + navigation(0) + driveOn()},
        {"playeroff7", {}},
        {"Playeroff", {}},
        {"playeron", {}},
    };
    for (const GetInCase& c : cases) {
        SCOPED_TRACE(c.tag);
        GameplayWorld gw;
        // The officer's view is up and the controller off beforehand, so both the hiding at 0 s
        // and the enabling at 5 s are real changes.
        gw.onFoot();
        gw.expectTimeline([&] { gw.enter(gw.object("Posman"), c.tag); }, c.changes);
        EXPECT_EQ(gw.errorLines(), 0) << gw.faults();
    }
}

TEST(PolicemenGetIn, WithoutTheControllerTheOfficerStepsStillRunAndOneFaultIsLogged) {
    GameplayWorld gw({.controller = false});
    gw.onFoot();
    gw.enter(gw.object("Posman"), "playeroff");
    // Runs past the 5 s step, so the controller is missed both at the start and at the return, yet
    // only one line may be logged.
    gw.world.advance(6.0);
    EXPECT_TRUE(gw.world.logHub().contains(
        "scene data fault: Policemen on \"Posman\": GamePlay.instance is empty; the step was skipped"))
        << gw.faults();
    EXPECT_EQ(gw.linesWith("Policemen on"), 1) << gw.faults();
    EXPECT_FALSE(gw.object("Canvas").activeSelf());
    EXPECT_FALSE(gw.object("Trigger").activeSelf());
    // Without the game controller the return to driving is skipped, so the car stays as onFoot
    // left it.
    EXPECT_FALSE(gw.controller->enabled());
}

} // namespace
} // namespace patrol::test
