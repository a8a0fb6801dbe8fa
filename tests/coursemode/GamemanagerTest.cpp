/*
 * These tests drive one Gamemanager inside a loaded course scene and judge it by its effects:
 * which objects are shown, what the preference store holds, what the log says and how the audio
 * and clock stand. The level and vehicle are handed over first, through `load` or `start`, because
 * the manager reads them when the scene starts; the buttons' methods are then called directly on
 * `manager()`. Time moves only when a test steps or advances the world, so delayed scene loads can
 * be checked to the frame. Two parameterized suites cover laying a level and leaving the scene,
 * the other tests one behaviour each.
 */
#include "CourseFixture.h"
#include "kits/vehicle/ChaseCamera.h"
#include "platform/components/AudioSource.h"
#include "platform/components/Label.h"
#include "platform/components/Rigidbody.h"
#include "platform/services/Audio.h"
#include "platform/services/PreferenceStore.h"

#include <functional>

namespace patrol::test {
namespace {

// The position in this list is the track number, which the music test relies on when it compares
// its loop index with the track due.
const std::vector<std::string> tracks = {"Music/T0", "Music/T1", "Music/T2"};

TEST_F(CourseTest, StartShowsTheChosenLevelAndVehicleThroughTheStartCameraWithTrackZeroPlaying) {
    load(2, 3);
    // A scale other than 1 is set before the first step, so the check for 1 can only pass if
    // starting the scene resets it.
    world().setTimeScale(0.5f);
    world().step();
    EXPECT_EQ(world().clock().timeScale, 1.0f);
    EXPECT_EQ(shownAmong({"Levels/Level0", "Levels/Level1", "Levels/Level2"}),
              std::vector<std::string>{"Levels/Level2"});
    EXPECT_EQ(
        shownAmong({"Vehicles/Vehicle0", "Vehicles/Vehicle1", "Vehicles/Vehicle2", "Vehicles/Vehicle3"}),
        std::vector<std::string>{"Vehicles/Vehicle3"});
    EXPECT_EQ(shownAmong({"StartCamera", "Drive", "DrvCam"}), std::vector<std::string>{"StartCamera"});
    std::vector<std::string> playing;
    for (const std::string& track : tracks)
        if (object(track).getComponent<AudioSource>()->isPlaying()) playing.push_back(track);
    EXPECT_EQ(playing, std::vector<std::string>{"Music/T0"});

    manager().LetsPlay();
    EXPECT_EQ(shownAmong({"StartCamera", "Drive", "DrvCam"}), (std::vector<std::string>{"Drive", "DrvCam"}));
    EXPECT_EQ(tw->errorLines(), 0) << tw->faults();
}

// Vehicles 0 to 3 each have their own pair. Indices outside them, tried on both sides with 5 and
// -1, must both give 9 and 4 rather than fail.
TEST_F(CourseTest, ChaseCameraDistanceAndHeightFollowTheVehicleIndex) {
    struct Row {
        int vehicle;
        float distance;
        float height;
    };
    const Row rows[] = {{0, 3.4f, 1.2f}, {1, 3.0f, 1.5f}, {2, 2.75f, 1.0f},
                        {3, 3.2f, 1.5f}, {5, 9.0f, 4.0f}, {-1, 9.0f, 4.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE("vehicle " + std::to_string(row.vehicle));
        start(0, row.vehicle);
        // Looked up again in each round, since `start` sets the course up anew and a pointer from
        // the round before must not be reused.
        const ChaseCamera* camera = object("DrvCam").getComponent<ChaseCamera>();
        EXPECT_EQ(camera->distance, row.distance);
        EXPECT_EQ(camera->height, row.height);
    }
}

TEST_F(CourseTest, EachMusicChangePlaysTheNextOfThreeTracksAndPausesTheOthers) {
    start();
    // Track 0 plays from the start, so the first press is due to give 1; the third wraps round to
    // 0 and the fourth shows that the cycle goes on.
    for (const int expected : {1, 2, 0, 1}) {
        manager().SoundChanger();
        for (int track = 0; track < 3; ++track) {
            const AudioSource* source =
                object(tracks[static_cast<std::size_t>(track)]).getComponent<AudioSource>();
            // Comparing the two booleans checks both sides at once: the due track must play and
            // the other two must not.
            EXPECT_EQ(source->isPlaying(), track == expected)
                << "track " << track << " with " << expected << " due";
        }
    }
    // This field is not the number of the playing track: after the fourth press track 1 plays
    // while the field reads 3.
    EXPECT_EQ(manager().Caspostion, 3);
}

// What one press of `Levels` leaves shown, among the objects a level's laying touches.
struct LayingPress {
    // Must keep the order of `watched`, because the two vectors are compared element by element.
    std::vector<std::string> shown;
    // A running total, not a count per press: the three-piece case reads 1, 2, 2, 2 because the
    // finishing presses add no line.
    int levelLines; // log lines with the level number so far
};

struct LayingCase {
    const char* name;
    int level;
    int hurdle; // chosen before laying, or -1 for none
    // Has to name everything the presses expect to see, plus what must stay hidden: a watched
    // object absent from `shown` is thereby checked to be hidden.
    std::vector<std::string> watched;
    std::vector<LayingPress> presses;
};

// GoogleTest finds this overload by argument type and uses it in failure messages; without it the
// case would be printed as raw bytes.
void PrintTo(const LayingCase& c, std::ostream* out) {
    *out << c.name;
}

class Laying : public CourseTest, public ::testing::WithParamInterface<LayingCase> {};

TEST_P(Laying, EachPressLaysTheNextPieceWithTheChosenHurdleUntilTheFinish) {
    const LayingCase& c = GetParam();
    start(c.level);
    // The hurdle is chosen once, before the first press, so its appearance on later pieces shows
    // that the manager keeps the choice.
    if (c.hurdle >= 0) manager().Hurdlesfunction(c.hurdle);
    for (std::size_t press = 0; press < c.presses.size(); ++press) {
        manager().Levels();
        EXPECT_EQ(shownAmong(c.watched), c.presses[press].shown) << "after press " << press + 1;
        // The log is searched for the bare level number, such as "0" for level 0.
        EXPECT_EQ(linesReading(std::to_string(c.level)), c.presses[press].levelLines)
            << "after press " << press + 1;
    }
    EXPECT_EQ(tw->errorLines(), 0) << tw->faults();
}

// Variant 4 is watched on both road pieces and on the stretch by the finish, so the list shows
// when each of them receives the chosen hurdle.
const std::vector<std::string> levelZeroWatched = {"Levels/Level0/Road0",
                                                   "Levels/Level0/Road0/Hurdles/V4",
                                                   "Levels/Level0/Road1",
                                                   "Levels/Level0/Road1/Hurdles/V4",
                                                   "Levels/Level0/Stretch/Hurdles/V4",
                                                   "Levels/Level0/Finish",
                                                   "Setup/Lock0",
                                                   "Setup/Lock1",
                                                   "Setup/Lock2",
                                                   "Setup/Create"};

// Level 0 takes three presses: the first lays Road0, the second Road1, and the third shows the
// finish with Create. Setup/Lock2 is shown after the first press only, and Setup/Lock1 from the
// second on. With a range of 1 the first press is already the finishing one, so no level number is
// logged, and with no hurdle chosen the stretch shows variant 0. The lambda turns the case names
// into test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Levels, Laying,
    ::testing::Values(
        LayingCase{
            "ThreePresses",
            0,
            4,
            levelZeroWatched,
            {{{"Levels/Level0/Road0", "Levels/Level0/Road0/Hurdles/V4", "Setup/Lock0", "Setup/Lock2"}, 1},
             {{"Levels/Level0/Road0", "Levels/Level0/Road0/Hurdles/V4", "Levels/Level0/Road1",
               "Levels/Level0/Road1/Hurdles/V4", "Setup/Lock0", "Setup/Lock1"},
              2},
             {{"Levels/Level0/Road0", "Levels/Level0/Road0/Hurdles/V4", "Levels/Level0/Road1",
               "Levels/Level0/Road1/Hurdles/V4", "Levels/Level0/Stretch/Hurdles/V4", "Levels/Level0/Finish",
               "Setup/Lock0", "Setup/Lock1", "Setup/Create"},
              2},
             // Further presses repeat the finish and lay nothing more.
             {{"Levels/Level0/Road0", "Levels/Level0/Road0/Hurdles/V4", "Levels/Level0/Road1",
               "Levels/Level0/Road1/Hurdles/V4", "Levels/Level0/Stretch/Hurdles/V4", "Levels/Level0/Finish",
               "Setup/Lock0", "Setup/Lock1", "Setup/Create"},
              2}}},
        LayingCase{
            "RangeOneShowsTheFinishAtOnceAndLaysNoPiece",
            1,
            -1,
            {"Levels/Level1/Stretch/Hurdles/V0", "Levels/Level1/Finish", "Setup/Lock0", "Setup/Lock1",
             "Setup/Create"},
            {{{"Levels/Level1/Stretch/Hurdles/V0", "Levels/Level1/Finish", "Setup/Lock1", "Setup/Create"},
              0}}}),
    [](const ::testing::TestParamInfo<LayingCase>& info) { return std::string(info.param.name); });

TEST_F(CourseTest, AHurdleShowsOnlyAtTheCurrentStartPointAndClearsItsFirstSixProps) {
    start();
    const std::vector<std::string> watched = {
        "StartPoints/S0", "StartPoints/S0/Hurdles/V2", "StartPoints/S0/Hurdles/V3",
        "StartPoints/S1", "StartPoints/S1/Hurdles/V3", "StartPoints/S1/Hurdles/V5",
        "Spare"};
    manager().Hurdlesfunction(2);
    // The second choice must replace the first: V2 has to be hidden again when V3 appears.
    manager().Hurdlesfunction(3);
    EXPECT_EQ(shownAmong(watched),
              (std::vector<std::string>{"StartPoints/S0", "StartPoints/S0/Hurdles/V3", "Spare"}))
        << "the seventh prop is left alone";

    // Moving to another start point hides the old one and shows the new one bare. V3 is watched
    // under S1 as well, so a hurdle that moved along would be noticed.
    manager().Startpointfunction(1);
    EXPECT_EQ(shownAmong(watched), (std::vector<std::string>{"StartPoints/S1", "Spare"}))
        << "the hurdle is not carried over";
    manager().Hurdlesfunction(5);
    EXPECT_EQ(shownAmong(watched),
              (std::vector<std::string>{"StartPoints/S1", "StartPoints/S1/Hurdles/V5", "Spare"}));

    manager().mans(2);
    EXPECT_EQ(shownAmong({"Drivers/D0", "Drivers/D1", "Drivers/D2"}), std::vector<std::string>{"Drivers/D2"});
    EXPECT_EQ(tw->errorLines(), 0) << tw->faults();
}

// The reward is added to what is stored: 250 + 500 = 750, then 750 + 500 = 1250. The level's mark
// is set to 1 rather than counted up, so it is still 1 after the second completion.
TEST_F(CourseTest, CompletingTwicePaysFiveHundredCoinsEachTimeAndMarksTheLevel) {
    start(1);
    PreferenceStore& store = world().preferences();
    store.setInt("TotalCash", 250);
    manager().Complete();
    EXPECT_TRUE(shown("Panels/Complete"));
    // The label shows the reward of this completion, not the new total.
    EXPECT_EQ(object("Panels/Complete/Coins").getComponent<Label>()->text, "500");
    EXPECT_EQ(store.getInt("TotalCash"), 750);
    manager().Complete();
    EXPECT_EQ(store.getInt("TotalCash"), 1250);
    EXPECT_EQ(store.getInt("Level1"), 1);
    EXPECT_EQ(store.getInt("Level0"), 0);
}

struct LeaveCase {
    const char* name;
    int levelNo;
    // Filled with a pointer to a member function, which std::function calls on the manager it is
    // given.
    std::function<void(Gamemanager&)> press;
    const char* scene;
    // Checked after the load, since LevelNo is static and carries the choice into the next scene.
    int levelNoAfter;
};

void PrintTo(const LeaveCase& c, std::ostream* out) {
    *out << c.name;
}

class Leaving : public CourseTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(Leaving, ShowsTheLoadingIndicatorAtOnceAndLoadsThreeSecondsLater) {
    const LeaveCase& c = GetParam();
    start(c.levelNo);
    // Pausing mutes the sound, so the later check for full volume proves that leaving restores it.
    manager().Pause();
    // The handle turns false once its object is gone. The scene name alone could not show a
    // reload, as Next and Restart load CourseMode from CourseMode.
    const Handle<SceneObject> before(&object("GameManager"));
    c.press(manager());
    EXPECT_TRUE(shown("Loading"));
    EXPECT_EQ(world().audio().masterVolume(), 1.0f);
    // The wait of 3 s is 180 frames at 60 a second, so after 179 the old scene must still stand
    // and the next step must replace it.
    world().stepFrames(179);
    EXPECT_TRUE(before) << "still the same scene 1 frame before the 3 s are up";
    world().step();
    EXPECT_FALSE(before) << "the scene was replaced";
    EXPECT_EQ(world().activeScene().name, c.scene);
    EXPECT_EQ(LevelSelection::LevelNo, c.levelNoAfter);
}

// Next raises LevelNo from 0 to 1, but on level 2, the last, it leaves the number alone and opens
// another scene. Restart and Home keep it too.
INSTANTIATE_TEST_SUITE_P(
    Exits, Leaving,
    ::testing::Values(LeaveCase{"NextReloadsWithTheNextLevel", 0, &Gamemanager::Next, "CourseMode", 1},
                      LeaveCase{"NextOnTheLastLevelOpensTheLevelScreen", 2, &Gamemanager::Next,
                                "LevelSelection", 2},
                      LeaveCase{"RestartReloadsTheSameLevel", 1, &Gamemanager::Restart, "CourseMode", 1},
                      LeaveCase{"HomeOpensTheMainMenu", 1, &Gamemanager::Home, "MainMenu", 1}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

TEST_F(CourseTest, ReloadForTheNextLevelShowsThatLevel) {
    start(0);
    manager().Next();
    world().advance(3.0);
    // The extra step lets the reloaded scene start, which is when the manager shows its level.
    world().step();
    EXPECT_TRUE(shown("Levels/Level1"));
    EXPECT_FALSE(shown("Levels/Level0"));
}

// The first press is due at 3 s and the second, made at 1 s, at 4 s. The check at 3.1 s finds the
// scene replaced and LevelNo at 1; the one at 5.1 s, past the second due time, finds no further
// advance.
TEST_F(CourseTest, NextPressedAgainWhileWaitingLoadsWithTheFirstPressAndAdvancesOneLevel) {
    start(0);
    manager().Next();
    world().advance(1.0);
    const Handle<SceneObject> before(&object("GameManager"));
    manager().Next();
    world().advance(2.1);
    EXPECT_FALSE(before) << "loaded 3 s after the first press";
    EXPECT_EQ(LevelSelection::LevelNo, 1) << "the reload ended the second wait";
    world().advance(2.0);
    EXPECT_EQ(LevelSelection::LevelNo, 1);
}

// Unlike the other exits, this one has no three-second wait: a single step is enough.
TEST_F(CourseTest, LevelScreenButtonLoadsAtTheEndOfTheFrameWithFullVolume) {
    start();
    manager().Pause();
    manager().levelscene();
    EXPECT_EQ(world().audio().masterVolume(), 1.0f);
    world().step();
    EXPECT_EQ(world().activeScene().name, "LevelSelection");
}

TEST_F(CourseTest, ResumeHidesEveryPanelAndRestoresFullVolumeWhateverIsStored) {
    start();
    // A stored volume of 0.4 makes the case telling: Resume must return to 1 and not to the stored
    // value.
    world().preferences().setFloat("Volume", 0.4f);
    manager().Fail();
    manager().Complete();
    manager().Pause();
    // Each call shows its own panel without hiding the others, so all three are up when Resume is
    // pressed.
    EXPECT_EQ(shownAmong({"Panels/Fail", "Panels/Pause", "Panels/Complete"}).size(), 3u);
    EXPECT_EQ(world().audio().masterVolume(), 0.0f);
    EXPECT_EQ(world().clock().timeScale, 1.0f) << "the game runs on behind the pause panel";
    manager().Resume();
    EXPECT_TRUE(shownAmong({"Panels/Fail", "Panels/Pause", "Panels/Complete"}).empty());
    EXPECT_EQ(world().audio().masterVolume(), 1.0f);
}

TEST_F(CourseTest, DragAndIndicatorsActOnTheChosenVehicleOnly) {
    start(0, 2);
    auto drag = [this](int vehicle) {
        return object("Vehicles/Vehicle" + std::to_string(vehicle)).getComponent<Rigidbody>()->drag;
    };
    manager().RaceDown();
    manager().RaceUp();
    EXPECT_EQ(drag(2), 2.0f);
    manager().RaceDown();
    EXPECT_EQ(drag(2), 0.05f);
    manager().RaceUp();
    // Read after RaceUp on purpose: had the call reached vehicle 0 as well, its drag would be 2.
    // After RaceDown both vehicles would read 0.05 and nothing would be proved.
    EXPECT_EQ(drag(0), 0.05f);

    const std::vector<std::string> lights = {"Vehicles/Vehicle2/Right", "Vehicles/Vehicle2/Left",
                                             "Vehicles/Vehicle1/Right", "Vehicles/Vehicle1/Left"};
    manager().RI();
    EXPECT_EQ(shownAmong(lights), std::vector<std::string>{"Vehicles/Vehicle2/Right"});
    // The left light joins the right one instead of replacing it; only `indicatoroff` puts them
    // out.
    manager().LI();
    EXPECT_EQ(shownAmong(lights),
              (std::vector<std::string>{"Vehicles/Vehicle2/Right", "Vehicles/Vehicle2/Left"}));
    manager().indicatoroff();
    EXPECT_TRUE(shownAmong(lights).empty());
    // Asks for the object's own flag, because a light on a vehicle that is not chosen could be out
    // of sight merely through its parent.
    EXPECT_FALSE(object("Vehicles/Vehicle1/Right").activeSelf());
}

TEST_F(CourseTest, ControlChoiceIsStoredAndSetsTheDrivingControl) {
    struct Choice {
        void (Gamemanager::*press)();
        int stored;
        MobileControllerType type;
    };
    // The stored numbers do not follow the order of the presses: the wheel is 0, the touch buttons
    // 1 and tilting 2. Each press must overwrite the choice before it.
    const Choice choices[] = {{&Gamemanager::steeering, 0, MobileControllerType::SteeringWheel},
                              {&Gamemanager::Titlt, 2, MobileControllerType::Gyro},
                              {&Gamemanager::Bouttons, 1, MobileControllerType::TouchScreen}};
    start();
    for (const Choice& choice : choices) {
        (manager().*choice.press)();
        EXPECT_EQ(world().preferences().getInt("MobileControl"), choice.stored);
        EXPECT_EQ(mobileControllerType(), choice.type) << choice.stored;
    }
}

TEST_F(CourseTest, AHandOverOutsideTheSceneIsASceneDataFaultAndEveryPressGoesOn) {
    // Neither level 7 nor vehicle 9 exists in the scene, so the start itself and the presses after
    // it run into missing entries.
    start(7, 9);
    manager().Levels();
    manager().RaceUp();
    manager().RI();
    manager().Startpointfunction(4);
    manager().Hurdlesfunction(1);
    manager().Complete();
    // Each message must match a whole log line and occur exactly once, so a fault logged twice
    // fails the test as much as one left out.
    for (const char* site :
         {"levels[7]", "Player[9]", "LevelRange[7]", "rightindicator[9]", "Startpoint[4]", "Startpoints[4]"})
        EXPECT_EQ(linesReading("scene data fault: Gamemanager on \"GameManager\": " + std::string(site) +
                               " is missing or empty; the step was skipped"),
                  1)
            << site << "\n"
            << tw->faults();
    EXPECT_EQ(world().preferences().getInt("Level7"), 1) << "completing goes on";
    EXPECT_EQ(world().preferences().getInt("TotalCash"), 500);
}

TEST_F(CourseTest, MissingHurdleHoldersAreSceneDataFaults) {
    start();
    // A start point without a second child, and a hurdle variant a road piece lacks.
    object("StartPoints/S0/Hurdles").setParent(nullptr);
    // Variant 7 must remain chosen although showing it here fails, since the second message
    // expected below comes from `Levels` looking for the same variant on the road piece.
    manager().Hurdlesfunction(7);
    manager().Levels();
    EXPECT_TRUE(tw->world.logHub().contains("Startpoint[0].children[1] is missing or empty"));
    EXPECT_TRUE(tw->world.logHub().contains("Roads[0].LevelRoad[0] hurdle variants[7] is missing or empty"));
    EXPECT_TRUE(shown("Levels/Level0/Road0")) << "the piece itself is laid";
}

} // namespace
} // namespace patrol::test
