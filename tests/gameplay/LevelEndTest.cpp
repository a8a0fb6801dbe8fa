/*
 * Checks how a gameplay level is paused, left, closed and completed. A level ends through a count
 * that reaches its target or through a direct call to Complete, and both lead to the complete
 * panel and a stored key. The tests place the clock just before and just after each expected
 * moment, because these steps run as timed sequences. Stored preferences and the chosen level
 * number outlast a scene load, while running sequences and scene objects do not.
 */
#include "frontend/PreferenceKeys.h"
#include "support/GameplayScene.h"

namespace patrol::test {
namespace {

using LevelEnd = GameplayScene;

TEST_F(LevelEnd, PauseThenResumeShowsEveryNavigationCanvasAgain) {
    open(6);
    at(25);
    object("Navcanvas1").setActive(true); // what the level had up; 0 and 2 were hidden by a chase
    game().pause();
    EXPECT_TRUE(shown("Pausepanel"));
    for (const char* canvas : {"Navcanvas0", "Navcanvas1", "Navcanvas2"})
        EXPECT_FALSE(shown(canvas)) << canvas;
    // Resume does not bring back what was up before the pause: canvases 0 and 2 come up along with
    // 1.
    game().resume();
    EXPECT_FALSE(shown("Pausepanel"));
    for (const char* canvas : {"Navcanvas0", "Navcanvas1", "Navcanvas2"})
        EXPECT_TRUE(shown(canvas)) << canvas;
}

TEST_F(LevelEnd, PanelsWithoutAnAdManagerSayOnceWhatTheySkipped) {
    open(0);
    game().fail();
    EXPECT_TRUE(shown("Failpanel"));
    // The missing ad manager is reported in the log and does not keep the panel from opening.
    EXPECT_NE(world->faults().find("no ad manager in this run: the end-panel ad set not requested"),
              std::string::npos);
}

// Each exit: its wait, the scene it loads, the level number and the master volume it leaves.
struct ExitCase {
    const char* name;
    // A pointer to a member function, so one test body can press each of the buttons.
    void (GamePlay::*exit)();
    int level;
    double wait;
    const char* scene;
    int levelAfter;
    float volumeAfter; // the stored master volume is 0.25
};
void PrintTo(const ExitCase& c, std::ostream* out) {
    *out << c.name;
}

class Exit : public GameplayScene, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(Exit, ShowsTheLoadingOverlayThenLoadsItsSceneAfterItsWait) {
    const ExitCase& c = GetParam();
    open(c.level);
    engine().preferences().setFloat("Volume", 0.25f);
    // The stored volume is applied when the scene starts, so the scene is loaded again after the
    // preference is set.
    engine().loadSceneNow("Gameplay");
    at(1);
    (game().*c.exit)();
    EXPECT_TRUE(shown("loading"));
    EXPECT_FLOAT_EQ(engine().audio().masterVolume(), c.volumeAfter) << "set at the press";
    // Stops 0.1 s short of the wait, then goes on to 0.1 s past it: for a wait of 3 s, the scene
    // is looked at after 2.9 s and after 3.1 s.
    engine().advance(c.wait - 0.1);
    EXPECT_EQ(engine().activeScene().name, "Gameplay");
    EXPECT_TRUE(shown("loading")) << "still the same scene";
    engine().advance(0.2);
    EXPECT_EQ(engine().activeScene().name, c.scene);
    EXPECT_EQ(LevelSelection::LevelNo, c.levelAfter);
    // When Gameplay leads to Gameplay the scene's name proves nothing, so the cleared overlay and
    // the level index show that a new one was loaded.
    if (std::string(c.scene) == "Gameplay") {
        EXPECT_FALSE(shown("loading")) << "a fresh scene";
        EXPECT_EQ(game().levelIndex, c.levelAfter);
        EXPECT_FLOAT_EQ(engine().audio().masterVolume(), 0.25f) << "the new scene applies the stored volume";
    } else {
        // No new Gameplay scene starts here, so the volume set at the press remains.
        EXPECT_FLOAT_EQ(engine().audio().masterVolume(), c.volumeAfter);
    }
}

// Next moves level 4 on to 5, but from level 9 it goes to the menu and leaves the number at 9.
// Home and Next raise the volume to 1 at the press, while Restart leaves it at the stored 0.25.
INSTANTIATE_TEST_SUITE_P(
    Exits, Exit,
    ::testing::Values(ExitCase{"Home", &GamePlay::Home, 4, 3, "ManiMenu", 4, 1.0f},
                      ExitCase{"Next", &GamePlay::Next, 4, 3, "Gameplay", 5, 1.0f},
                      ExitCase{"NextOnTheLastLevel", &GamePlay::Next, 9, 3, "ManiMenu", 9, 1.0f},
                      ExitCase{"Restart", &GamePlay::Restart, 4, 3, "Gameplay", 4, 0.25f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelEnd, TheMusicButtonsStoreTheVolumeTheNextSceneStartsWith) {
    open(2);
    AudioSource* music = object("Gamplay_Music").getComponent<AudioSource>();
    game().GameMMusic();
    EXPECT_EQ(music->volume, 1.0f);
    EXPECT_TRUE(shown("gplaymBiton"));
    EXPECT_FALSE(shown("gplaymBiton1"));
    game().GameMMusic1();
    EXPECT_EQ(music->volume, 0.0f);
    EXPECT_FALSE(shown("gplaymBiton"));
    EXPECT_TRUE(shown("gplaymBiton1"));
    EXPECT_EQ(engine().preferences().getFloat("musicVolume"), 0.0f);
    // Switched on again after the mute was stored, so the new scene must start with the latest
    // choice and not with the 0.
    game().GameMMusic();
    game().Restart();
    engine().advance(3.1);
    // The earlier AudioSource went away with its scene, so it has to be looked up again; the old
    // pointer must not be used here.
    EXPECT_EQ(object("Gamplay_Music").getComponent<AudioSource>()->volume, 1.0f);
}

// A level closed by its counter: the count that closes it, and how long after that the complete
// panel comes (the closing waits plus the victory banner's 2 s).
struct ClosingCase {
    int level;
    int target;
    // Seconds from the frame that starts the closing to the complete panel.
    double untilComplete;
    int cutScene = -1; // the closing cut-scene, if any
    // True when the cut-scene is still shown once the victory banner is up.
    bool cutSceneStays = false;
};
void PrintTo(const ClosingCase& c, std::ostream* out) {
    *out << "level " << c.level;
}

class Closing : public GameplayScene, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(Closing, TheTargetCountStartsTheClosingWhichEndsInTheCompletePanelAndTheKey) {
    const ClosingCase& c = GetParam();
    open(c.level);
    game().Skip();
    // Starting at 1 leaves the counter one short of the target.
    for (int i = 1; i < c.target; ++i)
        game().count();
    engine().stepFrames(2);
    EXPECT_FALSE(game().closing()) << "one short of the target";
    // Shown by hand, so that the check after the last count can see the closing hide it.
    object("Canvas").setActive(true);
    game().count();
    // A count is acted on in the next frame, so the closing has not begun until this step.
    engine().step();
    ASSERT_TRUE(game().closing());
    EXPECT_FALSE(shown("Canvas"));
    // at() works in time since the scene was loaded, so the moment of closing is taken on the same
    // clock.
    const double closedAt = engine().clock().timeSinceSceneLoad();
    const std::string key = levelKey(c.level);

    // The banner fills the last 2 s. For level 0, with 7 s in all, it must be absent at 4.9 s,
    // shown at 5.1 s and replaced by the panel at 7.1 s.
    at(closedAt + c.untilComplete - 2.1);
    EXPECT_FALSE(shown("Victery"));
    if (c.cutScene >= 0) {
        EXPECT_TRUE(shown("cutSceen" + std::to_string(c.cutScene)));
    }
    at(closedAt + c.untilComplete - 1.9);
    EXPECT_TRUE(shown("Victery"));
    EXPECT_TRUE(shown("Drvcaanvas"));
    if (c.cutScene >= 0) {
        EXPECT_EQ(shown("cutSceen" + std::to_string(c.cutScene)), c.cutSceneStays);
        EXPECT_FALSE(shown("lvlthings" + std::to_string(c.level)));
    }
    // The key is still unset while the banner is up; it is stored by the time the panel shows.
    EXPECT_EQ(engine().preferences().getInt(key), 0);
    at(closedAt + c.untilComplete + 0.1);
    EXPECT_FALSE(shown("Victery"));
    EXPECT_TRUE(shown("CompletePanel"));
    EXPECT_FALSE(shown("UI"));
    EXPECT_EQ(engine().preferences().getInt(key), 1);
}

// Level 3, for example, closes at a count of 3 and reaches the panel 6.8 s later with cutSceen4
// still shown. Levels 4 and 7 are left out because a count does not close them.
INSTANTIATE_TEST_SUITE_P(Levels, Closing,
                         ::testing::Values(ClosingCase{0, 3, 7}, ClosingCase{1, 2, 6},
                                           ClosingCase{2, 3, 8, 9}, ClosingCase{3, 3, 6.8, 4, true},
                                           ClosingCase{5, 3, 8, 8}, ClosingCase{6, 3, 6},
                                           ClosingCase{8, 3, 6}, ClosingCase{9, 2, 6}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(LevelEnd, LevelFiveClosingTakesTheFirstVehicleWhicheverWasChosen) {
    open(5, 2);
    game().Skip();
    // Vehicle 2 was chosen, so vehicle 0 is shown by hand to make its hiding visible.
    object("Vehicle0").setActive(true);
    for (int i = 0; i < 3; ++i)
        game().count();
    engine().step();
    EXPECT_FALSE(object("Vehicle0").activeSelf());
    EXPECT_TRUE(object("Vehicle2").activeSelf());
    EXPECT_FALSE(shown("PlayerChacter0"));
}

TEST_F(LevelEnd, ACounterPastTheTargetOrOnAChaseLevelNeverCloses) {
    // The counter has to stand at exactly the target when a frame looks at it. Level 0 jumps from
    // 0 to 4 between frames, so its target of 3 is missed; 4 and 7 are the chase levels.
    for (const int level : {0, 4, 7}) {
        open(level);
        game().Skip();
        for (int i = 0; i < 4; ++i)
            game().count(); // past 3 before any frame sees it
        // Longer than the longest closing in the table above, 8 s, so a late panel would be
        // caught.
        engine().advance(10);
        EXPECT_FALSE(game().closing()) << "level " << level;
        EXPECT_FALSE(shown("CompletePanel")) << "level " << level;
    }
}

TEST_F(LevelEnd, CountsAfterTheLatchChangeNothing) {
    open(1);
    game().Skip();
    game().count();
    game().count();
    engine().step();
    ASSERT_TRUE(game().closing());
    // Taken after the closing has begun, so a second closing would show as a larger number.
    const std::size_t running = game().runningSequences();
    game().count();
    game().count();
    engine().stepFrames(2);
    EXPECT_EQ(game().runningSequences(), running) << "no second closing";
}

TEST_F(LevelEnd, CompleteStoresTheKeyTwoSecondsLaterAndLeavingSoonerStoresNothing) {
    open(4);
    game().Skip();
    // Complete has no guard against a second call: each one starts a sequence of its own.
    game().Complete();
    game().Complete();
    EXPECT_EQ(game().runningSequences(), 2u) << "two level-complete sequences";
    // Half a second before the key would be stored.
    at(engine().clock().timeSinceSceneLoad() + 1.5);
    engine().loadScene("ManiMenu");
    // Runs past the 2 s mark in the menu, to show that the sequences ended with their scene and
    // stored nothing.
    engine().advance(1);
    EXPECT_EQ(engine().activeScene().name, "ManiMenu");
    EXPECT_EQ(engine().preferences().getInt(levelKey(4)), 0);

    open(4);
    game().Complete();
    engine().advance(2.1);
    EXPECT_EQ(engine().preferences().getInt(levelKey(4)), 1);
    EXPECT_TRUE(shown("CompletePanel"));
}

TEST_F(LevelEnd, SkipStopsARunningClosing) {
    open(0);
    game().Skip();
    // Three counts are level 0's target, so the next frame starts the closing that Skip then has
    // to stop.
    for (int i = 0; i < 3; ++i)
        game().count();
    engine().step();
    game().Skip();
    // The closing would have reached its panel after 7 s, so 10 s is enough to see that it never
    // comes.
    engine().advance(10);
    EXPECT_FALSE(shown("CompletePanel"));
    EXPECT_EQ(engine().preferences().getInt(levelKey(0)), 0);
}

} // namespace
} // namespace patrol::test
