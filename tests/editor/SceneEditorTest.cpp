/*
 * Applies edits through a SceneEditor to the small yard of EditedYard and checks each result in up
 * to three places: the scene text the editor holds, the live objects of the world, and the file on
 * disk. An edit returns an empty string when it is done and a message when it is refused. An
 * accepted edit shows in the text and in the live scene at once, while the file waits for save().
 * liveState flattens a world to one string, so whole states can be compared after an undo, a redo,
 * a refusal or a fresh load.
 */
#include "editor/SceneEditor.h"

#include "editor/YardContent.h"
#include "platform/components/BoxCollider.h"
#include "platform/components/Label.h"
#include "platform/components/Renderer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace patrol::test {
namespace {

// Rounds to thousandths so that float noise does not make equal places compare as different.
// Adding 0.0 turns a negative zero into a plain one: -0.0004 rounds to -0.0, which would print as
// "-0.000" and differ from "0.000".
std::string rounded(glm::vec3 v) {
    char text[64];
    // The size bounds the write, so a very long number is cut short rather than written past the
    // buffer.
    std::snprintf(text, sizeof text, "(%.3f, %.3f, %.3f)", std::round(v.x * 1000) / 1000 + 0.0,
                  std::round(v.y * 1000) / 1000 + 0.0, std::round(v.z * 1000) / 1000 + 0.0);
    return text;
}

// Every object of the world as a line (path, place in the world, whether shown, and what it shows),
// sorted, so that two states compare whatever order the objects were made in.
std::string liveState(World& world) {
    std::vector<std::string> lines;
    world.forEachObject([&](SceneObject& object) {
        // An object already marked destroyed does not count, so a removal shows in the state taken
        // right after the edit, before the next step of the world.
        if (object.destroyed()) return;
        std::string line = object.path() + " at " + rounded(object.position()) + " facing " +
                           rounded(object.forward()) + (object.activeSelf() ? "" : " hidden");
        if (const Label* label = object.getComponent<Label>()) line += " says " + label->text;
        // Materials are listed in their order, so swapping two of them counts as a change too.
        if (const Renderer* renderer = object.getComponent<Renderer>())
            for (const Material& material : renderer->materials)
                line += " " + material.name;
        lines.push_back(line);
    });
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

// The text expected after the four edits of the first test, compared byte for byte, layout
// included. Against yardScene the sign's z goes from 5 to 7 and its text from Stop to Go. Cone1, a
// single line before, is spread over several because it gains a rotation and a nested override;
// the untouched objects keep their lines exactly.
const std::string editedYard = R"({
  "objects": [
    {
      "name": "Camera",
      "position": [0, 2, -10],
      "components": [{"type": "Camera"}]
    },
    {
      "name": "Yard",
      "children": [
        {
          "prefab": "Cone",
          "name": "Cone1",
          "position": [1, 0, 0],
          "rotation": [0, 45, 0],
          "overrides": {
            "Tip": {"components": {"Renderer": {"materials": ["Blue"]}}}
          }
        },
        {
          "name": "Sign",
          "position": [0, 0, 7],
          "components": [
            {"type": "Label", "text": "Go"},
            {"type": "BoxCollider", "size": [1, 2, 0.1]}
          ]
        }
      ]
    },
    {"name": "Shed", "position": [10, 0, 0], "rotation": [0, 90, 0]}
  ]
}
)";

TEST(SceneEditor, EditsChangeTheLiveSceneAndOnlyTheirPlacesInTheFileWhichASaveWrites) {
    EditedYard yard;
    SceneEditor& editor = *yard.editor;
    // Stops the test here if there is no text, since the pointer is dereferenced below;
    // unavailable() then supplies the reason for the failure message.
    ASSERT_NE(editor.text(), nullptr) << editor.unavailable();
    EXPECT_EQ(editor.setProperty(yard.object("Yard/Sign"), "position", {0, 0, 7}), "");
    // The fourth argument is a path inside the field: empty for the field as a whole, "/0" for the
    // first element of a list, as with the cone's materials below.
    EXPECT_EQ(editor.setField(yard.object("Yard/Sign"), "Label", "text", "", "Go"), "");
    // An object the prefab built is edited through its instance's overrides.
    EXPECT_EQ(editor.setField(yard.object("Yard/Cone1/Tip"), "Renderer", "materials", "/0", "Blue"), "");
    EXPECT_EQ(editor.setProperty(yard.object("Yard/Cone1"), "rotation", {0, 45, 0}), "");

    EXPECT_EQ(yard.object("Yard/Sign").localPosition(), glm::vec3(0, 0, 7));
    EXPECT_EQ(yard.object("Yard/Sign").getComponent<Label>()->text, "Go");
    EXPECT_EQ(yard.object("Yard/Cone1/Tip").getComponent<Renderer>()->materials[0].name, "Blue");
    // The angle is read back from the live rotation, so it is allowed a small float error; the
    // text below must match exactly.
    EXPECT_NEAR(yard.object("Yard/Cone1").eulerAngles().y, 45.0f, 1e-3f);
    EXPECT_EQ(editor.text()->text(), editedYard);
    EXPECT_TRUE(editor.unsaved());
    EXPECT_EQ(fileText(yard.scene()), yardScene) << "nothing is written before the save";

    EXPECT_EQ(editor.save(), "");
    EXPECT_FALSE(editor.unsaved());
    EXPECT_EQ(fileText(yard.scene()), editedYard);
    // The save must leave no "Yard.json.saving" beside the scene file.
    EXPECT_FALSE(std::filesystem::exists(yard.scene().string() + ".saving"));

    // What was saved is what a fresh world loads.
    WorldSettings settings;
    // The same folder as the edited yard, so the fresh world reads the file just saved and builds
    // the cone from its prefab and the new overrides.
    settings.contentDir = yard.content.path();
    TestWorld fresh(std::move(settings));
    ASSERT_TRUE(fresh.world.readSceneList());
    ASSERT_TRUE(fresh.world.loadSceneNow("Yard")) << fresh.faults();
    EXPECT_EQ(liveState(fresh.world), liveState(yard.test->world));
}

// Records text and live state after each edit, then walks back and forth over the records.
// states[0] is the untouched yard and states[i + 1] the result of edits[i], so there is one more
// state than there are edits.
TEST(SceneEditor, UndoAndRedoWalkEveryKindOfEditBackAndForthInTheFileAndInTheLiveScene) {
    EditedYard yard;
    SceneEditor& editor = *yard.editor;
    World& world = yard.test->world;
    struct State {
        std::string text, live;
    };
    std::vector<State> states{{editor.text()->text(), liveState(world)}};
    // Each edit looks up its objects by path when it runs, because the edits build on each other
    // and their order matters. Cone2 exists only once it is spawned, and the shed is found at
    // "Shed" before the reparenting and at "Yard/Sign/Shed" after it.
    const std::vector<std::function<std::string()>> edits = {
        [&] { return editor.setField(yard.object("Yard/Sign"), "Label", "text", "", "Go"); },
        [&] { return editor.setProperty(yard.object("Yard/Sign"), "position", {0, 0, 7}); },
        [&] { return editor.spawn("Cone", &yard.object("Yard"), "Cone2", {3, 0, 0}); },
        [&] { return editor.setField(yard.object("Yard/Cone2/Tip"), "Renderer", "materials", "", {"Green"}); },
        [&] { return editor.duplicate(yard.object("Yard/Sign"), "Sign2"); },
        [&] { return editor.reparent(yard.object("Shed"), &yard.object("Yard/Sign")); },
        [&] { return editor.setProperty(yard.object("Yard/Sign/Shed"), "active", false); },
        [&] { return editor.remove(yard.object("Yard/Cone1")); },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE("edit " + std::to_string(i));
        // A failed edit ends the test, as the later ones rely on the objects it should have left.
        ASSERT_EQ(edits[i](), "");
        states.push_back({editor.text()->text(), liveState(world)});
        // back() is now states[i + 1], so this compares with the state before the edit. An edit
        // that reached only the text or only the live scene fails one of the two checks.
        EXPECT_NE(states.back().text, states[i].text);
        EXPECT_NE(states.back().live, states[i].live);
        world.step(); // edits land between frames, as in a session
    }
    // The shed keeps its place in the world under its new parent.
    EXPECT_EQ(rounded(yard.object("Yard/Sign/Shed").position()), rounded({10, 0, 0}));
    // The sign stands unrotated at (0, 0, 7), so the shed's unchanged world place (10, 0, 0)
    // becomes (10, 0, 0) - (0, 0, 7) = (10, 0, -7) under it.
    EXPECT_EQ(rounded(yard.object("Yard/Sign/Shed").localPosition()), rounded({10, 0, -7}));
    // Sign2 has no shed, since the copy was made before the shed moved under the sign. It stands
    // directly after its original and so before Cone2, although Cone2 was added earlier. Cone1 is
    // gone along with its line.
    EXPECT_EQ(editor.text()->text(), R"({
  "objects": [
    {
      "name": "Camera",
      "position": [0, 2, -10],
      "components": [{"type": "Camera"}]
    },
    {
      "name": "Yard",
      "children": [
        {
          "name": "Sign",
          "position": [0, 0, 7],
          "components": [
            {"type": "Label", "text": "Go"},
            {"type": "BoxCollider", "size": [1, 2, 0.1]}
          ],
          "children": [
            {
              "name": "Shed",
              "active": false,
              "position": [10, 0, -7],
              "rotation": [0, 90, 0]
            }
          ]
        },
        {
          "name": "Sign2",
          "position": [0, 0, 7],
          "components": [
            {"type": "Label", "text": "Go"},
            {"type": "BoxCollider", "size": [1, 2, 0.1]}
          ]
        },
        {
          "prefab": "Cone",
          "name": "Cone2",
          "position": [3, 0, 0],
          "overrides": {
            "Tip": {"components": {"Renderer": {"materials": ["Green"]}}}
          }
        }
      ]
    }
  ]
}
)");
    // Undoing edit i - 1 must bring back states[i - 1]. The index counts down to 1 rather than 0
    // because it is unsigned and would wrap below zero.
    for (std::size_t i = edits.size(); i > 0; --i) {
        SCOPED_TRACE("undo to " + std::to_string(i - 1));
        ASSERT_TRUE(editor.undo());
        EXPECT_EQ(editor.text()->text(), states[i - 1].text);
        EXPECT_EQ(liveState(world), states[i - 1].live);
        world.step();
    }
    // With no step left, undo reports false. The text is then the one on disk again, so nothing
    // counts as unsaved even though edits were made.
    EXPECT_FALSE(editor.undo());
    EXPECT_FALSE(editor.unsaved());
    // Redo i must land on states[i], the same records the edits made, so an edit done again has to
    // equal its first run, in layout as well as in the scene.
    for (std::size_t i = 1; i <= edits.size(); ++i) {
        SCOPED_TRACE("redo to " + std::to_string(i));
        ASSERT_TRUE(editor.redo());
        EXPECT_EQ(editor.text()->text(), states[i].text);
        EXPECT_EQ(liveState(world), states[i].live);
        world.step();
    }
    EXPECT_FALSE(editor.redo());
    // None of the edits, undos and redos may have logged an error, even where the returned values
    // were right.
    EXPECT_EQ(yard.test->errorLines(), 0) << yard.test->faults();
}

// Each row tries one edit that must be turned down with its exact message, without touching the
// text, the live scene or the undo steps. The rows share one yard, which works only because a
// refusal leaves nothing behind for the next row.
TEST(SceneEditor, RefusesEditsTheFileCannotHoldAndChangesNothing) {
    EditedYard yard;
    SceneEditor& editor = *yard.editor;
    World& world = yard.test->world;
    // Made straight in the world, not through the editor, so the scene text has no place for it.
    // It is created before the live state is taken below and therefore belongs to the expected
    // state.
    SceneObject& madeInPlay = world.createObject("Spark");
    struct Refusal {
        const char* name;
        std::function<std::string()> edit;
        std::string expected;
    };
    // The edits are stored here and run in the loop below. The messages name the object by its
    // path or the field by its component, and where it helps the remedy. In the range row "/1" is
    // the second number of the size, so -2 would replace the 2 and falls below the minimum of 0.
    const Refusal refusals[] = {
        {"an object made in play", [&] { return editor.setProperty(madeInPlay, "position", {1, 2, 3}); },
         "object \"Spark\" was made in play, so the scene file does not hold it"},
        {"deleting what a prefab built", [&] { return editor.remove(yard.object("Yard/Cone1/Tip")); },
         "object \"Yard/Cone1/Tip\" is a prefab's: hide it (set active false) or delete its instance"},
        {"renaming what a prefab built",
         [&] { return editor.setProperty(yard.object("Yard/Cone1/Tip"), "name", "Top"); },
         "object \"Yard/Cone1/Tip\" is named by its prefab; rename the instance instead"},
        {"a child for a prefab instance", [&] { return editor.reparent(yard.object("Shed"), &yard.object("Yard/Cone1")); },
         "object \"Yard/Cone1\" is a prefab's, which takes no children"},
        {"a parent below the object", [&] { return editor.reparent(yard.object("Yard"), &yard.object("Yard/Sign")); },
         "object \"Yard/Sign\" is \"Yard\" or below it"},
        {"a prefab that is not there",
         [&] { return editor.spawn("Barrel", nullptr, "Barrel", {0, 0, 0}); },
         "prefab \"Barrel\": there is no " + (yard.content.path() / "prefabs" / "Barrel.json").string()},
        {"a sibling's name", [&] { return editor.duplicate(yard.object("Yard/Sign"), "Cone1"); },
         "a sibling is named \"Cone1\" already; give the copy a name of its own"},
        {"a misspelt field", [&] { return editor.setField(yard.object("Yard/Sign"), "Label", "txt", "", "Go"); },
         "Label has no field \"txt\" (did you mean \"text\"?)"},
        {"a value of the wrong kind", [&] { return editor.setField(yard.object("Yard/Sign"), "Label", "text", "", 5); },
         "Label.text: expected a text, found number"},
        {"a number out of its range",
         [&] { return editor.setField(yard.object("Yard/Sign"), "BoxCollider", "size", "/1", -2); },
         "BoxCollider.size: -2 is outside the range 0 to 10000"},
        {"a component the object lacks",
         [&] { return editor.setField(yard.object("Shed"), "Label", "text", "", "Hi"); },
         "object \"Shed\" has no Label"},
        {"a name with a slash", [&] { return editor.setProperty(yard.object("Shed"), "name", "Sh/ed"); },
         "\"name\": expected a non-empty text without \"/\""},
    };
    const std::string live = liveState(world);
    for (const Refusal& row : refusals) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.edit(), row.expected);
        EXPECT_EQ(editor.text()->text(), yardScene);
        EXPECT_EQ(liveState(world), live);
        // A refused edit must not leave an undo step, or the next undo would appear to do nothing.
        EXPECT_EQ(editor.steps(), 0u);
    }
}

// The file on disk still puts the sign at z 5, so finding it at 9 after the reload shows that the
// unsaved edit was carried over.
TEST(SceneEditor, ALevelRestartedInPlayKeepsTheUnsavedEditsAndTheirUndo) {
    EditedYard yard;
    SceneEditor& editor = *yard.editor;
    World& world = yard.test->world;
    ASSERT_EQ(editor.setProperty(yard.object("Yard/Sign"), "position", {0, 0, 9}), "");
    editor.select(&yard.object("Yard/Sign"));
    world.reloadScene();
    // The reload is given a frame to take place in. Afterwards the sign is looked up by path again
    // instead of through a reference kept from before.
    world.step();
    EXPECT_EQ(yard.object("Yard/Sign").localPosition(), glm::vec3(0, 0, 9));
    EXPECT_EQ(editor.selected(), &yard.object("Yard/Sign")) << "the selection follows the reload";
    EXPECT_TRUE(editor.unsaved());
    // The step recorded before the reload still applies to the scene loaded after it and takes z
    // from 9 back to 5.
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(yard.object("Yard/Sign").localPosition(), glm::vec3(0, 0, 5));
    EXPECT_EQ(editor.text()->text(), yardScene);
}

// A name ending in a number is counted up, so Cone1 gives Cone2, while a plain one gets a space
// and a 2. Only siblings matter: Shed is free under the yard but taken at the top level, which a
// null parent stands for.
TEST(SceneEditor, NewNamesAvoidTheSiblingsOnes) {
    EditedYard yard;
    SceneObject& parent = yard.object("Yard");
    EXPECT_EQ(yard.editor->freeName(&parent, "Cone1"), "Cone2");
    EXPECT_EQ(yard.editor->freeName(&parent, "Sign"), "Sign 2");
    EXPECT_EQ(yard.editor->freeName(&parent, "Shed"), "Shed");
    EXPECT_EQ(yard.editor->freeName(nullptr, "Shed"), "Shed 2");
}

} // namespace
} // namespace patrol::test
