/*
 * Checks the timed sequences that the Player component on the car runs when it enters a tagged
 * volume or hits a tagged vehicle. Small builders describe groups of changes at a time t, and the
 * table of cases adds them up into a whole timeline for each tag. GameplayWorld::expectTimeline
 * then steps frame by frame and compares every probe with that timeline, so a change that is not
 * listed fails as surely as one that is missing. The later tests cover the pull on the parked car
 * and what happens when the controller or the officer's objects are absent.
 */
#include "SequenceScene.h"

#include <glm/gtc/quaternion.hpp>

namespace patrol::test {
namespace {

// The step groups as the scene shows them, `t` seconds after the entry or hit.
Changes stop(double t) {
    // Parking is listed here and not in stopBoth: after a hit the car is stopped and held but does
    // not count as parked.
    return {{t, "engine running", 0}, {t, "parked", 1}};
}
// Separate from the stop because some sequences, such as PickMan, hold the car without changing
// its engine or parking it.
Changes hold(double t) {
    return {{t, "Car kinematic", 1}};
}
Changes getOutStart(double t) {
    // Swaps the driving view for the get-out camera and animation. It comes with the entry for the
    // earlier tags and 0.5 s later for playeron5 and playeron8.
    return hidden(t, {"drvcamra", "Drvcaanvas", "T_pose"}) + shown(t, {"Cam_in_out/0", "Car_out/0"});
}
Changes officerOut(double t, int point, bool withMrn) {
    // Undoes the get-out view 5.3 s after it began. Drvcaanvas comes back here for a moment and
    // goes again in onFootControls, so both changes must be listed.
    return hidden(t, {"Cam_in_out/0", "Car_out/0"}) +
           shown(t, {"Drvcaanvas", "blackpanel", "FPSCAmra", "PlayerChacter/0", "PlayerChacter/1"}) +
           (withMrn ? shown(t, {"mrn"}) : Changes{}) +
           Changes{{t, "Posman at policemen_EndPostion/" + std::to_string(point), 1}};
}
Changes onFootControls(double t) {
    return hidden(t, {"Drvcaanvas"}) + shown(t, {"Canvas", "uicanvas"});
}
Changes controllerOff(double t) {
    // Has its own time because the tags differ: playeron switches the controller off at 6.3 s,
    // half a second after the on-foot controls come, but playeron2 does both at 5.8 s.
    return {{t, "controller enabled", 0}};
}
Changes sirenPaused(double t) {
    return {{t, "siren paused", 1}};
}
Changes stopBoth(double t) {
    // Both bodies are made kinematic and both engines go off in the frame of the hit.
    return Changes{{t, "Chaser kinematic", 1}, {t, "Chaser engine running", 0}, {t, "engine running", 0}} +
           hold(t);
}
Changes walkAway(double t) {
    // Unlike a get-out, this removes the car itself from view along with the driving view.
    return hidden(t, {"drvcamra", "Drvcaanvas", "blackpanel", "Car"}) +
           shown(t, {"Canvas", "FPSCAmra", "PlayerChacter/0", "PlayerChacter/1", "mrn", "uicanvas"});
}
// The first frame of the level-complete sequence.
Changes completed(double t) {
    // Hiding blackpanel matters only where it is up, and listing it where it is already hidden
    // does no harm: the expected value simply stays 0.
    return hidden(t, {"blackpanel", "UI"}) + shown(t, {"Victery"});
}

struct SequenceCase {
    const char* tag;
    bool collision; // a hit on "Chaser" rather than an entry into "Trigger"
    // Left empty for a tag that must do nothing. The probes are then still watched for a second,
    // so a stray change is caught.
    Changes changes;
    // Objects switched off before the entry. PickMan needs picmen down at first, or showing it at
    // 7 s would change nothing and prove nothing.
    std::vector<const char*> hiddenBefore = {};
};

// Reading one case: playeron at 0 s stops and parks the car, pauses the siren, hides the volume
// and particals/1, and starts the get-out. At 5.3 s the officer stands at point 0 with weapon slot
// 2 in hand, at 5.8 s he gets his controls, and at 6.3 s the controller goes off.
TEST(PlayerSequences, EachTagShowsAndHidesItsObjectsAndChangesTheCarAtItsTimes) {
    const SequenceCase cases[] = {
        {"playeron", false,
         stop(0) + sirenPaused(0) + hidden(0, {"Trigger", "particals/1"}) + hold(0) + getOutStart(0) +
             officerOut(5.3, 0, false) + hidden(5.3, {"Posman/Hands/Slot0"}) +
             shown(5.3, {"Posman/Hands/Slot2"}) + Changes{{5.3, "weapon in hand", 2}} + onFootControls(5.8) +
             controllerOff(6.3)},
        {"playeron1", false,
         stop(0) + sirenPaused(0) + hidden(0, {"Trigger", "particals/3"}) + hold(0) + getOutStart(0) +
             officerOut(5.3, 1, false) + onFootControls(5.8) + controllerOff(6.3)},
        {"playeron2", false,
         stop(0) + sirenPaused(0) + hidden(0, {"Trigger", "particals/5"}) + hold(0) + getOutStart(0) +
             officerOut(5.3, 2, false) + onFootControls(5.8) + controllerOff(5.8)},
        {"playeron3", false,
         stop(0) + sirenPaused(0) + hidden(0, {"particals/7"}) + hold(0) + getOutStart(0) +
             hidden(5.3, {"picmen"}) + officerOut(5.3, 3, true) + onFootControls(5.8) + controllerOff(5.8)},
        {"playeron5", false,
         stop(0) + hold(0) + hidden(0, {"particals/10"}) + sirenPaused(0.5) + getOutStart(0.5) +
             officerOut(5.8, 5, true) + onFootControls(6.8) + controllerOff(6.8)},
        {"playeron8", false,
         stop(0) + hold(0) + hidden(0, {"particals/13"}) + sirenPaused(0.5) + getOutStart(0.5) +
             officerOut(5.8, 7, true) + onFootControls(6.3) + controllerOff(6.3)},
        {"cps", false, hidden(0, {"Trigger"}) + shown(0, {"cp/0", "cp/3", "cp/8", "cp/13", "cp/18"})},
        {"cps1", false, hidden(0, {"Trigger"}) + shown(0, {"cp/1", "cp/4", "cp/9", "cp/14", "cp/19"})},
        {"cps2", false, hidden(0, {"Trigger"}) + shown(0, {"cp/2", "cp/5", "cp/10", "cp/15", "cp/20"})},
        {"cps3", false, hidden(0, {"Trigger"}) + shown(0, {"cp/6", "cp/11", "cp/16", "cp/21"})},
        {"cps4", false, hidden(0, {"Trigger"}) + shown(0, {"cp/7", "cp/12", "cp/17", "cp/21"})},
        {"PickMan",
         false,
         hidden(0, {"particals/14", "Trigger", "drvcamra", "UI"}) +
             Changes{{0, "Car at Crpospicmen", 1}, {0, "Car yaw", 30}} + hold(0) +
             shown(0, {"blackpanel", "cAMMAN", "Pickman"}) + hidden(1, {"blackpanel"}) +
             Changes{{1, "Pickman walking", 1}, {1, "Pickman animated", 1}} +
             hidden(6, {"cAMMAN", "Pickman"}) + shown(6, {"blackpanel"}) +
             shown(7, {"picmen", "drvcamra", "UI"}) + hidden(7, {"blackpanel"}) +
             Changes{{7, "Car kinematic", 0}},
         {"picmen"}},
        {"Barrior", false, {{0, "barrier animated", 1}}},
        {"theefAttack", false,
         Changes{{0, "Car drag", 5}} + shown(0, {"blackpanel"}) +
             hidden(1, {"blackpanel", "Drvcaanvas", "lvlthings/7", "carthefs"}) + shown(1, {"cutSceen/12"}) +
             Changes{{1, "Car at PlayerStartPostion/2", 1}} + hidden(29, {"cutSceen/12"}) +
             shown(29, {"lvlthings/7", "Drvcaanvas"}) + completed(29)},
        {"theefAttack1", false,
         hidden(0, {"Trigger", "lvlthings/7", "drvcamra", "Drvcaanvas"}) + Changes{{0, "Car drag", 10}} +
             shown(0, {"cutSceen/13"}) + hidden(8, {"thefatckcar"}) + hidden(12, {"cutSceen/13"}) +
             shown(12, {"lvlthings/7", "drvcamra", "Drvcaanvas"}) + Changes{{12, "Car drag", 0.0001}}},
        {"Chase", true,
         stopBoth(0) + getOutStart(0) + hidden(4, {"Cam_in_out/0", "Car_out/0", "lvlthings/4"}) +
             shown(4, {"cutSceen/6"}) + hidden(9.5, {"cutSceen/6"}) + shown(9.5, {"Drvcaanvas"}) +
             completed(9.5)},
        {"Chase1", true,
         hidden(0, {"PoliceLight", "Navcanvas/0"}) + sirenPaused(0) + stopBoth(0) + controllerOff(0) +
             shown(0, {"blackpanel"}) + Changes{{0, "Posman at policemen_EndPostion/6", 1}} + walkAway(1.5)},
        {"Chase2", true,
         hidden(0, {"PoliceLight", "Navcanvas/2"}) + sirenPaused(0) + shown(0, {"tru"}) + stopBoth(0) +
             controllerOff(0) + shown(0, {"blackpanel"}) +
             Changes{{0, "Posman at policemen_EndPostion/8", 1}} + walkAway(1.5)},
        // Tags are exact, and entries and hits have tags of their own.
        {"playeron4", false, {}},
        {"PlayerOn", false, {}},
        {"playeroff", false, {}},
        {"Chase", false, {}},
        {"Chase3", true, {}},
        {"playeron", true, {}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.collision ? " hit" : " entered"));
        // A new world for each case, since the sequences leave objects hidden and the car held.
        GameplayWorld gw;
        // Puts the driving view up and the engine and siren on, so that switching them off is a
        // visible change.
        gw.driving();
        for (const char* path : c.hiddenBefore)
            gw.object(path).setActive(false);
        // A hit is always between the car and Chaser, and an entry takes the car into Trigger. The
        // tag is put on that other object just before.
        gw.expectTimeline([&] { c.collision ? gw.hit(c.tag) : gw.enter(*gw.car, c.tag); }, c.changes);
        EXPECT_EQ(gw.errorLines(), 0) << gw.faults();
    }
}

struct PullCase {
    double framesPerSecond;
    // The values fit 3 divided by the frame rate, at most 1: 0.05 at 60 frames, 0.1 at 30, and the
    // whole way at 2, where 1.5 would overshoot.
    float pull; // the share of the remaining way and turn covered each frame
};

TEST(PlayerParked, IsHeldAndDrawnToTheLevelsEndPointEveryFrameAlsoAfterTheOfficerGetsBackIn) {
    for (const PullCase c : {PullCase{60, 0.05f}, PullCase{30, 0.1f}, PullCase{2, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << c.framesPerSecond << " frames a second");
        WorldSettings settings;
        settings.framesPerSecond = c.framesPerSecond;
        GameplayWorld gw({}, settings);
        gw.driving();
        // The car starts with no rotation, so this leaves a quarter turn to cover and the turn is
        // tested as well as the way.
        gw.endPoint().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
        auto turnLeft = [&] {
            const glm::quat between = glm::inverse(gw.car->rotation()) * gw.endPoint().rotation();
            // The angle still to turn, in radians. The absolute value of w picks the shorter way
            // round, since a quaternion and its negative are the same rotation. For a quarter turn
            // both arguments are about 0.707, atan2 gives 45 degrees, and doubling makes 90.
            return 2.0f *
                   std::atan2(glm::length(glm::vec3(between.x, between.y, between.z)), std::abs(between.w));
        };
        // Each frame pulls what the frame before left, whatever moved the car meanwhile.
        auto expectPulled = [&](const char* when) {
            SCOPED_TRACE(when);
            for (int frame = 0; frame < 3; ++frame) {
                // Measured anew before each step, so errors do not add up. With 10 units left and
                // a pull of 0.05, the frames leave 9.5, then 9.025, then about 8.57.
                const float way = static_cast<float>(gw.remaining()), turn = turnLeft();
                // Given a push each frame, so the zero velocity afterwards shows that the hold is
                // renewed each time and not just set once.
                gw.body->setVelocity({4, 0, 4});
                gw.world.step();
                EXPECT_NEAR(gw.remaining(), way * (1.0f - c.pull), 1e-3f);
                EXPECT_NEAR(turnLeft(), turn * (1.0f - c.pull), 1e-3f);
                EXPECT_EQ(gw.body->velocity(), glm::vec3(0.0f)) << "held still";
            }
        };
        // Two steps before the entry: the distance after the first must be the same after the
        // second, which shows that nothing pulls a car that has not parked.
        gw.world.step();
        const float before = static_cast<float>(gw.remaining());
        gw.world.step();
        EXPECT_EQ(gw.remaining(), before) << "not parked yet";

        gw.enter(*gw.car, "playeron");
        gw.world.step(); // the stop, in which the car still moved as a free body
        expectPulled("from the stop");
        // Longer than the 6.3 s playeron takes, so no get-out step is left to interfere with the
        // get-in.
        gw.world.advance(7.0); // the officer is out
        gw.enter(gw.object("Posman"), "playeroff");
        // The get-in enables the controller at 5 s, so this is safely past it.
        gw.world.advance(5.5);
        ASSERT_TRUE(gw.controller->enabled()) << "back at the wheel";
        // After more than 12 s the pull has brought the car practically to the end point. It is
        // moved 30 units off and turned back so that there is a distance and an angle to measure
        // again.
        gw.car->setPosition(gw.car->position() + glm::vec3(0, 0, 30)); // as if driven off
        gw.car->setRotation(glm::quat(1, 0, 0, 0));
        expectPulled("after the get-in");
    }
}

struct FaultCase {
    const char* name;
    SceneParts parts;
    const char* tag;
    // The exact log text. It names the component, its object and the empty reference, so a change
    // of wording must be made here too.
    const char* fault;
    const char* stillRuns; // an object shown by a step that does not need what is missing
};

// Each case removes one part of the scene and runs a normal sequence. The steps that use the part
// are skipped, and the rest must go on at their usual times.
TEST(PlayerFaults, AMissingHolderOrWeaponHolderSkipsOnlyTheStepsThatNeedItWithOneFaultLine) {
    const FaultCase cases[] = {
        {"no controller",
         {.controller = false},
         "playeron",
         "scene data fault: Player on \"Car\": GamePlay.instance is empty; the step was skipped",
         "Canvas"},
        {"no officer holder",
         {.holder = false},
         "playeron",
         "scene data fault: Player on \"Car\": ThirdPPerson.instance is empty; the step was skipped",
         "blackpanel"},
        {"no weapon holder",
         {.weaponHolder = false},
         "playeron",
         "scene data fault: Player on \"Car\": ThirdPPerson.Posman.WeaponHolder is empty; the step was "
         "skipped",
         "uicanvas"},
        {"no controller at a chase",
         {.controller = false},
         "Chase1",
         "scene data fault: Player on \"Car\": GamePlay.instance is empty; the step was skipped",
         "FPSCAmra"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameplayWorld gw(c.parts);
        // The tag alone decides how it is delivered: names that begin with Chase are hits, the
        // others entries.
        if (std::string(c.tag).starts_with("Chase"))
            gw.hit(c.tag);
        else
            gw.enter(*gw.car, c.tag);
        // Past the last step of either sequence, 6.3 s for playeron and 1.5 s for Chase1, so later
        // steps have had their chance to log.
        gw.world.advance(7.0);
        EXPECT_TRUE(gw.world.logHub().contains(c.fault)) << gw.faults();
        // Several steps of a sequence can need the same missing object, yet they must add up to
        // one line for the car.
        EXPECT_EQ(gw.linesWith("on \"Car\""), 1) << gw.faults();
        EXPECT_TRUE(gw.object(c.stillRuns).activeSelf());
        EXPECT_TRUE(gw.body->isKinematic) << "the car's own body is held all the same";
    }
}

TEST(PlayerFaults, AControllerGoneDuringTheGetOutIsAFaultAtTheNextStepNotACrash) {
    GameplayWorld gw;
    gw.driving();
    gw.enter(*gw.car, "playeron");
    gw.world.advance(1.0);
    // Removed between the start of the get-out at 0 s and its next step at 5.3 s, so the sequence
    // must look the controller up again at each step and not keep it from the start.
    gw.world.destroy(gw.object("GameController"));
    gw.world.advance(6.0);
    EXPECT_TRUE(gw.world.logHub().contains(
        "scene data fault: Player on \"Car\": GamePlay.instance is empty; the step was skipped"))
        << gw.faults();
    EXPECT_TRUE(gw.object("FPSCAmra").activeSelf()) << "the officer's steps still ran";
    // The get-out camera was shown at 0 s while the controller existed. Hiding it at 5.3 s needs
    // the controller, so it stays up.
    EXPECT_TRUE(gw.object("Cam_in_out/0").activeSelf()) << "the controller's did not";
}

} // namespace
} // namespace patrol::test
