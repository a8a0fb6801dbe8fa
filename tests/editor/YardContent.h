/*
 * Sets up the content the editor tests share: it writes a scene list, a scene and a prefab to a
 * temporary folder, loads them in a TestWorld and attaches a SceneEditor. The scene and prefab
 * texts are constants, so a test can compare the editor's text or a file with them exactly, or
 * write an altered version back to disk.
 */
#pragma once

#include "editor/SceneEditor.h"
#include "support/TestWorld.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace patrol::test {

// A content folder of one small scene, a yard, and the prefab of its cones, written anew for each
// test so that its edits and saves stay its own.
inline const std::string yardScene = R"({
  "objects": [
    {
      "name": "Camera",
      "position": [0, 2, -10],
      "components": [{"type": "Camera"}]
    },
    {
      "name": "Yard",
      "children": [
        {"prefab": "Cone", "name": "Cone1", "position": [1, 0, 0]},
        {
          "name": "Sign",
          "position": [0, 0, 5],
          "components": [
            {"type": "Label", "text": "Stop"},
            {"type": "BoxCollider", "size": [1, 2, 0.1]}
          ]
        }
      ]
    },
    {"name": "Shed", "position": [10, 0, 0], "rotation": [0, 90, 0]}
  ]
}
)";

// The body reaches from y 0 to 0.8 and the tip sits at y 1, so a point at height 0.3 or 1 belongs
// to one of them alone. Overrides in a scene address the child by its name, Tip.
inline const std::string conePrefab = R"({
  "name": "Cone",
  "components": [
    {"type": "Renderer", "materials": ["Orange"], "shapes": [{"shape": "cylinder", "center": [0, 0.4, 0], "size": [0.4, 0.8, 0.4]}]}
  ],
  "children": [
    {
      "name": "Tip",
      "position": [0, 1, 0],
      "components": [{"type": "Renderer", "materials": ["White"], "shapes": [{"shape": "sphere", "size": [0.3, 0.3, 0.3]}]}]
    }
  ]
}
)";

// Creates the folders first, as a stream does not. Binary mode keeps line ends as they are for
// exact comparison, and the temporary stream closes at the end of the statement, so the file is
// complete on return.
inline void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A file that cannot be opened gives an empty text.
inline std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The yard loaded in a world, with an editor that has followed the load.
struct EditedYard {
    // The files must exist before the world reads them, and the editor must exist before the load
    // so that it can follow it. The scene list comes before the load, which finds the scene by its
    // name.
    EditedYard() {
        writeText(content.path() / "scenes.json",
                  R"({"scenes": [{"index": 0, "name": "Yard", "file": "scenes/Yard.json"}]})");
        writeText(scene(), yardScene);
        writeText(content.path() / "prefabs" / "Cone.json", conePrefab);
        WorldSettings settings;
        settings.contentDir = content.path();
        test = std::make_unique<TestWorld>(std::move(settings));
        editor = std::make_unique<SceneEditor>(test->world);
        EXPECT_TRUE(test->world.readSceneList());
        EXPECT_TRUE(test->world.loadSceneNow("Yard")) << test->faults();
    }
    std::filesystem::path scene() const { return content.path() / "scenes" / "Yard.json"; }
    SceneObject& object(std::string_view path) { return test->object(path); }

    // Declared in this order so that destruction runs in reverse: the editor goes before the world
    // it works on, and the folder last.
    TempDir content;
    std::unique_ptr<TestWorld> test;
    std::unique_ptr<SceneEditor> editor;
};

} // namespace patrol::test
