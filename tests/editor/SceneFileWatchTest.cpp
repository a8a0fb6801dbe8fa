/*
 * Changes the yard's files on disk while a SceneFileWatch is polled once per simulated frame, and
 * checks when the level is loaded again. WatchedYard adds the watch and a count of loads to
 * EditedYard. The tests write a file, run poll and step in turn, and look at the count and the
 * live objects. Unsaved edits in the editor can hold a reload back, and a file that fails to load
 * must leave the running scene alone.
 */
#include "editor/SceneFileWatch.h"

#include "editor/YardContent.h"
#include "platform/components/Renderer.h"

#include <gtest/gtest.h>

namespace patrol::test {
namespace {

// Time is handed to poll() rather than read from a clock, so 60 polls make one second for the
// watch however fast the test runs.
constexpr double frameTime = 1.0 / 60.0;

// Replaces the first match only. A missing match fails the test and returns the text unchanged,
// because replace() would throw on npos.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Steps frames of the fixed rate, as a window steps them, until `seen` holds; the frames it took, or
// -1 after a second of them.
int framesUntil(World& world, SceneFileWatch& watch, const std::function<bool()>& seen) {
    // Counting starts at 1, so any positive result means the condition was met; it is checked
    // after the step, once that frame's work is done.
    for (int frame = 1; frame <= 60; ++frame) {
        watch.poll(frameTime);
        world.step();
        if (seen()) return frame;
    }
    return -1;
}

// The base is built first, so the world exists and is loaded before the listener and the watch
// attach to it. The listener captures this, so the object has to stay where it was made.
struct WatchedYard : EditedYard {
    WatchedYard()
        : loads(test->world.listenToSceneLoads([this](const nlohmann::json&, const SceneLoader::Result&) { ++loadCount; })),
          watch(test->world) {
        // The camera is looked up at each call instead of being held, since a reload can replace
        // the object.
        watch.keepViewOf([this] { return test->find("Camera"); });
        // Made after the first load: it takes up the files at the next.
        test->world.reloadScene();
        test->world.step();
        // Forgets the load made here, so each test counts only the loads it causes.
        loadCount = 0;
    }
    int loadCount = 0;
    std::uint64_t loads;
    SceneFileWatch watch;
};

TEST(SceneFileWatch, ASceneFileChangedOnDiskIsLoadedWithinASecondAndTheViewStaysWhereItWas) {
    WatchedYard yard;
    World& world = yard.test->world;
    EXPECT_EQ(yard.watch.files(),
              (std::vector<std::filesystem::path>{yard.scene(), yard.content.path() / "prefabs" / "Cone.json"}));
    for (int i = 0; i < 30; ++i) {
        yard.watch.poll(frameTime);
        world.step();
    }
    EXPECT_EQ(yard.loadCount, 0) << "an unchanged file is not loaded again";
    // The view has flown elsewhere; a text editor saves the sign further off.
    yard.object("Camera").setPosition({5, 6, 7});
    // The value 12.5 is exact in a float, which lets the test wait for it with ==.
    writeText(yard.scene(), replaced(yardScene, "\"position\": [0, 0, 5]", "\"position\": [0, 0, 12.5]"));
    const int frames = framesUntil(world, yard.watch, [&] { return yard.object("Yard/Sign").position().z == 12.5f; });
    EXPECT_GT(frames, 0);
    EXPECT_LE(frames, 60);
    EXPECT_EQ(yard.loadCount, 1);
    // The file places the camera at (0, 2, -10), so (5, 6, 7) can only be the view carried across
    // the load.
    EXPECT_EQ(yard.object("Camera").position(), glm::vec3(5, 6, 7));
    // The editor takes up the file as it now is.
    EXPECT_EQ(yard.editor->text()->text(), fileText(yard.scene()));
}

TEST(SceneFileWatch, APrefabFileChangedOnDiskIsReadAgain) {
    WatchedYard yard;
    writeText(yard.content.path() / "prefabs" / "Cone.json", replaced(conePrefab, "\"Orange\"", "\"Purple\""));
    // Looks the cone up anew each frame, as the reload builds it again. The scene file itself is
    // unchanged here; only the prefab differs.
    auto purple = [&] {
        const Renderer* renderer = yard.object("Yard/Cone1").getComponent<Renderer>();
        return renderer && renderer->materials[0].name == "Purple";
    };
    EXPECT_GT(framesUntil(yard.test->world, yard.watch, purple), 0);
}

TEST(SceneFileWatch, UnsavedEditsHoldAChangeOnDiskUntilTheEditorLetsThemGo) {
    WatchedYard yard;
    World& world = yard.test->world;
    SceneEditor& editor = *yard.editor;
    yard.watch.holdWhile([&] { return editor.unsaved(); });
    ASSERT_EQ(editor.setProperty(yard.object("Shed"), "position", {20, 0, 0}), "");
    writeText(yard.scene(), replaced(yardScene, "\"position\": [0, 0, 5]", "\"position\": [0, 0, 12.5]"));
    // A full second, the time within which the first test requires a change to be loaded, so the
    // hold is what keeps the count at 0.
    for (int i = 0; i < 60; ++i) {
        yard.watch.poll(frameTime);
        world.step();
    }
    EXPECT_EQ(yard.loadCount, 0);
    EXPECT_TRUE(yard.watch.changeWaiting());
    EXPECT_EQ(yard.object("Shed").position(), glm::vec3(20, 0, 0));
    // Dropping the edits makes unsaved() false and so ends the hold. The waiting file is then
    // loaded, and the shed returns to the 10 that the file gives it.
    editor.forgetEdits();
    EXPECT_GT(framesUntil(world, yard.watch, [&] { return yard.object("Yard/Sign").position().z == 12.5f; }), 0);
    EXPECT_FALSE(yard.watch.changeWaiting());
    EXPECT_EQ(yard.object("Shed").position(), glm::vec3(10, 0, 0));
    EXPECT_FALSE(editor.unsaved());
}

TEST(SceneFileWatch, TheEditorsOwnSaveReloadsTheLevelAndKeepsItsUndo) {
    WatchedYard yard;
    World& world = yard.test->world;
    SceneEditor& editor = *yard.editor;
    yard.watch.holdWhile([&] { return editor.unsaved(); });
    ASSERT_EQ(editor.setProperty(yard.object("Shed"), "position", {20, 0, 0}), "");
    ASSERT_EQ(editor.save(), "");
    EXPECT_GT(framesUntil(world, yard.watch, [&] { return yard.loadCount == 1; }), 0);
    EXPECT_EQ(yard.object("Shed").position(), glm::vec3(20, 0, 0));
    // The save and the reload that follows it leave the undo step in place: the shed goes from 20
    // back to 10 and the text back to the original, while the saved file still holds 20.
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(yard.object("Shed").position(), glm::vec3(10, 0, 0));
    EXPECT_EQ(editor.text()->text(), yardScene);
}

TEST(SceneFileWatch, AFileThatDoesNotLoadLeavesTheSceneAsItWasUntilItIsMended) {
    WatchedYard yard;
    World& world = yard.test->world;
    // Dropping the brace after "Stop" leaves the JSON malformed.
    writeText(yard.scene(), replaced(yardScene, "\"Stop\"}", "\"Stop\""));
    for (int i = 0; i < 60; ++i) {
        yard.watch.poll(frameTime);
        world.step();
    }
    EXPECT_EQ(yard.loadCount, 0);
    // One line in 60 frames: the broken file is reported once, not again at each poll.
    EXPECT_EQ(yard.test->errorLines(), 1) << yard.test->faults();
    EXPECT_NE(yard.test->find("Yard/Sign"), nullptr);
    writeText(yard.scene(), replaced(yardScene, "\"Stop\"", "\"Slow\""));
    EXPECT_GT(framesUntil(world, yard.watch, [&] { return yard.loadCount == 1; }), 0);
}

} // namespace
} // namespace patrol::test
