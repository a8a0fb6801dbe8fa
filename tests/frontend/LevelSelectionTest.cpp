/*
 * Drives the level screen inside a simulated front-end scene: completed levels go into the
 * preference store first, then the scene opens, and the screen's methods are called directly in
 * place of button presses. Results are read back from scene objects, the clock and the captured
 * log. LevelScreen holds the accessors shared by the parameterised unlock cases and the single
 * tests. A choice leaves its number in the static LevelSelection::LevelNo at once, while the load
 * of "Gameplay" waits among the world's delayed calls.
 */
#include "frontend/LevelSelection.h"

#include "FrontEndWorld.h"
#include "frontend/Maimenu.h"
#include "platform/object/DelayedCalls.h"

#include <algorithm>

namespace patrol::test {
namespace {

class LevelScreen : public FrontEndTest {
protected:
    LevelSelection& screen() { return component<LevelSelection>("Levels"); }
    bool unlocked(int position) {
        const std::string button = "Levels/L" + std::to_string(position);
        // Both signs must agree: a clickable button that still shows its lock counts as locked.
        return component<Button>(button).interactable && !shown(button + "/Lock");
    }
    // How often "Gameplay" was asked for: this world has no scene list, so each request logs.
    long gameplayLoads() {
        const auto& lines = tw.world.logHub().captured();
        return std::count_if(lines.begin(), lines.end(), [](const auto& line) {
            return line.text.starts_with("cannot load scene \"Gameplay\"");
        });
    }
};

// Completed levels, as "Level" + n keys, and the button positions they unlock.
struct Progress {
    // Also becomes the test's name suffix, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<int> completed;
    // Needs at least four entries, because the test indexes it with 0 to 3.
    std::vector<bool> unlocked;
};
void PrintTo(const Progress& c, std::ostream* out) {
    *out << c.name;
}

class LevelUnlocks : public LevelScreen, public ::testing::WithParamInterface<Progress> {};

TEST_P(LevelUnlocks, TheButtonAtPositionNUnlocksWhenLevelNHasBeenCompleted) {
    for (int level : GetParam().completed)
        store().setInt("Level" + std::to_string(level), 1);
    store().setInt("Level3", 2); // only 1 means completed
    tw.world.setTimeScale(0);
    open();
    EXPECT_EQ(tw.world.clock().timeScale, 1.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(unlocked(i), GetParam().unlocked[static_cast<std::size_t>(i)]) << "button " << i;
}

// Level 7 has no button among the four checked, so storing it must leave them all locked.
INSTANTIATE_TEST_SUITE_P(Progress, LevelUnlocks,
                         ::testing::Values(Progress{"FreshInstall", {}, {false, false, false, false}},
                                           Progress{"Level2", {2}, {false, false, true, false}},
                                           Progress{"Levels0And1", {0, 1}, {true, true, false, false}},
                                           Progress{"BeyondTheButtons", {7}, {false, false, false, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelScreen, AButtonWhoseLevelIsNotCompletedKeepsItsSceneState) {
    store().setInt("Level1", 1);
    tw.load(frontEndScene());
    // Set between the load and the first step, so a step that reset locked buttons to not
    // interactable would be caught below.
    component<Button>("Levels/L2").interactable = true; // as a scene opens its first level
    tw.world.step();
    EXPECT_TRUE(component<Button>("Levels/L2").interactable);
    EXPECT_TRUE(shown("Levels/L2/Lock"));
    EXPECT_TRUE(unlocked(1));
}

TEST_F(LevelScreen, TwoChoicesWithinThreeSecondsLoadGameplayOnceThreeSecondsAfterTheFirst) {
    open();
    tw.world.setTimeScale(0.5f);
    screen().SelectLevel(4);
    EXPECT_EQ(tw.world.clock().timeScale, 1.0f);
    EXPECT_TRUE(shown("Levels/Loading"));
    EXPECT_EQ(LevelSelection::LevelNo, 4);
    frames(60);
    screen().SelectLevel(7);
    EXPECT_EQ(LevelSelection::LevelNo, 7);
    EXPECT_EQ(tw.world.delayedCalls().pendingCount(), 2u);

    // At 60 frames a second, 60 + 119 = 179 frames is 2.983 s, and one more makes 3 s. The second
    // choice came at 1 s and would load at 4 s; the 120 frames that follow run to 5 s, so a
    // surviving call would raise the count to 2.
    frames(119);
    EXPECT_EQ(gameplayLoads(), 0) << "2.983 s after the first choice";
    frames(1);
    EXPECT_EQ(gameplayLoads(), 1) << "3 s after the first choice";
    EXPECT_EQ(tw.world.delayedCalls().pendingCount(), 0u) << "the second call was cancelled";
    frames(120);
    EXPECT_EQ(gameplayLoads(), 1);
    EXPECT_EQ(LevelSelection::LevelNo, 7);
}

TEST_F(LevelScreen, WithoutAnAdManagerTheChoiceStillLoadsAndNamesTheSkippedBanners) {
    open();
    screen().SelectLevel(1);
    EXPECT_TRUE(
        tw.world.logHub().contains("no ad manager in this run: the level screen's banners not requested"));
    tw.world.advance(3.1);
    EXPECT_EQ(gameplayLoads(), 1);
}

TEST_F(LevelScreen, BackReturnsToTheVehicleScreenOfTheLiveMenuAndOtherwiseDoesNothing) {
    open();
    tw.object("Panels/P2").setActive(true);
    screen().Back();
    EXPECT_FALSE(shown("Panels/P2"));
    EXPECT_TRUE(shown("Panels/P1"));

    tw.world.destroy(tw.object("Menu"));
    tw.world.step();
    ASSERT_EQ(Maimenu::instance.get(), nullptr);
    // The first Back hid this panel, so it is shown again; if it stays shown after the second
    // Back, that call did nothing.
    tw.object("Panels/P2").setActive(true);
    screen().Back();
    EXPECT_TRUE(shown("Panels/P2"));
    EXPECT_EQ(tw.errorLines(), 0);
}

TEST_F(LevelScreen, AnUnlockedButtonWithoutALockMarkerIsAFaultOfTheSceneNotOfTheGame) {
    auto scene = frontEndScene();
    // Empties the child list of the first level button, which takes its lock marker away before
    // the scene is loaded.
    for (auto& object : scene["objects"])
        if (object["name"] == "Levels") object["children"][0]["children"] = nlohmann::json::array();
    store().setInt("Level0", 1);
    tw.load(scene);
    tw.world.step();
    EXPECT_TRUE(component<Button>("Levels/L0").interactable);
    EXPECT_TRUE(tw.world.logHub().contains(
        "scene data fault: LevelSelection on \"Levels\": LevelButton lock marker[0]"));
}

} // namespace
} // namespace patrol::test
