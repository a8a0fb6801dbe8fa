#pragma once

#include "frontend/LevelSelection.h"
#include "frontend/VehicleSelectionN.h"
#include "gameplay/Player.h"
#include "kits/firstperson/WeaponHolder.h"
#include "kits/vehicle/VehicleController.h"
#include "kits/waypoints/WaypointFollower.h"
#include "platform/components/Animator.h"
#include "platform/components/AudioSource.h"
#include "platform/components/Rigidbody.h"
#include "support/JsonList.h"
#include "support/TestWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace patrol::test {

// What to leave out of the gameplay scene, to see a sequence meet the fault.
struct SceneParts {
    bool controller = true;   // the object with GamePlay
    bool holder = true;       // the object with ThirdPPerson
    bool weaponHolder = true; // under the officer's body
};

// Level 2: its opening cut-scene lasts 60 s, longer than any sequence here runs, so the controller's
// own hand-over never interleaves with them.
constexpr int testLevel = 2;

// A whole gameplay scene of level 2 with vehicle 0: the controller "GameController" with every
// reference it holds, each array as a root of that name with children "0", "1", ... (markers
// spread apart, so that an object standing on one is told from one standing on another); the
// officer holder "OfficerHolder" and the officer's body "Posman" with Policemen and, on its child
// "Hands", a weapon holder carrying slots 0 and 2; the car "Car" with Player; "Chaser", a vehicle to
// hit; and "Trigger", a volume to enter. Tags are set by the tests.
inline nlohmann::json gameplayScene(const SceneParts& parts = {}) {
    nlohmann::json objects = nlohmann::json::array();
    nlohmann::json controller = {{"type", "GamePlay"}};
    auto named = [](const std::string& name, bool active,
                    nlohmann::json components = nlohmann::json::array()) {
        return nlohmann::json{
            {"name", name}, {"active", active}, {"components", asList(std::move(components))}};
    };
    // An array field: `count` children of a root named after it. `place` gives markers their pose.
    auto array = [&](const std::string& field, int count, bool active,
                     std::function<nlohmann::json(int)> place = nullptr) {
        nlohmann::json root = named(field, true);
        nlohmann::json paths = nlohmann::json::array();
        for (int i = 0; i < count; ++i) {
            nlohmann::json child = named(std::to_string(i), active);
            if (place) child.update(place(i));
            root["children"].push_back(std::move(child));
            paths.push_back(field + "/" + std::to_string(i));
        }
        objects.push_back(std::move(root));
        controller[field] = std::move(paths);
    };
    auto single = [&](const std::string& field, bool active,
                      nlohmann::json components = nlohmann::json::array()) {
        objects.push_back(named(field, active, std::move(components)));
        controller[field] = field;
    };
    auto pose = [](float x, float z, float yaw) {
        return [=](int i) {
            return nlohmann::json{{"position", {x + 10.0f * static_cast<float>(i), 0, z}},
                                  {"rotation", {0, yaw, 0}}};
        };
    };

    array("Car_in", 1, false);
    array("Car_out", 1, false);
    array("Cam_in_out", 1, false);
    array("cutSceen", 16, false);
    array("mengo", 2, true);
    array("playerEndpos", 10, true, pose(-100, 40, 0));
    array("Navcanvas", 3, false);
    array("Navcar", 3, false);
    array("SkipButton", 10, false);
    array("Levels", 10, false);
    array("policemenstartpostion", 10, true, pose(-100, -40, 0));
    array("PlayerStartPostion", 10, true, pose(-100, 80, 90));
    array("policemen_EndPostion", 9, true, pose(-100, -80, 45));
    array("particals", 15, true);
    array("lvlthings", 10, true);
    array("cp", 22, false);
    controller["players"] = {"Car"};
    for (const char* field : {"Drvcaanvas", "PoliceLight", "gplaymBiton", "thefatckcar", "carthefs", "UI",
                              "picmen", "gplaymBiton1", "T_pose", "drvcamra", "StartButton", "Ui"})
        single(field, true);
    for (const char* field : {"tru", "cAMMAN", "mrn", "blackpanel", "CompletePanel", "Failpanel",
                              "Pausepanel", "loading", "Victery"})
        single(field, false);
    single("barrior", true, {{{"type", "Animator"}, {"enabled", false}}});
    single("Pickman", false,
           {{{"type", "WaypointFollower"}, {"enabled", false}, {"waypoints", {"Crpospicmen"}}},
            {{"type", "Animator"}, {"enabled", false}}});
    single("Crpospicmen", true);
    objects.back().update({{"position", {60, 0, -60}}, {"rotation", {0, 30, 0}}});
    for (const char* field : {"Police_Sound", "Gamplay_Music"})
        single(field, true, {{{"type", "AudioSource"}, {"loop", true}}});
    if (parts.controller) objects.push_back({{"name", "GameController"}, {"components", {controller}}});

    if (parts.holder) {
        objects.push_back(named("OfficerHolder", true,
                                {{{"type", "ThirdPPerson"},
                                  {"FPSCAmra", "FPSCAmra"},
                                  {"Canvas", "Canvas"},
                                  {"uicanvas", "uicanvas"},
                                  {"Posman", "Posman"},
                                  {"panel", "panel"},
                                  {"PlayerChacter", {"PlayerChacter/0", "PlayerChacter/1"}}}}));
        for (const char* field : {"FPSCAmra", "Canvas", "uicanvas", "panel"})
            objects.push_back(named(field, false));
        objects.push_back(named("PlayerChacter", true));
        objects.back()["children"] = {named("0", false), named("1", false)};
    }
    nlohmann::json posman = named("Posman", true, {{{"type", "Policemen"}}});
    if (parts.weaponHolder) {
        nlohmann::json hands =
            named("Hands", true,
                  {{{"type", "WeaponHolder"},
                    {"carriedWeapons", {0, 2}},
                    {"weaponObjects", {"Posman/Hands/Slot0", "Posman/Hands/Slot1", "Posman/Hands/Slot2"}}}});
        hands["children"] = {named("Slot0", true), named("Slot1", true), named("Slot2", true)};
        posman["children"] = nlohmann::json::array({hands});
    }
    objects.push_back(std::move(posman));

    auto vehicle = [&](const std::string& name, nlohmann::json more) {
        nlohmann::json components = {{{"type", "Rigidbody"}, {"useGravity", false}},
                                     {{"type", "VehicleController"}}};
        for (auto& component : asList(std::move(more)))
            components.push_back(std::move(component));
        objects.push_back(named(name, true, std::move(components)));
    };
    vehicle("Car", {{{"type", "Player"}, {"players", "Car"}}});
    vehicle("Chaser", nlohmann::json::array());
    objects.push_back(named("Trigger", true));
    return {{"objects", std::move(objects)}};
}

// A value read from the scene: 1 or 0 for flags, or a number.
inline double flag(bool value) {
    return value ? 1.0 : 0.0;
}
struct Probe {
    std::string name;
    std::function<double()> read;
};

// One change a sequence should make: `probe` takes `value` at `at` seconds after the entry or hit.
struct Change {
    double at;
    std::string probe;
    double value;
};
using Changes = std::vector<Change>;

inline Changes operator+(Changes a, const Changes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline Changes shown(double at, std::initializer_list<const char*> paths) {
    Changes changes;
    for (const char* path : paths)
        changes.push_back({at, path, 1});
    return changes;
}
inline Changes hidden(double at, std::initializer_list<const char*> paths) {
    Changes changes;
    for (const char* path : paths)
        changes.push_back({at, path, 0});
    return changes;
}

// The gameplay scene, loaded and through its first frame, with a probe on the shown flag of every
// object and on everything else the car's and the officer's sequences change.
struct GameplayWorld : TestWorld {
    explicit GameplayWorld(const SceneParts& parts = {}, WorldSettings settings = {})
        : TestWorld(std::move(settings)) {
        LevelSelection::LevelNo = testLevel;
        load(gameplayScene(parts));
        world.step();
        car = &object("Car");
        body = car->getComponent<Rigidbody>();
        controller = car->getComponent<VehicleController>();
        siren = object("Police_Sound").getComponent<AudioSource>();
        world.forEachObject([this](SceneObject& each) {
            // The controller's own skip button comes up 8 s into the level.
            if (each.path().starts_with("SkipButton/")) return;
            probes.push_back({each.path(), [target = Handle<SceneObject>(&each)] {
                                  return target.get() ? flag(target.get()->activeSelf()) : -1.0;
                              }});
        });
        addProbes();
    }

    // The car on the road after the level's hand-over: driving view up, officer's view down, siren on.
    void driving() {
        for (const char* path :
             {"drvcamra", "Drvcaanvas", "T_pose", "PoliceLight", "Navcanvas/0", "Navcanvas/1", "Navcanvas/2"})
            object(path).setActive(true);
        controller->setEnabled(true);
        controller->engineRunning = true;
        siren->play();
        car->setPosition({50, 0, 50});
        car->setRotation(glm::quat(1, 0, 0, 0));
    }
    // The officer on foot after a get-out: his view up, the car parked with its engine off. The
    // driving view and the driver are up too, so that hiding them shows.
    void onFoot() {
        for (const char* path : {"Canvas", "FPSCAmra", "PlayerChacter/0", "PlayerChacter/1", "uicanvas",
                                 "drvcamra", "Drvcaanvas", "T_pose"})
            object(path).setActive(true);
        controller->setEnabled(false);
        controller->engineRunning = false;
    }

    // Delivers the entry or hit, then steps frame by frame until a second after the last change,
    // expecting every probe to hold its value from before the entry until its changes come, each
    // in the frame its time falls in.
    void expectTimeline(const std::function<void()>& deliver, Changes changes) {
        std::stable_sort(changes.begin(), changes.end(),
                         [](const Change& a, const Change& b) { return a.at < b.at; });
        std::vector<std::pair<std::string, double>> expected;
        for (const Probe& probe : probes)
            expected.emplace_back(probe.name, probe.read());
        for (const Change& change : changes)
            ASSERT_TRUE(std::any_of(probes.begin(), probes.end(),
                                    [&](const Probe& p) { return p.name == change.probe; }))
                << "no probe " << change.probe;
        const double fps = world.settings().framesPerSecond;
        const long last = changes.empty() ? 0 : std::lround(changes.back().at * fps);
        deliver();
        auto next = changes.begin();
        for (long frame = 0; frame <= last + static_cast<long>(fps); ++frame) {
            world.step();
            for (; next != changes.end() && std::lround(next->at * fps) <= frame; ++next)
                std::find_if(expected.begin(), expected.end(), [&](const auto& probe) {
                    return probe.first == next->probe;
                })->second = next->value;
            bool held = true;
            for (std::size_t i = 0; i < probes.size(); ++i) {
                const double now = probes[i].read();
                if (std::abs(now - expected[i].second) > 1e-5) {
                    ADD_FAILURE() << probes[i].name << " is " << now << ", expected " << expected[i].second
                                  << " " << static_cast<double>(frame) / fps << " s after the entry";
                    held = false;
                }
            }
            if (!held) return;
        }
    }

    void enter(SceneObject& who, const std::string& tag) {
        SceneObject& volume = object("Trigger");
        volume.setTag(tag);
        world.enterTrigger(who, volume);
    }
    void hit(const std::string& tag) {
        SceneObject& other = object("Chaser");
        other.setTag(tag);
        world.collide(*car, other);
    }
    int linesWith(std::string_view text) const {
        const auto& captured = world.logHub().captured();
        return static_cast<int>(std::count_if(captured.begin(), captured.end(), [&](const auto& line) {
            return line.text.find(text) != std::string::npos;
        }));
    }
    double remaining() const { return glm::distance(car->position(), endPoint().position()); }
    SceneObject& endPoint() const { return *const_cast<GameplayWorld*>(this)->find("playerEndpos/2"); }

    SceneObject* car = nullptr;
    Rigidbody* body = nullptr;
    VehicleController* controller = nullptr;
    AudioSource* siren = nullptr;
    std::vector<Probe> probes;

private:
    void addProbes() {
        auto* chaserBody = find("Chaser")->getComponent<Rigidbody>();
        auto* chaser = find("Chaser")->getComponent<VehicleController>();
        auto* player = car->getComponent<Player>();
        auto* pickmanPath = find("Pickman")->getComponent<WaypointFollower>();
        auto* pickmanAnimator = find("Pickman")->getComponent<Animator>();
        auto* barrier = find("barrior")->getComponent<Animator>();
        SceneObject* posman = find("Posman");
        auto at = [&](SceneObject* who, const std::string& markerPath) {
            SceneObject* marker = find(markerPath);
            return Probe{who->name() + " at " + markerPath,
                         [=] { return flag(glm::distance(who->position(), marker->position()) < 1e-3f); }};
        };
        auto yaw = [](SceneObject* who) {
            return Probe{who->name() + " yaw", [who] { return double(who->eulerAngles().y); }};
        };
        probes.insert(probes.end(), {{"controller enabled", [this] { return flag(controller->enabled()); }},
                                     {"engine running", [this] { return flag(controller->engineRunning); }},
                                     {"Car kinematic", [this] { return flag(body->isKinematic); }},
                                     {"Car drag", [this] { return double(body->drag); }},
                                     {"Chaser kinematic", [=] { return flag(chaserBody->isKinematic); }},
                                     {"Chaser engine running", [=] { return flag(chaser->engineRunning); }},
                                     {"siren paused", [this] { return flag(siren->isPaused()); }},
                                     {"parked", [=] { return flag(player->parked()); }},
                                     {"Pickman walking", [=] { return flag(pickmanPath->enabled()); }},
                                     {"Pickman animated", [=] { return flag(pickmanAnimator->enabled()); }},
                                     {"barrier animated", [=] { return flag(barrier->enabled()); }},
                                     at(car, "Crpospicmen"),
                                     at(car, "PlayerStartPostion/2"),
                                     yaw(car),
                                     yaw(posman)});
        for (int point = 0; point < 9; ++point)
            probes.push_back(at(posman, "policemen_EndPostion/" + std::to_string(point)));
        if (SceneObject* hands = find("Posman/Hands"))
            probes.push_back({"weapon in hand", [weapons = hands->getComponent<WeaponHolder>()] {
                                  return double(weapons->currentSlot());
                              }});
    }
};

} // namespace patrol::test
