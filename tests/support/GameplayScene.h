/*
 * Builds a throwaway game folder on disk and loads its play scene, so that tests work on the
 * objects and components a real load gives. A test calls open() first; the accessors below it work
 * on the world that open() makes. Scene data is plain JSON from scene(), where one root object
 * stands behind each reference and its name serves as its path. Level and vehicle travel through
 * static fields, not through the scene. After that a test moves time on with at() and looks at
 * what is shown.
 */
#pragma once

#include "frontend/LevelSelection.h"
#include "frontend/VehicleSelectionN.h"
#include "gameplay/GamePlay.h"
#include "gameplay/ThirdPPerson.h"
#include "kits/vehicle/VehicleController.h"
#include "support/TestWorld.h"

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace patrol::test {

// A gameplay scene with every reference of the controller and the officer holder filled: each array
// position is an object of its own named after the field ("cutSceen3"), hidden at load, and the
// scene list has "Gameplay" (index 0) and the main menu "ManiMenu" (index 1).
class GameplayScene : public ::testing::Test {
protected:
    // scene() makes Vehicle0 to Vehicle3 from this, which is also the range of indices
    // controller() can find.
    static constexpr int vehicles = 4;

    // Writes the scene list and the scene, then loads "Gameplay" for `level`, vehicle `vehicle`.
    void open(int level, int vehicle = 0, HeadlessDevice::Settings device = {}) {
        // The folders come first, because an ofstream does not create missing directories. Each
        // ofstream below is a temporary, closed at the end of its statement, so the files are
        // complete before the world reads them.
        const std::filesystem::path content = m_content.path();
        std::filesystem::create_directories(content / "scenes");
        std::ofstream(content / "scenes.json")
            << nlohmann::json{{"scenes",
                               {{{"index", 0}, {"name", "Gameplay"}, {"file", "scenes/Gameplay.json"}},
                                {{"index", 1}, {"name", "ManiMenu"}, {"file", "scenes/Menu.json"}}}}};
        std::ofstream(content / "scenes" / "Gameplay.json") << scene();
        // An empty scene, so that the second entry of the scene list names a file that exists.
        std::ofstream(content / "scenes" / "Menu.json")
            << nlohmann::json{{"objects", nlohmann::json::array()}};
        WorldSettings settings;
        settings.contentDir = content;
        HeadlessHost::Settings headless;
        headless.device = device;
        // The order matters: making the TestWorld resets the process state, so the two static
        // fields are set after it, and before the load so that the scene's components start with
        // them.
        world = std::make_unique<TestWorld>(settings, headless);
        LevelSelection::LevelNo = level;
        VehicleSelectionN::_index = vehicle;
        // A refusal here ends open() and fails the test, but the calling test body goes on unless
        // it checks for the failure itself.
        ASSERT_TRUE(world->world.readSceneList()) << world->faults();
        ASSERT_TRUE(world->world.loadSceneNow("Gameplay")) << world->faults();
    }

    World& engine() { return world->world; }
    SceneObject& object(std::string_view path) { return world->object(path); }
    bool shown(std::string_view path) { return object(path).activeInHierarchy(); }
    // Dereferenced without a check, so it needs a successful open() and a GamePlay that is still
    // alive.
    GamePlay& game() { return *GamePlay::instance.get(); }
    // Finds the vehicle even while it is hidden, since the look-up covers inactive objects. An
    // index outside 0 to 3 throws from object().
    VehicleController& controller(int vehicle) {
        return *object("Vehicle" + std::to_string(vehicle)).getComponent<VehicleController>();
    }
    // Steps to `seconds` after the scene started.
    void at(double seconds) {
        // The time is absolute, not a step: at(2) and then at(5) advances 2 s and then 3 s, and a
        // later at(1) does nothing because time cannot go back.
        const double now = engine().clock().timeSinceSceneLoad();
        if (seconds > now) engine().advance(seconds - now);
    }

    // Null until open() has run; engine(), object() and shown() all go through it.
    std::unique_ptr<TestWorld> world;

private:
    TempDir m_content;

    // Objects are collected in one flat list and the components refer to them by name, so a name
    // has to be unique and must match its object exactly.
    static nlohmann::json scene() {
        nlohmann::json objects = nlohmann::json::array();
        nlohmann::json gamePlay{{"type", "GamePlay"}};
        // Adds the object and hands back its name, so one call both creates the target and gives
        // the reference to store in the field.
        auto hidden = [&objects](const std::string& name) {
            objects.push_back({{"name", name}, {"active", false}});
            return name;
        };
        // Each pair is a field and its array length. A length of 1 still makes an array, unlike
        // the single references further down, which are plain strings.
        for (const auto& [field, length] :
             std::initializer_list<std::pair<const char*, int>>{{"Car_in", 1},
                                                                {"Car_out", 1},
                                                                {"Cam_in_out", 1},
                                                                {"cutSceen", 16},
                                                                {"mengo", 2},
                                                                {"playerEndpos", 10},
                                                                {"Navcanvas", 3},
                                                                {"Navcar", 3},
                                                                {"SkipButton", 10},
                                                                {"Levels", 10},
                                                                {"policemenstartpostion", 10},
                                                                {"PlayerStartPostion", 10},
                                                                {"policemen_EndPostion", 9},
                                                                {"particals", 15},
                                                                {"lvlthings", 10},
                                                                {"cp", 22}}) {
            nlohmann::json paths = nlohmann::json::array();
            // Numbering starts at 0, so a length of 16 gives cutSceen0 to cutSceen15.
            for (int i = 0; i < length; ++i)
                paths.push_back(hidden(field + std::to_string(i)));
            gamePlay[field] = paths;
        }
        // Start markers spread out so that placement shows.
        for (auto& object : objects)
            for (const char* marker : {"PlayerStartPostion", "policemenstartpostion"})
                if (object["name"].get<std::string>().starts_with(marker)) {
                    // The number after the marker's name sets the place: PlayerStartPostion3
                    // stands at (300, 0, 0) turned 30 degrees, policemenstartpostion3 at (300, 0,
                    // 10). This loop runs while the list holds just the array objects, so each
                    // matching name ends in a number that stoi can read.
                    const int level =
                        std::stoi(object["name"].get<std::string>().substr(std::strlen(marker)));
                    object["position"] = {100.0 * level, 0, marker[0] == 'P' ? 0.0 : 10.0};
                    object["rotation"] = {0, 10.0 * level, 0};
                }
        for (const char* field : {"Drvcaanvas",   "PoliceLight", "gplaymBiton", "tru",    "thefatckcar",
                                  "carthefs",     "Crpospicmen", "UI",          "picmen", "barrior",
                                  "gplaymBiton1", "cAMMAN",      "Pickman",     "mrn",    "T_pose",
                                  "drvcamra",     "blackpanel",  "StartButton", "Ui",     "CompletePanel",
                                  "Failpanel",    "Pausepanel",  "loading",     "Victery"})
            gamePlay[field] = hidden(field);
        nlohmann::json players = nlohmann::json::array();
        for (int i = 0; i < vehicles; ++i) {
            const std::string name = "Vehicle" + std::to_string(i);
            // Kinematic, so gravity does not move a vehicle once it is shown and its position
            // stays as the game sets it.
            objects.push_back({{"name", name},
                               {"active", false},
                               {"components",
                                {{{"type", "Rigidbody"}, {"isKinematic", true}},
                                 {{"type", "BoxCollider"}, {"size", {2, 1, 4}}},
                                 {{"type", "VehicleController"}}}}});
            players.push_back(name);
        }
        gamePlay["players"] = players;
        // Unlike the objects from hidden(), these are not marked inactive, and each carries an
        // AudioSource for its field to refer to.
        for (const char* source : {"Police_Sound", "Gamplay_Music"}) {
            objects.push_back({{"name", source}, {"components", {{{"type", "AudioSource"}}}}});
            gamePlay[source] = source;
        }
        objects.push_back({{"name", "GamePlay"}, {"components", {gamePlay}}});
        nlohmann::json holder{{"type", "ThirdPPerson"}};
        for (const char* field : {"FPSCAmra", "Canvas", "uicanvas", "panel"})
            holder[field] = hidden(field);
        // Posman is left out of hidden() and so is not switched off at load, while the two
        // PlayerChacter objects start hidden.
        objects.push_back({{"name", "Posman"}});
        holder["Posman"] = "Posman";
        holder["PlayerChacter"] = {hidden("PlayerChacter0"), hidden("PlayerChacter1")};
        objects.push_back({{"name", "Officer"}, {"components", {holder}}});
        return {{"objects", objects}};
    }
};

} // namespace patrol::test
