/*
 * Builds text scenarios and plays them against the real CourseMode scene in a headless world. Each
 * test boots a level and vehicle, composes a script of button presses and driving steps, and
 * passes it to run, which reports whether every step held. Object paths and press counts come from
 * the loaded manager, so boot has to come first.
 */
#include "coursemode/Gamemanager.h"
#include "frontend/LevelSelection.h"
#include "frontend/VehicleSelectionN.h"
#include "scenario/Scenario.h"
#include "support/TestWorld.h"

#include <sstream>

namespace patrol::test {
namespace {

// The shipped course-mode scene, driven through the physics as a player would: set up through its
// buttons, laid press by press, then driven along the laid road pieces to the level's finish.
class ShippedCourse : public ::testing::Test {
protected:
    void boot(int level, int vehicle) {
        WorldSettings settings;
        settings.contentDir = std::filesystem::path(PATROL_SOURCE_DIR) / "content";
        tw = std::make_unique<TestWorld>(settings);
        // The selections are statics that outlive a world, so both are set on every boot, before
        // the scene loads.
        LevelSelection::LevelNo = level;
        VehicleSelectionN::_index = vehicle;
        ASSERT_TRUE(tw->world.readSceneList());
        ASSERT_TRUE(tw->world.loadSceneNow("CourseMode")) << tw->faults();
        SceneObject* found = tw->world.findObject("GameManager");
        ASSERT_NE(found, nullptr);
        manager = found->getComponent<Gamemanager>();
        ASSERT_NE(manager, nullptr);
    }
    bool run(const std::string& script) {
        std::vector<std::string> errors;
        std::optional<Scenario> scenario = Scenario::parse(script, "inline", errors);
        EXPECT_TRUE(scenario.has_value()) << (errors.empty() ? "" : errors.front());
        // Drops the text of the previous run, so a failure message shows this script's output
        // alone.
        output.str({});
        return scenario && scenario->run(tw->world, tw->headless, output) == Scenario::Result::Passed;
    }
    static std::string path(const Handle<SceneObject>& reference) {
        return reference ? reference.get()->path() : "(missing)";
    }

    std::unique_ptr<TestWorld> tw;
    // Points into the world held by tw. Each boot replaces that world, so pointers and references
    // taken through the manager must be fetched again afterwards.
    Gamemanager* manager = nullptr;
    std::ostringstream output;
};

TEST_F(ShippedCourse, EveryLevelIsDrivableToItsFinishWithEveryVehicleAndEveryHurdle) {
    boot(0, 0);
    // Counts are copied as plain numbers because the loop reboots and replaces this manager.
    const int levels = static_cast<int>(manager->levels.size());
    const int vehicles = static_cast<int>(manager->Player.size());
    const int startPoints = static_cast<int>(manager->Startpoint.size());
    const int hurdles = 6;
    ASSERT_GE(levels, 3);
    ASSERT_GE(vehicles, 4);
    for (int level = 0; level < levels; ++level)
        for (int vehicle = 0; vehicle < vehicles; ++vehicle) {
            SCOPED_TRACE("level " + std::to_string(level) + ", vehicle " + std::to_string(vehicle));
            boot(level, vehicle);
            const auto& road = manager->Roads.at(static_cast<std::size_t>(level)).LevelRoad;
            const int presses = manager->LevelRange.at(static_cast<std::size_t>(level));
            // Numbers the level and vehicle pairs in sequence and wraps at six. With 4 vehicles,
            // level 1 and vehicle 2 give 6 % 6 = 0. The minimum of 3 levels and 4 vehicles gives
            // at least 12 pairs, enough to reach all six hurdles.
            const int hurdle = (level * vehicles + vehicle) % hurdles;
            const std::string car = path(manager->Player.at(static_cast<std::size_t>(vehicle)));

            std::string script = "wait 1 frame\n";
            // The remainder reuses start points when there are more vehicles than points.
            script += "press StartCamera/Setup/StartPoints/StartPoint" +
                      std::to_string(vehicle % startPoints) + "\n";
            script += "press StartCamera/Setup/Hurdles/Hurdle" + std::to_string(hurdle) + "\n";
            for (int press = 0; press < presses; ++press)
                script += "press StartCamera/Setup/Road/Slot" + std::to_string(press) + "\n";
            script += "press StartCamera/Setup/Create\n";
            // Through the middle of each laid piece, then to the finish.
            for (int piece = 0; piece < presses - 1; ++piece)
                script += "drive-to " + car + " " + path(road.at(static_cast<std::size_t>(piece))) +
                          " radius 4 within 20s\n";
            script += "drive-to " + car + " " +
                      path(manager->Finishpoint.at(static_cast<std::size_t>(level))) + " within 20s\n";
            // Every pass expects the same total, so cash earned in one pass must not carry into
            // the next.
            script += "until pref TotalCash 500 within 1s\n";
            script += "expect active Panels/Complete true\n";
            script += "expect active Panels/Fail false\n";
            script += "expect no-log \"scene data fault\"\n";
            EXPECT_TRUE(run(script)) << output.str();
        }
}

TEST_F(ShippedCourse, RunningIntoAHurdleFailsTheCourse) {
    boot(0, 0);
    // Play is started by calling the method directly, with one road piece laid. The total must be
    // absent, not merely zero: a failed course writes no cash entry.
    EXPECT_TRUE(run("wait 1 frame\n"
                    "press StartCamera/Setup/Hurdles/Hurdle3\n"
                    "press StartCamera/Setup/Road/Slot0\n"
                    "call GameManager Gamemanager.LetsPlay\n"
                    "drive Vehicles/Vehicle0 throttle 1 steer 0.15 for 4s\n"
                    "expect active Panels/Fail true\n"
                    "expect pref TotalCash absent\n"))
        << output.str();
}

} // namespace
} // namespace patrol::test
