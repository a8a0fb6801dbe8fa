#pragma once

#include "engine/JsonSourceMap.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace patrol {

class Component;
class ComponentRegistry;
class ObjectStore;
class SceneObject;

// Editor-set values that replace the scene data's for a run: "Type.field" -> value, applied to
// every component of that type in every scene loaded.
using FieldOverrides = std::map<std::string, nlohmann::json>;
// Prefab files as read, by prefab name: a world reads each once.
struct CachedPrefab {
    nlohmann::json description;
    std::string file;         // its path, which names it in fault lines
    std::uintmax_t bytes = 0; // its size, which every instance reads again in a build
};
using PrefabCache = std::map<std::string, CachedPrefab>;

// Builds the objects of a scene file (or a prefab file) in a world's storage without running any
// hook, and checks them against the component registry. Every problem becomes one fault line naming
// the file, the object path, the component and field, and what was expected. The world places the
// objects it is given, or frees them.
class SceneLoader {
public:
    // The most objects a scene may have, its prefabs' and those spawned in play included. The
    // shipped scenes build a few hundred. Prefabs instancing prefabs multiply: ten levels of ten
    // instances would be ten billion objects. An object that could not be built counts as well:
    // prefabs of a thousand instances each fail a billion times at the nesting limit without
    // building one.
    static constexpr std::size_t maxSceneObjects = 50000;

    struct Result {
        std::vector<SceneObject*> objects; // parents before their children
        std::vector<SceneObject*> roots;   // in file order
        std::vector<std::string> faults;
        // More objects were described than a scene may have (or than limitObjects left room for).
        bool tooManyObjects = false;
        // With reportPositions(): where each object's description (and its tag), each
        // component's entry and each field's value stand in the files
        // ("scenes/Gameplay.json:64:22"). A field never set has none; a value given by --set has
        // its option instead.
        std::map<const SceneObject*, std::string> objectPlaces;
        std::map<const SceneObject*, std::string> tagPlaces;
        std::map<const Component*, std::string> componentPlaces;
        std::map<std::pair<const Component*, std::string>, std::string> fieldPlaces;
        // The description in the data given that each object declared there was built from (its
        // objects and their children, and its prefab instances' roots; not what the prefabs build):
        // what an editor maps back to the file. Valid while that data is.
        std::map<const SceneObject*, const nlohmann::json*> descriptions;
        // The prefabs the build read, by name, those inside other prefabs included.
        std::set<std::string> prefabs;
    };

    SceneLoader(ObjectStore& store, const ComponentRegistry& registry, std::filesystem::path contentDir,
                const FieldOverrides& overrides, PrefabCache& prefabs)
        : m_store(store), m_registry(registry), m_contentDir(std::move(contentDir)), m_overrides(overrides),
          m_prefabs(prefabs) {}

    // `origin` names the scene data in messages (its file path); with `positions` of the scene's
    // text, each line also gives the line and column of the value it is about.
    Result buildScene(const nlohmann::json& scene, const std::string& origin,
                      const JsonSourceMap* positions = nullptr);
    // Builds a prefab file on its own: to check it, and to make a new copy of it in play.
    Result buildPrefab(const std::string& prefabName);
    // Builds one object description as a scene file gives it (an object with its components and
    // children, or a prefab instance with its overrides) as a new root, its references resolved
    // from `sceneRoots`: an object added to a scene in play.
    Result buildEntry(const nlohmann::json& description, const std::string& origin,
                      const std::vector<SceneObject*>& sceneRoots);

    std::filesystem::path prefabPath(const std::string& prefabName) const;
    // Lines about prefab files give the line and column too (it costs a second reading of each).
    void reportPositions() { m_withPositions = true; }
    // Builds at most `room` objects: what a scene in play has left for a spawn.
    void limitObjects(std::size_t room) { m_objectRoom = room; }

private:
    class Build;

    ObjectStore& m_store;
    const ComponentRegistry& m_registry;
    std::filesystem::path m_contentDir;
    const FieldOverrides& m_overrides;
    bool m_withPositions = false;
    std::size_t m_objectRoom = maxSceneObjects;
    PrefabCache& m_prefabs;
};

} // namespace patrol
