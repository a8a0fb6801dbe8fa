#pragma once

#include "engine/SceneList.h"
#include "engine/SceneLoader.h"

#include <map>
#include <string>
#include <vector>

namespace patrol {

class Looks;

// The checks of `patrol check` that look past a single component: every scene name the game loads
// is in the scene list, every tagged trigger volume and collider has a component that answers to
// its tag, every tag a component waits for is carried by some object, the lists the whole game
// shares (the vehicles) come in one order in every scene, the objects components look up in their
// scene are there, and every prefab a field names exists. Each fault is one line, placed at the
// file, line and column of the value it is about.
class ContentRules {
public:
    explicit ContentRules(const SceneList& list) : m_list(list) {}

    // One scene, built with its places (SceneLoader::reportPositions); the shared lists are held
    // against those of the scenes checked before.
    void checkScene(const SceneLoader::Result& scene, const std::string& file,
                    std::vector<std::string>& faults);

private:
    struct ListSeen {
        std::string where;              // "VehicleSelectionN.Vehicle in scenes/MainMenu.json"
        std::vector<std::string> looks; // what each entry looks like, in order
    };

    void sceneNames(const SceneLoader::Result& scene, const std::string& file,
                    std::vector<std::string>& faults);
    void tags(const SceneLoader::Result& scene, const std::string& file, std::vector<std::string>& faults);
    void sharedLists(const SceneLoader::Result& scene, const std::string& file,
                     std::vector<std::string>& faults);
    // The objects a component looks up in its scene are there.
    void objectsFound(const SceneLoader::Result& scene, const std::string& file,
                      std::vector<std::string>& faults);
    // A prefab named in a field is in the content's prefabs/ folder.
    void prefabNames(const SceneLoader::Result& scene, const std::string& file,
                     std::vector<std::string>& faults);

    const SceneList& m_list;
    std::map<std::string, ListSeen> m_lists; // by list name, as the first scene gives it
};

// The materials and models that renderers name are in the look table (looks.json), so that the
// window draws nothing in the magenta of a missing colour.
std::vector<std::string> lookFaults(const SceneLoader::Result& built, const std::string& file,
                                    const Looks& looks);

} // namespace patrol
