/*
 * Checks how scene and prefab JSON becomes objects, and which line is printed when it cannot. The
 * fixture writes a few prefabs to a temporary content folder, and a test points a world at that
 * folder, registers the Gadget component and then builds or loads a scene. Building detached gives
 * the list of faults; loading puts the scene into the world or refuses it whole. The later tests
 * run the content check over a folder, through its function and through its command. Gadget has to
 * be registered before the first build, or its type name is unknown to the loader.
 */
#include "engine/SceneLoader.h"

#include "app/CheckCommand.h"
#include "platform/components/Button.h"
#include "platform/components/Label.h"
#include "platform/object/TypeBuilder.h"
#include "support/TestWorld.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <gmock/gmock.h>
#include <set>
#include <sstream>

namespace patrol::test {
namespace {

// A component with one field of every kind the loader treats differently.
class Gadget : public Component {
public:
    // The description is built once, on first use, and shared from then on. atLeast and required
    // apply to the field named just before them, so moving a field line can hand its rule to
    // another field. The order of the fields is also the order in which the unknown field message
    // lists them, which a row below compares word for word.
    static const ComponentType& componentType() {
        static const ComponentType type = TypeBuilder<Gadget>("Gadget")
                                              .field("count", &Gadget::count)
                                              .field("speed", &Gadget::speed)
                                              .field("title", &Gadget::title)
                                              .field("offset", &Gadget::offset)
                                              .field("target", &Gadget::target)
                                              .field("label", &Gadget::label)
                                              .field("waypoints", &Gadget::waypoints)
                                              .atLeast(3)
                                              .field("anchor", &Gadget::anchor)
                                              .required()
                                              .operation("reset", &Gadget::reset)
                                              .build();
        return type;
    }
    std::int32_t count = 0;
    float speed = 0;
    std::string title;
    glm::vec3 offset{0.0f};
    // References are written in JSON as object paths. A handle to a component, such as label, also
    // names an object, and the loader looks for that component on it.
    Handle<SceneObject> target;
    Handle<Label> label;
    std::vector<Handle<SceneObject>> waypoints;
    Handle<SceneObject> anchor;

    // Gives a Button something to call: the good scene starts the count at 7, so a 0 shows that
    // the call arrived.
    void reset() { count = 0; }
};

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps line ends as they are written on every platform.
    std::ofstream(path, std::ios::binary) << text;
}

// A Gadget whose every contract holds, so that a row's change is its only fault.
nlohmann::json gadgetScene(const nlohmann::json& change) {
    nlohmann::json fields = {{"type", "Gadget"}, {"waypoints", {"W0", "W1", "W2"}}, {"anchor", "W0"}};
    // A merge patch removes a key whose new value is null, so the change {"anchor": null} tests a
    // Gadget without an anchor key. Arrays are replaced whole, so a null inside waypoints stays in
    // place as an empty element.
    fields.merge_patch(change);
    return {{"objects",
             {{{"name", "W0"}},
              {{"name", "W1"}},
              {{"name", "W2"}},
              {{"name", "Rig"}, {"children", {{{"name", "G"}, {"components", {fields}}}}}}}}};
}

// Wraps one Leaf in `depth` objects named Level, built from the inside out, so the Leaf sits below
// that many parents.
nlohmann::json nested(int depth) {
    nlohmann::json object = {{"name", "Leaf"}};
    for (int i = 0; i < depth; ++i)
        object = {{"name", "Level"}, {"children", {object}}};
    return {{"objects", {object}}};
}

class SceneLoading : public ::testing::Test {
protected:
    SceneLoading() {
        // Lamp is the sound prefab. Its references are paths from its own root, with "." for the
        // root itself. Its Bulb shares its name with an object at the root of the good scene, so a
        // reference resolved in the wrong scope finds the wrong object instead of none.
        writeFile(content.path() / "prefabs" / "Lamp.json", R"({
  "name": "Lamp", "tag": "Light",
  "children": [
    { "name": "Bulb", "components": [ { "type": "Label", "text": "off" } ] },
    { "name": "Switch", "components": [ { "type": "Gadget", "count": 1, "target": "Bulb", "label": "Bulb",
                                          "waypoints": [".", "Bulb", "Switch"], "anchor": "." } ] }
  ]
})");
        writeFile(content.path() / "prefabs" / "Broken.json", "{\n  \"name\": \"B\",\n  \"tag\": \n}\n");
        writeFile(content.path() / "prefabs" / "Loop.json",
                  R"({"name": "Loop", "children": [ { "prefab": "Loop" } ]})");
        // The unknown key sits on a child, so the message has to join the prefab's file name with
        // a path that starts in the scene.
        writeFile(content.path() / "prefabs" / "Odd.json",
                  R"({"name": "Odd", "children": [ { "name": "Part", "size": 1 } ]})");
        // Places Lamp under another name inside a second prefab, which gives three scopes to keep
        // apart: the scene, Outer and Lamp.
        writeFile(content.path() / "prefabs" / "Outer.json",
                  R"({"name": "Outer", "children": [ { "prefab": "Lamp", "name": "Inner" } ]})");
    }

    static WorldSettings settings(const std::filesystem::path& contentDir, FieldOverrides overrides = {}) {
        WorldSettings s;
        s.contentDir = contentDir;
        s.fieldOverrides = std::move(overrides);
        return s;
    }
    // The fault lines of the scene data, built as a load would build it.
    std::vector<std::string> build(TestWorld& tw, const nlohmann::json& scene) {
        // A world made without settings(content.path()) would look for prefabs in another folder,
        // and the rows about prefabs would fail for the wrong reason.
        EXPECT_EQ(tw.world.settings().contentDir, content.path());
        // "scene.json" is just the name that messages about this data begin with; no such file is
        // written.
        return tw.world.buildDetached(scene, "scene.json").result().faults;
    }
    std::string prefabFile(const std::string& name) const {
        return (content.path() / "prefabs" / (name + ".json")).string();
    }
    static nlohmann::json goodScene() {
        // Rig refers to Sign, which comes later in the list, and Sign's button calls back into
        // Rig, so references can be resolved only once the objects exist. LampA carries overrides
        // on its root, on Bulb and on Switch; LampB has none and shows what the prefab gives by
        // itself.
        return nlohmann::json::parse(R"({"objects": [
  { "name": "Bulb" },
  { "name": "Rig", "tag": "Player", "layer": 3, "active": true,
    "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
    "components": [ { "type": "Gadget", "enabled": false, "count": 7, "speed": 2.5, "title": "on duty",
                      "offset": [1, -2, 0.5], "target": "Rig/Arm", "label": "Sign",
                      "waypoints": ["Bulb", "Rig", "Rig/Arm"], "anchor": "Rig/Arm" } ],
    "children": [ { "name": "Arm", "active": false } ] },
  { "name": "Sign", "components": [ { "type": "Label", "text": "hello" },
                                    { "type": "Button", "onClick": [ { "target": "Rig", "call": "Gadget.reset" } ] } ] },
  { "prefab": "Lamp", "name": "LampA", "position": [0, 5, 0],
    "overrides": { "": { "tag": "Street" },
                   "Bulb": { "active": false, "components": { "Label": { "text": "on" } } },
                   "Switch": { "components": { "Gadget": { "count": 9, "target": "Sign" } } } } },
  { "prefab": "Lamp", "name": "LampB" }
]})");
    }

    TempDir content;
};

// A row is a scene with one fault and the line it must give. The whole line is compared, so a
// changed wording, path or list of known keys shows up here. Each scene goes through the detached
// build, for its text, and through a real load, which has to refuse it.
TEST_F(SceneLoading, EachFaultKindIsOneLineNamingFileObjectFieldAndExpectation) {
    struct Case {
        const char* what;
        nlohmann::json scene;
        std::string line; // the whole line, or (with `prefix`) how it starts
        bool prefix = false;
    };
    const std::string loop = prefabFile("Loop");
    // Numbers are checked against the field, not just against JSON: 1e300 fits a double but not a
    // float, whose largest value is about 3.4e38, and 4294967296 is 2 to the 32nd, one past what
    // 32 bits can hold. A waypoint that names no object would also be an empty element at a used
    // position, but W9 must give one line and not two.
    const std::vector<Case> cases = {
        {"malformed JSON in a prefab",
         {{"objects", {{{"prefab", "Broken"}, {"name", "Lamp"}}}}},
         "scene.json: object \"Lamp\": prefab \"Broken\": " + prefabFile("Broken") + ":4:1: malformed JSON: ",
         true},
        {"unknown component type",
         {{"objects", {{{"name", "A"}, {"components", {{{"type", "Nope"}}}}}}}},
         "scene.json: object \"A\": unknown component type \"Nope\""},
        {"unknown field", gadgetScene({{"cnt", 1}}),
         "scene.json: object \"Rig/G\": Gadget.cnt: unknown field "
         "(Gadget has count, speed, title, offset, target, label, waypoints, anchor)"},
        {"wrong value type", gadgetScene({{"speed", "fast"}}),
         "scene.json: object \"Rig/G\": Gadget.speed: expected a number, found string"},
        {"wrong vector shape", gadgetScene({{"offset", {1, 2}}}),
         "scene.json: object \"Rig/G\": Gadget.offset: expected an array of 3 numbers"},
        {"number beyond the float range", gadgetScene({{"speed", 1e300}}),
         "scene.json: object \"Rig/G\": Gadget.speed: expected a number within the float range, found "
         "1e+300"},
        {"vector beyond the float range", gadgetScene({{"offset", {0, 1e300, 0}}}),
         "scene.json: object \"Rig/G\": Gadget.offset: expected numbers within the float range, found "
         "[0,1e+300,0]"},
        {"integer out of range", gadgetScene({{"count", 4294967296}}),
         "scene.json: object \"Rig/G\": Gadget.count: expected a 32-bit integer, found 4294967296"},
        {"unresolved reference", gadgetScene({{"target", "Rig/Nobody"}}),
         "scene.json: object \"Rig/G\": Gadget.target: no object at \"Rig/Nobody\""},
        {"component reference to an object without it", gadgetScene({{"label", "W0"}}),
         "scene.json: object \"Rig/G\": Gadget.label: object \"W0\" has no Label component"},
        {"array shorter than its operations use", gadgetScene({{"waypoints", {"W0", "W1"}}}),
         "scene.json: object \"Rig/G\": Gadget.waypoints: has 2 elements, but Gadget uses positions up to 2 "
         "(expected at least 3)"},
        {"empty element at a used position", gadgetScene({{"waypoints", {"W0", nullptr, "W2"}}}),
         "scene.json: object \"Rig/G\": Gadget.waypoints: element 1 is empty, but Gadget uses positions up "
         "to 2"},
        {"refused array element counts once", gadgetScene({{"waypoints", {"W0", "W9", "W2"}}}),
         "scene.json: object \"Rig/G\": Gadget.waypoints: element 1: no object at \"W9\""},
        {"empty required reference", gadgetScene({{"anchor", nullptr}}),
         "scene.json: object \"Rig/G\": Gadget.anchor: is empty, but Gadget needs it"},
        {"enabled that is not a boolean", gadgetScene({{"enabled", 1}}),
         "scene.json: object \"Rig/G\": Gadget.enabled: expected true or false"},
        {"unknown object key",
         {{"objects", {{{"name", "A"}, {"colour", "red"}}}}},
         "scene.json: object \"A\": unknown key \"colour\" (expected name, tag, layer, active, position, "
         "rotation, "
         "scale, components, children or prefab)"},
        {"position beyond float range",
         {{"objects", {{{"name", "A"}, {"position", {0, 1e300, 0}}}}}},
         "scene.json: object \"A\": \"position\": 1e+300 is out of range"},
        {"name holding a slash",
         {{"objects", {{{"name", "A/B"}}}}},
         "scene.json: object \"A/B\": \"name\": \"A/B\" holds a \"/\", which separates names in paths"},
        {"object without a name",
         {{"objects", {{{"name", "A"}}, {{"tag", "x"}}}}},
         "scene.json: objects[1]: an object needs a \"name\" text"},
        {"number where an object is expected",
         {{"objects", {{{"name", "A"}, {"children", {{{"name", "B"}}, 5}}}}}},
         "scene.json: object \"A\": children[1]: expected an object description, found number"},
        {"components that are not an array",
         {{"objects", {{{"name", "A"}, {"components", {{"type", "Label"}}}}}}},
         "scene.json: object \"A\": \"components\": expected an array"},
        {"scene without an objects array",
         {{"objects", {{"name", "A"}}}},
         "scene.json: expected an object with an \"objects\" array"},
        {"hierarchy nested without end", nested(200),
         "scene.json: object \"" +
             [] {
                 // One Level plus 127 more makes a path of 128 names. The object at that depth is
                 // still accepted; its child would be the 129th level, so the message names the
                 // parent and children[0].
                 std::string path = "Level";
                 for (int i = 1; i < 128; ++i)
                     path += "/Level";
                 return path;
             }() +
             "\": children[0]: objects nest more than 128 deep"},
        {"prefab missing",
         {{"objects", {{{"prefab", "Ghost"}, {"name", "G1"}}}}},
         "scene.json: object \"G1\": prefab \"Ghost\": " + prefabFile("Ghost") + ": cannot be read"},
        {"prefab that is not a name",
         {{"objects", {{{"name", "A"}}, {{"prefab", 3}}}}},
         "scene.json: objects[1]: \"prefab\": expected a prefab name, found number"},
        {"prefab name with folders",
         {{"objects", {{{"prefab", "../scenes/Secret"}, {"name", "P"}}}}},
         "scene.json: object \"P\": prefab \"../scenes/Secret\": expected a prefab name without folders"},
        {"prefab nesting itself",
         {{"objects", {{{"prefab", "Loop"}, {"name", "L"}}}}},
         loop + ": object \"L/Loop\": prefab \"Loop\" contains itself (Loop -> Loop)"},
        {"fault in a prefab file names the instance's path",
         {{"objects", {{{"name", "Rig"}, {"children", {{{"prefab", "Odd"}, {"name", "Thing"}}}}}}}},
         prefabFile("Odd") +
             ": object \"Rig/Thing/Part\": unknown key \"size\" (expected name, tag, layer, active, "
             "position, rotation, scale, components, children or prefab)"},
        {"unknown key on a prefab instance",
         {{"objects", {{{"prefab", "Lamp"}, {"name", "L"}, {"children", nlohmann::json::array()}}}}},
         "scene.json: object \"L\": unknown key \"children\" for a prefab instance (expected prefab, name, "
         "tag, "
         "layer, active, position, rotation, scale or overrides)"},
        {"override of a missing object",
         {{"objects", {{{"prefab", "Lamp"}, {"name", "L"}, {"overrides", {{"Wick", {{"active", false}}}}}}}}},
         "scene.json: object \"L\": override of \"Wick\": no object at \"Wick\" inside the prefab"},
        {"override of a missing component",
         {{"objects",
           {{{"prefab", "Lamp"},
             {"name", "L"},
             {"overrides", {{"Bulb", {{"components", {{"Button", nlohmann::json::object()}}}}}}}}}}},
         "scene.json: object \"L/Bulb\": override of Button: the object has no Button component"},
        {"override naming an unknown field",
         {{"objects",
           {{{"prefab", "Lamp"},
             {"name", "L"},
             {"overrides", {{"Bulb", {{"components", {{"Label", {{"txt", "x"}}}}}}}}}}}}},
         "scene.json: object \"L/Bulb\": Label.txt: unknown field (did you mean \"text\"?)"},
        {"fault inside a prefab names the instance path",
         {{"objects",
           {{{"prefab", "Lamp"},
             {"name", "L"},
             {"overrides", {{"Switch", {{"components", {{"Gadget", {{"anchor", nullptr}}}}}}}}}}}}},
         "scene.json: object \"L/Switch\": Gadget.anchor: is empty, but Gadget needs it"},
    };
    // Refused loads leave the world as it was, so one world serves every row.
    TestWorld tw(settings(content.path()));
    // Registered before the first row, since a scene naming an unregistered type would give the
    // unknown type fault instead of its own.
    tw.world.components().add<Gadget>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> faults = build(tw, c.scene);
        // The count is checked first because faults[0] is read below. A row with the wrong number
        // is reported and skipped, so the remaining rows still run.
        if (faults.size() != 1) {
            ADD_FAILURE() << "expected one line, got " << ::testing::PrintToString(faults);
            continue;
        }
        // Only the malformed JSON row compares just the start of its line; what follows there is
        // the JSON parser's own wording.
        if (c.prefix)
            EXPECT_THAT(faults[0], ::testing::StartsWith(c.line));
        else
            EXPECT_EQ(faults[0], c.line);
        EXPECT_FALSE(tw.world.loadSceneData(c.scene)) << "a scene with a fault is refused";
    }
}

TEST_F(SceneLoading, GoodSceneSetsEveryValueAndResolvesReferencesInTheirScopes) {
    TestWorld tw(settings(content.path()));
    tw.world.components().add<Gadget>();
    tw.load(goodScene());

    SceneObject& rig = tw.object("Rig");
    EXPECT_EQ(rig.tag(), "Player");
    EXPECT_EQ(rig.layer(), 3);
    EXPECT_EQ(rig.localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(rig.localScale(), glm::vec3(2, 2, 2));
    const glm::vec3 facing = rig.localRotation() * glm::vec3(0, 0, 1);
    EXPECT_NEAR(facing.x, 1.0f, 1e-5f) << "a yaw of 90 degrees turns +z to +x";
    EXPECT_NEAR(facing.z, 0.0f, 1e-5f);
    EXPECT_FALSE(tw.object("Rig/Arm").activeSelf());

    Gadget* gadget = rig.getComponent<Gadget>();
    ASSERT_NE(gadget, nullptr);
    EXPECT_FALSE(gadget->enabled());
    EXPECT_EQ(gadget->count, 7);
    EXPECT_EQ(gadget->speed, 2.5f);
    EXPECT_EQ(gadget->title, "on duty");
    EXPECT_EQ(gadget->offset, glm::vec3(1, -2, 0.5f));
    // Handles are compared by the address of the object they reach, so an object of the same name
    // elsewhere in the tree would not pass.
    EXPECT_EQ(gadget->target.get(), &tw.object("Rig/Arm"));
    EXPECT_EQ(gadget->label.get(), tw.object("Sign").getComponent<Label>());
    ASSERT_EQ(gadget->waypoints.size(), 3u);
    EXPECT_EQ(gadget->waypoints[0].get(), &tw.object("Bulb"));
    EXPECT_EQ(gadget->waypoints[1].get(), &rig);
    EXPECT_EQ(gadget->waypoints[2].get(), &tw.object("Rig/Arm"));
    EXPECT_EQ(gadget->anchor.get(), &tw.object("Rig/Arm"));

    // The binding reached the operation of the right component.
    ASSERT_TRUE(tw.object("Sign").getComponent<Button>()->press());
    // The scene sets this Gadget to disabled, and the button's call reaches it all the same: the
    // count goes from 7 to 0.
    EXPECT_EQ(gadget->count, 0);

    // Two instances of one prefab: its own references resolve from each instance's root, the
    // scene's overrides from the scene root, and only the overridden values change.
    for (const std::string lamp : {"LampA", "LampB"}) {
        SCOPED_TRACE(lamp);
        SceneObject& root = tw.object(lamp);
        Gadget* inside = tw.object(lamp + "/Switch").getComponent<Gadget>();
        ASSERT_NE(inside, nullptr);
        // The path "Bulb" in the prefab means the Bulb under this instance. For LampB it must not
        // lead to LampA's, though both come from one file.
        EXPECT_EQ(inside->label.get(), tw.object(lamp + "/Bulb").getComponent<Label>());
        EXPECT_EQ(inside->anchor.get(), &root);
        ASSERT_EQ(inside->waypoints.size(), 3u);
        EXPECT_EQ(inside->waypoints[0].get(), &root);
        EXPECT_EQ(inside->waypoints[1].get(), &tw.object(lamp + "/Bulb")) << "not the scene's root \"Bulb\"";
        EXPECT_EQ(inside->waypoints[2].get(), &tw.object(lamp + "/Switch"));
    }
    SceneObject& lampA = tw.object("LampA");
    EXPECT_EQ(lampA.tag(), "Street");
    EXPECT_EQ(lampA.localPosition(), glm::vec3(0, 5, 0));
    EXPECT_FALSE(tw.object("LampA/Bulb").activeSelf());
    EXPECT_EQ(tw.object("LampA/Bulb").getComponent<Label>()->text, "on");
    Gadget* switchA = tw.object("LampA/Switch").getComponent<Gadget>();
    EXPECT_EQ(switchA->count, 9);
    // The override is written in the scene, so "Sign" is looked up from the scene root. Inside the
    // prefab there is no object of that name.
    EXPECT_EQ(switchA->target.get(), &tw.object("Sign"));
    EXPECT_EQ(tw.object("LampB").tag(), "Light");
    EXPECT_TRUE(tw.object("LampB/Bulb").activeSelf());
    EXPECT_EQ(tw.object("LampB/Bulb").getComponent<Label>()->text, "off");
    // LampB is built after LampA from the same prefab, so these values would be wrong if applying
    // LampA's overrides had altered the shared data.
    Gadget* switchB = tw.object("LampB/Switch").getComponent<Gadget>();
    EXPECT_EQ(switchB->count, 1);
    EXPECT_EQ(switchB->target.get(), &tw.object("LampB/Bulb"));
    EXPECT_EQ(tw.errorLines(), 0) << tw.faults();
}

TEST_F(SceneLoading, NestedPrefabResolvesFromItsOwnRootUnderTheOuterInstance) {
    TestWorld tw(settings(content.path()));
    tw.world.components().add<Gadget>();
    tw.load({{"objects", {{{"prefab", "Outer"}, {"name", "Post"}}}}});
    // The names given to the instances replace the prefabs' own: Outer becomes Post, and the Lamp
    // in it becomes Inner.
    Gadget* inner = tw.object("Post/Inner/Switch").getComponent<Gadget>();
    ASSERT_NE(inner, nullptr);
    // The prefab's "." is the root of the nearest instance, Inner, and not Post, which is the root
    // of the prefab around it.
    EXPECT_EQ(inner->anchor.get(), &tw.object("Post/Inner"));
    EXPECT_EQ(inner->target.get(), &tw.object("Post/Inner/Bulb"));
}

TEST_F(SceneLoading, RefusedLoadKeepsThePreviousScene) {
    TestWorld tw(settings(content.path()));
    tw.world.components().add<Gadget>();
    tw.load(goodScene());
    // The handle is taken before the refused load, so it later shows whether this very object
    // survived, and not merely one with the same name.
    Handle<SceneObject> rig(&tw.object("Rig"));
    const std::size_t objects = tw.world.objectCount();

    // The second argument is the scene's name, which takes the place of a file name at the start
    // of the fault line and appears in the closing line.
    EXPECT_FALSE(tw.world.loadSceneData(gadgetScene({{"speed", "fast"}}), "Broken"));
    EXPECT_TRUE(tw.world.logHub().contains(
        "Broken: object \"Rig/G\": Gadget.speed: expected a number, found string"));
    EXPECT_TRUE(tw.world.logHub().contains("scene \"Broken\" not loaded: 1 fault(s)"));
    EXPECT_EQ(rig.get(), tw.find("Rig")) << "the previous objects live on";
    EXPECT_EQ(tw.world.objectCount(), objects);
    // A load that took over the new name before it had checked the data would leave "Broken" here.
    EXPECT_EQ(tw.world.activeScene().name, "Inline");
    EXPECT_TRUE(rig.get()->activeInHierarchy());
}

TEST_F(SceneLoading, RunSettingsReplaceSceneValuesEverywhereAndAreChecked) {
    {
        // The keys are a component type and a field, without an object, so a setting reaches the
        // components of that type wherever they are in the scene.
        TestWorld tw(settings(content.path(),
                              {{"Gadget.speed", 9.5}, {"Label.text", "patched"}, {"Gadget.target", "Sign"}}));
        tw.world.components().add<Gadget>();
        tw.load(goodScene());
        EXPECT_EQ(tw.object("Rig").getComponent<Gadget>()->speed, 9.5f);
        EXPECT_EQ(tw.object("LampB/Switch").getComponent<Gadget>()->speed, 9.5f)
            << "inside prefab instances too";
        EXPECT_EQ(tw.object("Sign").getComponent<Label>()->text, "patched");
        // The value is "off" in the prefab and "on" in the scene's override. The run setting is
        // the last of the three to be applied.
        EXPECT_EQ(tw.object("LampA/Bulb").getComponent<Label>()->text, "patched")
            << "over the instance's override";
        // The prefab's own value is "Bulb", found inside the instance. "Sign" exists only at the
        // scene root, so looking it up from the instance would find nothing.
        EXPECT_EQ(tw.object("LampB/Switch").getComponent<Gadget>()->target.get(), &tw.object("Sign"))
            << "a set reference resolves from the scene root";
        EXPECT_EQ(tw.object("Rig").getComponent<Gadget>()->count, 7)
            << "other fields keep the scene's values";
    }
    {
        TestWorld tw(settings(content.path(), {{"Gadget.speed", "fast"}}));
        tw.world.components().add<Gadget>();
        // An empty change leaves the scene sound, so the wrong value comes from the setting alone.
        // The line therefore begins with the --set option in place of the file, and the scene's
        // single Gadget gives a single line.
        const std::vector<std::string> faults = build(tw, gadgetScene(nlohmann::json::object()));
        EXPECT_THAT(
            faults,
            ::testing::ElementsAre(
                "--set Gadget.speed: object \"Rig/G\": Gadget.speed: expected a number, found string"));
    }
}

TEST_F(SceneLoading, OddShapesAnywhereInTheDataGiveLinesNamingTheirFile) {
    // Replaces each value of the good scene in turn by shapes the format never has there. The
    // sanitizer builds run this for crashes; here every line must still say which file it is about.
    const nlohmann::json good = goodScene();
    std::set<std::string> places;
    // flatten gives a pointer to each leaf, and climbing from there adds the containers above it.
    // "/objects/1/position/0" also yields "/objects/1/position", "/objects/1" and "/objects". The
    // set drops the repeats, and the loop stops before the empty pointer, so the document as a
    // whole is never replaced.
    const nlohmann::json leaves = good.flatten();
    for (const auto& [leaf, value] : leaves.items())
        for (nlohmann::json::json_pointer at(leaf); !at.empty(); at = at.parent_pointer())
            places.insert(at.to_string());
    // Ends as 2000 arrays, one inside the other, around a single 0.
    nlohmann::json deep = 0;
    for (int i = 0; i < 2000; ++i)
        deep = nlohmann::json::array({deep});
    const std::vector<nlohmann::json> shapes = {
        nullptr, -1, 3.5, "x", nlohmann::json::array(), nlohmann::json::object(), {{"prefab", "Lamp"}}, deep};
    TestWorld tw(settings(content.path()));
    tw.world.components().add<Gadget>();
    int faulty = 0, mutations = 0;
    for (const std::string& place : places) {
        for (const nlohmann::json& shape : shapes) {
            // A new copy for each shape, so that one change is in place at a time and a line can
            // be traced to it.
            nlohmann::json changed = good;
            changed[nlohmann::json::json_pointer(place)] = shape;
            const std::vector<std::string> faults = build(tw, changed);
            ++mutations;
            // Adds 1 when there was at least one line, however many the change caused.
            faulty += !faults.empty();
            // Lamp is the one prefab the good scene uses, so a line is either about the scene or
            // about that file.
            for (const std::string& line : faults)
                EXPECT_TRUE(line.starts_with("scene.json: ") || line.starts_with(prefabFile("Lamp") + ": "))
                    << place << " = " << shape.dump().substr(0, 40) << ": " << line;
        }
    }
    // Not every change is a fault: "x" is a fine title, 3.5 a fine speed and -1 a fine count, so
    // the test asks for more than half.
    EXPECT_GT(faulty, mutations / 2) << "most of these shapes are faults";

    // A value nested far deeper than any recursion could follow is refused by its type alone.
    std::string text = "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Label\", \"text\": ";
    // The brackets balance, so the text is valid JSON and the refusal has to come from the Label's
    // field, not from the parser.
    text += std::string(100000, '[') + std::string(100000, ']') + "}]}]}";
    const std::vector<std::string> faults = build(tw, nlohmann::json::parse(text));
    EXPECT_THAT(faults,
                ::testing::ElementsAre("scene.json: object \"A\": Label.text: expected a text, found array"));
}

TEST_F(SceneLoading, CheckReportsEveryFaultOfAContentFolderAndNotesUnlistedScenes) {
    TempDir dir;
    const std::filesystem::path root = dir.path();
    // Of the three listed scenes one is sound, one has an unknown field and one is not JSON. Stray
    // lies in the folder without being listed, and of the two prefabs Cracked has a number for a
    // text.
    writeFile(root / "scenes.json", R"({"scenes": [
  {"index": 0, "name": "Good", "file": "scenes/Good.json"},
  {"index": 1, "name": "Bad", "file": "scenes/Bad.json", "aliases": ["Worse"]},
  {"index": 2, "name": "Broken", "file": "scenes/Broken.json"}
]})");
    writeFile(
        root / "scenes" / "Good.json",
        R"({"objects": [{"name": "Title", "components": [{"type": "Canvas"}, {"type": "Label", "text": "hi"},
            {"type": "Layout"}]}, {"prefab": "Lamp", "name": "L"}]})");
    writeFile(root / "scenes" / "Bad.json",
              R"({"objects": [{"name": "Title", "components": [{"type": "Label", "txt": "hi"}]}]})");
    writeFile(root / "scenes" / "Broken.json", "{\"objects\": [\n  {\"name\": \"A\",}\n]}\n");
    writeFile(root / "scenes" / "extra" / "Stray.json", R"({"objects": []})");
    writeFile(root / "prefabs" / "Lamp.json",
              R"({"name": "Lamp", "components": [{"type": "Renderer", "materials": ["Glass"]}]})");
    writeFile(root / "prefabs" / "Cracked.json",
              R"({"name": "Cracked", "components": [{"type": "Label", "text": 5}]})");

    std::ostringstream out;
    // The result is the number of faults: Bad, Broken and Cracked. The note about Stray is printed
    // but not counted.
    EXPECT_EQ(checkContent(root, out), 3);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const std::string at = root.string();
    // Stops the test here if the number is wrong, since the lines are read by index below. They
    // come as scenes in list order, then prefabs, then notes, then the total.
    ASSERT_EQ(lines.size(), 5u) << out.str();
    // The position is that of the value, not of its key: in Bad.json the key "txt" starts at
    // column 65 and "hi" at column 72.
    EXPECT_EQ(
        lines[0],
        at + "/scenes/Bad.json:1:72: object \"Title\": Label.txt: unknown field (did you mean \"text\"?)");
    EXPECT_THAT(lines[1], ::testing::StartsWith("scene \"Broken\": " + at +
                                                "/scenes/Broken.json:2:16: malformed JSON: "));
    EXPECT_EQ(
        lines[2],
        at + "/prefabs/Cracked.json:1:62: object \"Cracked\": Label.text: expected a text, found number");
    EXPECT_EQ(lines[3],
              "note: " + at + "/scenes/extra/Stray.json: not in the scene list, so no load can reach it");
    EXPECT_EQ(lines[4], "3 scenes, 2 prefabs checked: 3 faults");

    // An unreadable list is one fault, and the prefabs are still checked.
    std::filesystem::remove(root / "scenes.json");
    std::ostringstream noList;
    // One fault is the missing list and the other is Cracked. Without the list no scene is
    // checked, so Bad and Broken are no longer counted.
    EXPECT_EQ(checkContent(root, noList), 2);
    EXPECT_THAT(noList.str(), ::testing::HasSubstr(at + "/scenes.json: cannot be read\n"));
    EXPECT_THAT(noList.str(), ::testing::EndsWith("0 scenes, 2 prefabs checked: 2 faults\n"));

    // The command sets the exit code from the faults.
    auto exitCodeFor = [](const std::string& arguments) {
        // A new App for each call, with -1 as the start value, so that a command that never ran
        // cannot pass for either result.
        CLI::App app;
        int exitCode = -1;
        addCheckCommand(app, exitCode);
        // The false says that the text does not begin with a program name. The text is split at
        // spaces, so the folder's path must hold none.
        app.parse(arguments, false);
        return exitCode;
    };
    // The folder still lacks its list and has two faults, yet the code is 1: it says that there
    // are faults, not how many.
    EXPECT_EQ(exitCodeFor("check " + at), 1);
    EXPECT_EQ(exitCodeFor("check"), 0) << "the shipped content by default";
}

// Runs the check over the content folder the program uses by default, so a fault in a real scene
// or prefab fails the tests, with the printed lines as the message.
TEST(ShippedContent, ChecksWithoutFaults) {
    std::ostringstream out;
    EXPECT_EQ(checkContent(defaultContentDir(), out), 0) << out.str();
    EXPECT_THAT(out.str(), ::testing::HasSubstr("checked: 0 faults"));
}

} // namespace
} // namespace patrol::test
