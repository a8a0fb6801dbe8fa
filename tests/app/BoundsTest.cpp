#include "app/CheckCommand.h"
#include "app/RunCommand.h"
#include "engine/InputState.h"
#include "kits/firstperson/Walker.h"
#include "platform/components/CapsuleCollider.h"
#include "platform/components/MeshCollider.h"
#include "platform/services/Physics.h"
#include "scenario/ScenarioFixture.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <sys/wait.h>

namespace patrol::test {
namespace {

using ::testing::HasSubstr;

// A file that cannot be opened gives an empty text and no error, so a missing output shows up as a
// failed comparison.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The parent folders are made first because a fresh content folder has no prefabs or scenes folder
// yet. The stream is a temporary, closed at the end of its statement, so the text is on file
// before anyone reads it.
void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// The real command on a fresh store: "exit N: " and what it said on both outputs (with `quiet`, the
// summary and the script's lines, without the timeline).
std::string patrol(const std::string& arguments, const std::filesystem::path& content = scenarioContent(),
                   bool quiet = true) {
    TempDir folder;
    const std::filesystem::path out = folder.path() / "out.txt";
    const std::string command = PATROL_BINARY_DIR "/patrol " + arguments + (quiet ? " --quiet" : "") +
                                " --content " + content.string() + " --data-dir " +
                                (folder.path() / "data").string() + " >" + out.string() + " 2>&1";
    const int status = std::system(command.c_str());
    return "exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ": " + readFile(out);
}

std::string script(const std::string& text) {
    // Static because the file is read after this function has returned, when patrol() runs the
    // command. The counter gives every script a name of its own: script1, script2 and so on.
    static TempDir folder;
    static int count = 0;
    const std::filesystem::path file = folder.path() / ("script" + std::to_string(++count) + ".scenario");
    writeFile(file, text);
    return "run --script " + file.string();
}

// The fault lines of a scene built from a content folder of prefabs.
std::vector<std::string> sceneFaults(const std::map<std::string, std::string>& prefabs,
                                     const nlohmann::json& scene) {
    // The folder has to outlive the build, which reads the prefabs from it. Only the fault lines
    // are handed back, as a vector of their own.
    TempDir content;
    for (const auto& [name, text] : prefabs)
        writeFile(content.path() / "prefabs" / (name + ".json"), text);
    WorldSettings settings;
    settings.contentDir = content.path();
    TestWorld tw(settings);
    return tw.world.buildDetached(scene, "scene.json").result().faults;
}

std::string joined(const std::vector<std::string>& lines) {
    // Begins with the count, so two faults a and b give "2 lines", then a and b on lines of their
    // own, and no faults give "0 lines".
    std::string all = std::to_string(lines.size()) + " lines";
    for (const std::string& line : lines)
        all += "\n" + line;
    return all;
}

// Prefab Pn holds ten instances of Pn+1, down to P9: a scene of one P0 would be ten billion objects.
std::string prefabBomb() {
    std::map<std::string, std::string> prefabs;
    // Ten small files are enough, since each level multiplies the objects by ten. The row can
    // finish only if the build stops at its limit instead of counting the whole tree.
    for (int level = 0; level < 9; ++level) {
        nlohmann::json children = nlohmann::json::array();
        for (int i = 0; i < 10; ++i)
            children.push_back(
                {{"prefab", "P" + std::to_string(level + 1)}, {"name", "C" + std::to_string(i)}});
        prefabs["P" + std::to_string(level)] = nlohmann::json{{"name", "P"}, {"children", children}}.dump();
    }
    prefabs["P9"] = R"({"name": "Leaf"})";
    return joined(sceneFaults(prefabs, {{"objects", {{{"prefab", "P0"}}}}}));
}

// A content folder of its own under one scratch folder: the scene list, one scene "Boot" of `scene`'s
// objects and the prefabs.
std::filesystem::path contentFolder(const std::string& name, const std::string& scene,
                                    const std::map<std::string, std::string>& prefabs) {
    static TempDir folders;
    const std::filesystem::path content = folders.path() / name;
    writeFile(content / "scenes.json",
              R"({"scenes": [{"index": 0, "name": "Boot", "file": "scenes/Boot.json", "aliases": []}]})");
    writeFile(content / "scenes/Boot.json", scene);
    for (const auto& [prefab, text] : prefabs)
        writeFile(content / "prefabs" / (prefab + ".json"), text);
    return content;
}

// Seventeen small prefabs: each of the first fifteen holds three instances of the next, the
// sixteenth a thousand of the seventeenth, one level past the nesting limit. The scene's one instance
// of the first would try a billion instances that fail without building an object.
std::filesystem::path seventeenNestedPrefabs() {
    std::map<std::string, std::string> prefabs;
    for (int level = 1; level <= 16; ++level) {
        const nlohmann::json inner = {{"prefab", "P" + std::to_string(level + 1)}};
        nlohmann::json children = nlohmann::json::array();
        for (int i = 0; i < (level < 16 ? 3 : 1000); ++i)
            children.push_back(inner);
        prefabs["P" + std::to_string(level)] = nlohmann::json{{"name", "P"}, {"children", children}}.dump();
    }
    prefabs["P17"] = R"({"name": "Leaf"})";
    return contentFolder("nested", R"({"objects": [{"prefab": "P1"}]})", prefabs);
}

// A prefab of 20 KB whose label's text is arrays nested 10,000 deep.
std::filesystem::path deeplyNestedPrefab() {
    const std::string deep = std::string(10000, '[') + std::string(10000, ']');
    return contentFolder(
        "deep", R"({"objects": [{"prefab": "Deep"}]})",
        {{"Deep", R"({"name": "Deep", "components": [{"type": "Label", "text": )" + deep + "}]}"}});
}

// What `patrol check` says of a content folder.
std::string checked(const std::filesystem::path& content) {
    std::ostringstream out;
    const int faults = checkContent(content, out);
    return std::to_string(faults) + " faults: " + out.str();
}

// A content folder whose scene "Boot" holds one object "Thing" with `component`.
std::filesystem::path oneComponent(const std::string& name, const nlohmann::json& component) {
    return contentFolder(
        name, nlohmann::json{{"objects", {{{"name", "Thing"}, {"components", {component}}}}}}.dump(), {});
}

// A spawner that never stops making NPCs, one a frame, with no limit on those up at once.
std::filesystem::path unboundedSpawner() {
    return contentFolder("spawner",
                         nlohmann::json{{"objects",
                                         {{{"name", "Point"}},
                                          {{"name", "Flood"},
                                           {"components",
                                            {{{"type", "NpcSpawner"},
                                              {"npcPrefab", "Npc"},
                                              {"spawnPoints", {"Point"}},
                                              {"npcCount", 2147483647},
                                              {"spawnInterval", 0}}}}}}}}
                             .dump(),
                         {{"Npc", R"({"name": "Npc", "components": [{"type": "AI"}]})"}});
}

// A spawner of NPCs each carrying a spawner of that same NPC, with no limit of the NPCs up at once.
std::filesystem::path selfSpawningNpc() {
    const nlohmann::json spawner = {{"type", "NpcSpawner"}, {"npcPrefab", "Npc"}, {"spawnPoints", {"Point"}},
                                    {"npcCount", 10000}, {"spawnInterval", 0}};
    return contentFolder(
        "breeder", nlohmann::json{{"objects", {{{"name", "Point"}}, {{"name", "Flood"}, {"components", {spawner}}}}}}.dump(),
        {{"Npc", nlohmann::json{{"name", "Npc"},
                                {"components", {{{"type", "AI"}}, spawner}},
                                {"children", {{{"name", "Point"}}}}}
                     .dump()}});
}

// A spawner of bosses, each bringing 10,000 lieutenants that each bring 10,000 NPCs: the 10,000 a
// spawner may make, multiplied.
std::filesystem::path spawnersInSpawnedNpcs() {
    const auto spawnerOf = [](const std::string& prefab) {
        return nlohmann::json{{"type", "NpcSpawner"}, {"npcPrefab", prefab}, {"spawnPoints", {"Point"}},
                              {"npcCount", 10000}, {"spawnInterval", 0}};
    };
    const auto npcSpawning = [&](const std::string& name, const std::string& prefab) {
        return nlohmann::json{{"name", name},
                              {"components", {{{"type", "AI"}}, spawnerOf(prefab)}},
                              {"children", {{{"name", "Point"}}}}}
            .dump();
    };
    return contentFolder(
        "fan", nlohmann::json{{"objects", {{{"name", "Point"}}, {{"name", "Flood"}, {"components", {spawnerOf("Boss")}}}}}}.dump(),
        {{"Boss", npcSpawning("Boss", "Lieutenant")},
         {"Lieutenant", npcSpawning("Lieutenant", "Npc")},
         {"Npc", R"({"name": "Npc", "components": [{"type": "AI"}]})"}});
}

// A scene of `instances` copies of prefab "Many" made of `prefab`, built.
std::string manyInstancesOf(const std::string& prefab, int instances) {
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < instances; ++i)
        objects.push_back({{"prefab", "Many"}, {"name", "M" + std::to_string(i)}});
    return joined(sceneFaults({{"Many", prefab}}, {{"objects", objects}}));
}

// One prefab with three hundred keys that objects do not have: a line for each of the first 200.
std::string threeHundredUnknownKeys() {
    nlohmann::json prefab = {{"name", "Odd"}};
    for (int i = 0; i < 300; ++i)
        prefab["k" + std::to_string(i)] = i;
    return manyInstancesOf(prefab.dump(), 1);
}

// A prefab of a megabyte that does not parse, instanced a thousand times: read once, one short line.
std::string brokenPrefabUsedOften() {
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < 1000; ++i)
        objects.push_back({{"prefab", "Bad"}, {"name", "B" + std::to_string(i)}});
    // The run of 1048576 letters is not a JSON value, so parsing fails. A fault that quoted the
    // text, or one fault per instance, would change the summary below.
    const std::vector<std::string> faults =
        sceneFaults({{"Bad", "{\"name\": " + std::string(1 << 20, 'x') + "}"}}, {{"objects", objects}});
    std::size_t longest = 0;
    for (const std::string& line : faults)
        longest = std::max(longest, line.size());
    // The 400 leaves room for a path and a reason but not for the file's text. The first fault is
    // cut to 160 characters to keep a failed test readable.
    return std::to_string(faults.size()) + " line(s), " +
           (longest < 400 ? "all short" : "one of " + std::to_string(longest) + " bytes") +
           (faults.empty() ? "" : ": " + faults[0].substr(0, 160));
}

// What `patrol check` says of a scene with a capsule 20 km tall; the loader says the same on a load.
std::string tallCapsuleChecked() {
    TempDir content;
    writeFile(content.path() / "scenes.json",
              R"({"scenes": [{"index": 0, "name": "Tall", "file": "scenes/Tall.json"}]})");
    // All on one line, so the fault's 1:85 is the column where 20000 begins. Any edit before that
    // number moves the column the table expects.
    writeFile(
        content.path() / "scenes/Tall.json",
        R"({"objects": [{"name": "Tower", "components": [{"type": "CapsuleCollider", "height": 20000}]}]})");
    std::ostringstream out;
    checkContent(content.path(), out);
    return out.str();
}

// A standing capsule made 1e30 m tall by code, past the loader: the walker's sweep stays a few sphere
// casts and the frame ends. (Spheres were counted by a float-to-int conversion, undefined that far out.)
std::string walkerOnAHugeCapsule() {
    TestWorld tw;
    tw.load({{"objects",
              {{{"name", "Officer"},
                {"components",
                 {{{"type", "Rigidbody"}},
                  {{"type", "CapsuleCollider"}, {"radius", 0.01}, {"height", 1.8}},
                  {{"type", "PlayerControls"}},
                  {{"type", "Walker"}}}}}}}});
    SceneObject& officer = tw.object("Officer");
    officer.getComponent<Walker>()->standing.capsuleHeight = 1e30f;
    tw.headless.input().setAxis("Vertical", 1.0f);
    tw.world.stepFrames(3);
    const glm::vec3 at = officer.position();
    return std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z) ? "a finite position" : "lost";
}

// A triangle with corners ten million kilometres out, made by code past the loader: Bullet finds the
// hit but no normal for it (a vertex at -8e31 m is further still, and no longer hit at all).
std::string rayOntoAnOverflowingTriangle() {
    TestWorld tw;
    // Loaded with a small valid triangle and inactive, so the corners can be replaced before the
    // object is switched on.
    tw.load({{"objects",
              {{{"name", "Shard"},
                {"active", false},
                {"components",
                 {{{"type", "MeshCollider"},
                   {"vertices", {{-1, 0, -1}, {1, 0, 1}, {0, 0, 1}}},
                   {"triangles", {0, 1, 2}}}}}}}}});
    SceneObject& shard = tw.object("Shard");
    MeshCollider& mesh = *shard.getComponent<MeshCollider>();
    mesh.vertices = {{-1e10f, 0, -1e10f}, {1e10f, 0, -1e10f}, {0, 0, 1e10f}};
    // The same triangle in both windings, so one of the two faces the ray whichever side counts as
    // the front.
    mesh.triangles = {0, 1, 2, 0, 2, 1};
    shard.setActive(true);
    tw.world.step();
    // From a height of 5 the ray meets the plane at distance 5, half its length. The table expects
    // a normal of 0 1 0, straight back along the ray.
    const std::vector<RaycastHit> hits = tw.world.physics().raycastAll({0, 5, 0}, {0, -1, 0}, 10, allLayers);
    if (hits.empty()) return "no hit";
    const glm::vec3 n = hits[0].normal + 0.0f; // without the sign of a zero
    return "normal " + std::to_string(n.x) + " " + std::to_string(n.y) + " " + std::to_string(n.z);
}

struct Bound {
    const char* input;
    // A function and not a finished string, so the work happens inside the loop, where a failure
    // carries the row's name.
    std::function<std::string()> outcome;
    std::string says;
};

TEST(Bounds, EveryInputOutsideItsRangeIsRefusedOrHeldWithAClearWord) {
    const Bound bounds[] = {
        {"--seed below 0", [] { return patrol("run --seed -1"); },
         "exit 2: run: --seed -1 is not a seed (expected a whole number from 0 to 18446744073709551615)"},
        {"--seed past 2^64 - 1", [] { return patrol("run --seed 18446744073709551616"); },
         "exit 2: run: --seed 18446744073709551616 is not a seed"},
        {"--seed at 2^64 - 1", [] { return patrol("run --seed 18446744073709551615 --seconds 0"); },
         "exit 0: "},
        {"--fps under 1", [] { return patrol("run --fps 0.5"); },
         "exit 2: run: --fps 0.5 is not a frame rate (expected a number from 1 to 100000)"},
        {"--fps over 100000", [] { return patrol("run --fps 100001"); },
         "exit 2: run: --fps 100001 is not a frame rate"},
        {"--seconds past a day", [] { return patrol("run --seconds 86401"); },
         "exit 2: run: --seconds 86401 is not a length of time (expected 0 to 86400)"},
        {"a trace file that cannot be written", [] { return patrol("run --seconds 0.1 --trace /dev/full"); },
         "exit 2: run: the trace file \"/dev/full\" could not be written to the end"},
        {"a wait past a day", [] { return patrol(script("wait 86401s")); },
         "wait: expected how long of at most a day of game time (86400s), found \"86401s\""},
        {"a wait of more frames than a day has", [] { return patrol(script("wait 8640000001 frames")); },
         "at most a day of game time (8640000000 frames), found \"8640000001\""},
        {"an until past a day", [] { return patrol(script("until scene Garage within 100000s")); },
         "of at most a day of game time (86400s), found \"100000s\""},
        {"coins past the top of the balance",
         [] {
             return patrol(script("pref set-int TotalCash 2147483600\nwait 1 frame\n"
                                  "call GameManager Gamemanager.Complete\nexpect pref TotalCash 2147483647") +
                               " --scene CourseMode",
                           PATROL_SOURCE_DIR "/content");
         },
         "exit 0: "},
        {"a scene whose prefabs would build ten billion objects", prefabBomb,
         "the scene and its prefabs describe more than 50000 objects, the most a scene may have"},
        {"seventeen nested prefabs, checked", [] { return checked(seventeenNestedPrefabs()); },
         "prefabs/P16.json:1:24: object \"P/P/P/P/P/P/P/P/P/P/P/P/P/P/P/P/P17\": prefab \"P17\" nests more "
         "than 16 deep\n"},
        {"seventeen nested prefabs, checked: what their instances describe",
         [] { return checked(seventeenNestedPrefabs()); },
         "the scene and its prefabs describe more than 50000 objects, the most a scene may have"},
        {"seventeen nested prefabs, run",
         [] { return patrol("run --seconds 1", seventeenNestedPrefabs(), false); },
         "scene \"Boot\" not loaded: 2 fault(s) in its data"},
        {"a prefab nested 10,000 deep, checked", [] { return checked(deeplyNestedPrefab()); },
         "prefabs/Deep.json:1:568: JSON nests more than 512 arrays and objects deep\n"},
        {"a prefab nested 10,000 deep, run",
         [] { return patrol("run --seconds 1", deeplyNestedPrefab(), false); },
         "prefabs/Deep.json:1:568: JSON nests more than 512 arrays and objects deep\n"},
        {"a prefab of a thousand components used two hundred times",
         [] {
             return manyInstancesOf(
                 nlohmann::json{{"name", "Crowd"},
                                {"components", std::vector<nlohmann::json>(1000, {{"type", "AudioSource"}})}}
                     .dump(),
                 200);
         },
         "the scene and its prefabs describe more than 100000 components, the most a scene may have"},
        {"a prefab of a text of a megabyte used twenty times",
         [] {
             return manyInstancesOf(
                 nlohmann::json{{"name", "Talk"},
                                {"components", {{{"type", "Label"}, {"text", std::string(1 << 20, 'x')}}}}}
                     .dump(),
                 20);
         },
         "prefab \"Many\": the scene's prefab instances read more than 16 MB of prefab files"},
        {"a prefab of three hundred unknown keys", threeHundredUnknownKeys, "201 lines\n"},
        {"a prefab of three hundred unknown keys: the rest counted", threeHundredUnknownKeys,
         "\n... and 100 more fault lines not listed"},
        {"a broken prefab of a megabyte used a thousand times", brokenPrefabUsedOften,
         "1 line(s), all short: "},
        {"an NPC's first waypoint at -2147483648",
         [] {
             return checked(oneComponent("npc", {{"type", "AI"}, {"firstWaypoint", -2147483648LL}}));
         },
         "object \"Thing\": AI.firstWaypoint: -2147483648 is outside the range 1 to 2147483647"},
        {"a spawner's first waypoint at -2147483648",
         [] {
             return checked(
                 oneComponent("first", {{"type", "NpcSpawner"}, {"firstWaypoint", -2147483648LL}}));
         },
         "NpcSpawner.firstWaypoint: -2147483648 is outside the range 1 to 2147483647"},
        {"an NPC running at -6 m/s",
         [] {
             return checked(oneComponent("run", {{"type", "AI"}, {"runSpeed", -6}}));
         },
         "AI.runSpeed: -6 is outside the range 0 to 100"},
        {"an on-foot camera looking 100 degrees up",
         [] {
             return checked(oneComponent("camera", {{"type", "CameraControl"}, {"verticalMax", 100}}));
         },
         "CameraControl.verticalMax: 100 is outside the range -90 to 90"},
        {"a spawner of unbounded NPCs, checked", [] { return checked(unboundedSpawner()); },
         "object \"Flood\": NpcSpawner.npcCount: 2147483647 is outside the range 0 to 10000"},
        {"a spawner of unbounded NPCs, run",
         [] { return patrol("run --seconds 1", unboundedSpawner(), false); },
         "NpcSpawner.npcCount: 2147483647 is outside the range 0 to 10000"},
        {"an NPC spawning itself, checked", [] { return checked(selfSpawningNpc()); },
         "prefabs/Npc.json:1:1: prefab \"Npc\" brings copies of itself into play without end (Npc spawns Npc by "
         "NpcSpawner.npcPrefab)"},
        {"an NPC spawning itself, run", [] { return patrol("run --seconds 1", selfSpawningNpc(), false); },
         "prefab \"Npc\" not instantiated: 1 fault(s) in its data (run `patrol check`); it is refused again"},
        {"spawners in spawned NPCs, checked", [] { return checked(spawnersInSpawnedNpcs()); },
         "prefabs/Boss.json:1:1: prefab \"Boss\" spawns up to 100020000 objects into play"},
        {"spawners in spawned NPCs, run", [] { return patrol("run --seconds 1", spawnersInSpawnedNpcs(), false); },
         "prefab \"Boss\" not instantiated"},
        {"a field checked against a text that is not UTF-8",
         [] { return patrol(script("expect field Canvas Label.text \"caf\xE9\"")); },
         ":1: byte 36 (0xE9) is not UTF-8 text"},
        {"a capsule 20 km tall", tallCapsuleChecked,
         "Tall.json:1:85: object \"Tower\": CapsuleCollider.height: 20000 is outside the range 0 to 1000\n"
         "1 scenes, 0 prefabs checked: 1 fault\n"},
        {"a walker on a capsule 1e30 m tall", walkerOnAHugeCapsule, "a finite position"},
        {"a ray onto a triangle without a normal", rayOntoAnOverflowingTriangle,
         "normal 0.000000 1.000000 0.000000"},
    };
    for (const Bound& bound : bounds) {
        SCOPED_TRACE(bound.input);
        EXPECT_THAT(bound.outcome(), HasSubstr(bound.says));
    }
}

} // namespace
} // namespace patrol::test
