/*
 * Makes one edit to a copy of the shipped content and follows it through the whole chain: load,
 * edit, save, compare, check, and a scripted run of the game binary. The world and editor live in
 * an inner block, so both are gone before the saved file is examined and used by the separate
 * process.
 */
#include "app/CheckCommand.h"
#include "editor/SceneEditor.h"
#include "editor/YardContent.h"
#include "frontend/LevelSelection.h"

#include <gtest/gtest.h>
#include <sstream>

namespace patrol::test {
namespace {

const std::filesystem::path shipped = std::filesystem::path(PATROL_SOURCE_DIR) / "content";

// Pairs lines by their number and ends with the shorter text. An inserted line would shift the
// rest and show up as many differences, so a single entry means an edit in place.
std::vector<std::string> differingLines(const std::string& before, const std::string& after) {
    std::istringstream a(before), b(after);
    std::vector<std::string> differing;
    for (std::string x, y; std::getline(a, x) && std::getline(b, y);)
        if (x != y) differing.push_back(x + " -> " + y);
    return differing;
}

// A designer's edit of the shipped game: level 0's briefing moved, saved, checked and played.
TEST(ShippedLevelEdit, AMovedObjectiveIsOneLineOfTheFileThatChecksCleanAndTheLevelStillPlays) {
    // Works on a copy, so the save does not touch the content in the source tree.
    TempDir content;
    std::filesystem::copy(shipped, content.path(), std::filesystem::copy_options::recursive);
    const std::filesystem::path scene = content.path() / "scenes" / "Gameplay.json";
    const std::string original = fileText(scene);
    {
        WorldSettings settings;
        settings.contentDir = content.path();
        TestWorld test(std::move(settings));
        SceneEditor editor(test.world);
        // Static state, set before the scene loads; the briefing edited below belongs to Level0.
        LevelSelection::LevelNo = 0;
        ASSERT_TRUE(test.world.readSceneList());
        ASSERT_TRUE(test.world.loadSceneNow("Gameplay")) << test.faults();
        test.world.stepFrames(30);
        // A metre further into the station: the level's script times the get-in from the way the
        // officer comes to it, which a move along his way keeps.
        ASSERT_EQ(editor.setProperty(test.object("Level0/Content/Briefing"), "position", {-24, 0, 53}), "");
        EXPECT_EQ(test.object("Level0/Content/Briefing").position(), glm::vec3(-24, 0, 53));
        ASSERT_EQ(editor.save(), "");
    }
    // Indentation is part of the expected entry, because whole lines are compared.
    EXPECT_EQ(differingLines(original, fileText(scene)),
              std::vector<std::string>{"              \"position\": [-24, 0, 52] ->               \"position\": [-24, 0, 53]"});
    std::ostringstream report;
    EXPECT_EQ(checkContent(content.path(), report), 0) << report.str();

    // An empty data folder for this run alone.
    const TempDir data;
    const std::string command = PATROL_BINARY_DIR "/patrol run --quiet --scene Gameplay --level 0 --content " +
                                content.path().string() + " --data-dir " + data.path().string() +
                                " --script " PATROL_SOURCE_DIR "/tests/scenarios/level0.scenario";
    // Zero means the game ran the scenario and exited with success.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

} // namespace
} // namespace patrol::test
