/*
 * Writes a small course scene as JSON into a temporary content folder and loads it through the
 * normal scene list, so tests run the manager on real scene data. SetUp only writes the files;
 * load creates the world and start also runs the first frame. Paths in the manager's fields are
 * built from the same names as the objects, so renaming an object means changing the paths that
 * lead to it. The helpers at the top build the repeated pieces of the hierarchy.
 */
#pragma once

#include "coursemode/Gamemanager.h"
#include "frontend/LevelSelection.h"
#include "frontend/VehicleSelectionN.h"
#include "kits/vehicle/MobileControllerType.h"
#include "support/TestWorld.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace patrol::test {

// The base of the scene's objects. Callers add a tag or components to the returned JSON
// afterwards, before they put it into a parent, because inserting it stores a copy.
inline nlohmann::json named(const std::string& name, bool active = true,
                            nlohmann::json children = nlohmann::json::array()) {
    return {{"name", name}, {"active", active}, {"children", std::move(children)}};
}

// Hurdle variants V0..V5, all hidden; V0 is tagged as a hurdle.
inline nlohmann::json hurdleVariants() {
    nlohmann::json variants = nlohmann::json::array();
    for (int v = 0; v < 6; ++v)
        variants.push_back(named("V" + std::to_string(v), false));
    // Index 0 is V0. A single tagged variant lets tests hit a hurdle and an untagged prop in the
    // same holder.
    variants[0]["tag"] = "Hurdle";
    return named("Hurdles", true, std::move(variants));
}

// A road piece or start point: a first child of its own, then its hurdle variants.
inline nlohmann::json hurdleHolder(const std::string& name, bool active) {
    // The order of the children counts: Surface is at index 0 and Hurdles at index 1, so code that
    // goes by child index finds the variants second.
    return named(name, active, {named("Surface"), hurdleVariants()});
}

// A small course scene over a content folder of its own, beside the scenes its exits load:
//   levels 0, 1, 2 with LevelRange 3, 1, 2: level n has pieces Road0.. and a finish stretch
//     (the last LevelRoad entry, shown with its level), and a hidden Finish;
//   start points S0 (hurdle props: its six variants and a seventh, "Spare") and S1 (six);
//   four vehicles with indicator lights, bodies that hang still and course contacts that complete
//     and fail the course, and a chase camera set to 9 m / 4 m;
//   lock buttons Lock0..Lock2 shared by the levels.
class CourseTest : public ::testing::Test {
protected:
    // Number of road entries per level, with the finish stretch included: level 0 has Road0, Road1
    // and Stretch, while level 1 has nothing but Stretch.
    static constexpr int levelRanges[] = {3, 1, 2};

    void SetUp() override {
        write("scenes/CourseMode.json", courseScene());
        // The scenes that the exits lead to need to exist and load, but nothing looks inside them,
        // so one empty file serves both.
        write("scenes/Empty.json", {{"objects", nlohmann::json::array()}});
        write("scenes.json",
              {{"scenes",
                {{{"name", "CourseMode"}, {"file", "scenes/CourseMode.json"}},
                 {{"name", "LevelSelection"}, {"file", "scenes/Empty.json"}},
                 {{"name", "MainMenu"}, {"file", "scenes/Empty.json"}, {"aliases", {"MainManu"}}}}}});
    }
    // Loads the course with the hand-over fields given; it starts in the first frame.
    void load(int levelNo = 0, int vehicle = 0) {
        WorldSettings settings;
        settings.contentDir = content.path();
        // Replaces a world from an earlier call, so a test may load twice; references taken from
        // the old world are then no longer valid.
        tw = std::make_unique<TestWorld>(settings);
        // Both are static and outlive a world. They are written on each load, before the scene is
        // read, so a choice left by an earlier test can't leak into this one.
        LevelSelection::LevelNo = levelNo;
        VehicleSelectionN::_index = vehicle;
        ASSERT_TRUE(tw->world.readSceneList());
        // On failure the fault log is printed, which names the scene data that didn't load.
        ASSERT_TRUE(tw->world.loadSceneNow("CourseMode")) << tw->faults();
    }
    // Use load alone to change the scene before the manager's first frame, and this when the
    // course should already be under way.
    void start(int levelNo = 0, int vehicle = 0) {
        load(levelNo, vehicle);
        tw->world.step();
    }

    Gamemanager& manager() { return *tw->object("GameManager").getComponent<Gamemanager>(); }
    SceneObject& object(const std::string& path) { return tw->object(path); }
    // Takes the parents into account: an active piece inside a hidden level counts as not shown.
    bool shown(const std::string& path) { return tw->object(path).activeInHierarchy(); }
    // Keeps the order of the paths given, so the result can be compared with a plain list.
    std::vector<std::string> shownAmong(const std::vector<std::string>& paths) {
        std::vector<std::string> result;
        for (const std::string& path : paths)
            if (shown(path)) result.push_back(path);
        return result;
    }
    World& world() { return tw->world; }
    // Log lines that read exactly `text`.
    int linesReading(const std::string& text) const {
        int count = 0;
        // The comparison yields 0 or 1, which is added to the count; a line that merely contains
        // the text adds nothing.
        for (const auto& line : tw->world.logHub().captured())
            count += line.text == text;
        return count;
    }

    // Declared before the world and therefore destroyed after it, so the folder is still there as
    // long as the world might read from it.
    TempDir content;
    std::unique_ptr<TestWorld> tw;

private:
    void write(const std::string& file, const nlohmann::json& json) {
        // An output stream creates a file but no folders, so scenes/ has to be made first.
        std::filesystem::create_directories((content.path() / file).parent_path());
        std::ofstream(content.path() / file) << json.dump(2);
    }

    static nlohmann::json courseScene() {
        nlohmann::json objects = nlohmann::json::array();
        nlohmann::json vehicles = nlohmann::json::array(), right = nlohmann::json::array(),
                       left = nlohmann::json::array(), players = nlohmann::json::array();
        // The three lists filled here run in step: entry v of players, right and left belongs to
        // vehicle v, and the manager receives them in that order.
        for (int v = 0; v < 4; ++v) {
            const std::string name = "Vehicle" + std::to_string(v);
            // Vehicles start hidden, as do both indicator lights, so a vehicle that is shown was
            // switched on by the course.
            nlohmann::json vehicle = named(name, false, {named("Right", false), named("Left", false)});
            // Without gravity the body needs no ground under it. The two events name the manager
            // object and its method as text, and this is the link from a contact to Complete or
            // Fail.
            vehicle["components"] = {
                {{"type", "Rigidbody"}, {"useGravity", false}, {"drag", 0.05}},
                {{"type", "CourseContacts"},
                 {"onFinish", {{{"target", "GameManager"}, {"call", "Gamemanager.Complete"}}}},
                 {"onHurdle", {{{"target", "GameManager"}, {"call", "Gamemanager.Fail"}}}}}};
            vehicles.push_back(vehicle);
            players.push_back("Vehicles/" + name);
            right.push_back("Vehicles/" + name + "/Right");
            left.push_back("Vehicles/" + name + "/Left");
        }
        objects.push_back(named("Vehicles", true, vehicles));

        nlohmann::json levels = nlohmann::json::array(), levelPaths = nlohmann::json::array(),
                       roads = nlohmann::json::array(), finishes = nlohmann::json::array(),
                       locks = nlohmann::json::array();
        for (int n = 0; n < 3; ++n) {
            const std::string level = "Level" + std::to_string(n);
            nlohmann::json pieces = nlohmann::json::array(), road = nlohmann::json::array(),
                           lockRow = nlohmann::json::array();
            // One less than the range, because the stretch added below takes the last place: range
            // 3 gives k = 0 and 1, range 1 skips the loop.
            for (int k = 0; k < levelRanges[n] - 1; ++k) {
                pieces.push_back(hurdleHolder("Road" + std::to_string(k), false));
                road.push_back("Levels/" + level + "/Road" + std::to_string(k));
            }
            // Active by itself but inside a hidden level, so it appears together with the level
            // and needs no call of its own.
            pieces.push_back(hurdleHolder("Stretch", true));
            road.push_back("Levels/" + level + "/Stretch");
            nlohmann::json finish = named("Finish", false);
            // The tag, and not the name, marks the object as a finish; it is hidden until the
            // level has been driven to its end.
            finish["tag"] = "Finish";
            pieces.push_back(finish);
            // The row is as long as the level's range, always starting from Lock0: three buttons
            // for level 0, one for level 1, two for level 2. The same button thus stands in
            // several rows.
            for (int k = 0; k < levelRanges[n]; ++k)
                lockRow.push_back("Setup/Lock" + std::to_string(k));
            levels.push_back(named(level, false, pieces));
            levelPaths.push_back("Levels/" + level);
            roads.push_back({{"LevelRoad", road}});
            finishes.push_back("Levels/" + level + "/Finish");
            locks.push_back({{"LevelButtons", lockRow}});
        }
        objects.push_back(named("Levels", true, levels));

        nlohmann::json props0 = nlohmann::json::array(), props1 = nlohmann::json::array();
        for (int v = 0; v < 6; ++v) {
            props0.push_back("StartPoints/S0/Hurdles/V" + std::to_string(v));
            props1.push_back("StartPoints/S1/Hurdles/V" + std::to_string(v));
        }
        // A seventh prop that lies outside StartPoints, which makes the two lists differ in
        // length: 7 for S0 and 6 for S1.
        props0.push_back("Spare");
        objects.push_back(named("StartPoints", true, {hurdleHolder("S0", true), hurdleHolder("S1", false)}));
        objects.push_back(named("Spare"));
        objects.push_back(named("Drivers", true, {named("D0"), named("D1", false), named("D2", false)}));
        // Lock0 starts hidden and the other two shown, so a change in either direction can be
        // seen.
        objects.push_back(named(
            "Setup", true, {named("Lock0", false), named("Lock1"), named("Lock2"), named("Create", false)}));
        objects.push_back(named("StartCamera", false));
        objects.push_back(named("Drive"));
        objects.push_back(named("Loading", false));
        nlohmann::json camera = named("DrvCam");
        camera["components"] = {
            {{"type", "ChaseCamera"}, {"targets", players}, {"distance", 9}, {"height", 4}}};
        objects.push_back(camera);
        nlohmann::json complete = named("Complete", false, {named("Coins")});
        // Coins is the panel's first child, hence index 0. Its label starts at "0", so a written
        // amount stands out.
        complete["children"][0]["components"] = {{{"type", "Label"}, {"text", "0"}}};
        objects.push_back(named("Panels", true, {named("Fail", false), named("Pause", false), complete}));
        nlohmann::json music = named("Music", true, {named("T0"), named("T1"), named("T2")});
        for (auto& track : music["children"])
            track["components"] = {{{"type", "AudioSource"}, {"loop", true}}};
        objects.push_back(music);

        // This name is used by the vehicles' events and by manager(), so the three have to stay
        // the same.
        nlohmann::json manager = named("GameManager");
        // Lists that belong together are matched by index: entry n of levels, LevelRange,
        // Finishpoint, Roads and LockButtons describes level n, and the two entries of Startpoint
        // go with those of Startpoints. A new level needs an entry in all five.
        manager["components"] = {{{"type", "Gamemanager"},
                                  {"sound0", "Music/T0"},
                                  {"sound1", "Music/T1"},
                                  {"sound2", "Music/T2"},
                                  {"rightindicator", right},
                                  {"leftindicator", left},
                                  {"TotalCoins", "Panels/Complete/Coins"},
                                  {"CreateButton", "Setup/Create"},
                                  {"StartCamera", "StartCamera"},
                                  {"loding", "Loading"},
                                  {"Gameplaybuttons", "Drive"},
                                  {"DrvCam", "DrvCam"},
                                  {"panels", {"Panels/Fail", "Panels/Pause", "Panels/Complete"}},
                                  {"levels", levelPaths},
                                  {"Player", players},
                                  {"LevelRange", levelRanges},
                                  {"Finishpoint", finishes},
                                  {"Startpoint", {"StartPoints/S0", "StartPoints/S1"}},
                                  {"Driverman", {"Drivers/D0", "Drivers/D1", "Drivers/D2"}},
                                  {"Roads", roads},
                                  {"Startpoints", {{{"Hurdleprop", props0}}, {{"Hurdleprop", props1}}}},
                                  {"LockButtons", locks}}};
        objects.push_back(manager);
        return {{"objects", objects}};
    }
};

} // namespace patrol::test
