#include "engine/SceneLoader.h"

#include "engine/JsonFile.h"
#include "platform/object/Component.h"
#include "platform/object/ComponentType.h"
#include "platform/object/Excerpt.h"
#include "platform/object/LifecycleDriver.h"
#include "platform/object/NameSuggestion.h"
#include "platform/object/ObjectStore.h"
#include "platform/object/SceneObject.h"
#include "platform/object/Text.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <glm/gtx/euler_angles.hpp>
#include <limits>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace patrol {

namespace {

constexpr int maxPrefabDepth = 16;
// Far beyond any hand-made hierarchy; it keeps a runaway file from exhausting the stack, since the
// loader and the object model both walk hierarchies recursively.
constexpr int maxObjectDepth = 128;
// Besides its objects (SceneLoader::maxSceneObjects), what a prefab instance multiplies: the
// components it adds, and the prefab data it reads (each instance reads its whole file once more),
// which bounds the work of its fields and the texts it copies. The shipped scenes stay under 1000
// components and 1 MB.
constexpr std::size_t maxSceneComponents = 100000;
constexpr std::uintmax_t maxPrefabBytes = 16u << 20;
// A build lists its first fault lines and counts the rest.
constexpr std::size_t maxFaultLines = 200;

// The objects of a list by name, for paths that start among many: a scene's roots, where every
// reference of the scene starts. Names do not change while references are resolved.
class NameIndex {
public:
    explicit NameIndex(const std::vector<SceneObject*>& objects) {
        m_named.reserve(objects.size());
        for (SceneObject* object : objects) {
            auto [entry, fresh] = m_named.try_emplace(object->name(), object, 0);
            ++entry->second.second;
        }
    }
    // The first object of the list carrying `name`, and how many do.
    std::pair<SceneObject*, int> find(std::string_view name) const {
        auto found = m_named.find(name);
        return found == m_named.end() ? std::pair<SceneObject*, int>{nullptr, 0} : found->second;
    }

private:
    std::unordered_map<std::string_view, std::pair<SceneObject*, int>> m_named;
};

// The object at `path` ("Canvas/Levels/Level3"), its first name looked up among `top` (through
// `topIndex` when given), each next one among the children of the last. Null, with `error` saying why,
// when a name is not there, or when two siblings carry it: then the path could mean either, and the
// scene would depend on their order.
SceneObject* followPath(const std::vector<SceneObject*>& top, std::string_view path, std::string& error,
                        const NameIndex* topIndex = nullptr) {
    const std::vector<SceneObject*>* level = &top;
    std::string walked;
    std::string_view rest = path;
    while (true) {
        const std::size_t slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        SceneObject* match = nullptr;
        int named = 0;
        if (level == &top && topIndex) {
            std::tie(match, named) = topIndex->find(name);
        } else {
            for (SceneObject* candidate : *level)
                if (candidate->name() == name) {
                    if (!match) match = candidate;
                    ++named;
                }
        }
        if (!match) {
            std::vector<std::string> siblings;
            for (const SceneObject* candidate : *level)
                siblings.push_back(candidate->name());
            const std::string closest = closestName(name, siblings);
            error = "no object at " + quotedExcerpt(path);
            if (!closest.empty())
                error +=
                    " (did you mean " +
                    quotedExcerpt((walked.empty() ? "" : walked + "/") + closest +
                                  std::string(slash == std::string_view::npos ? "" : rest.substr(slash))) +
                    "?)";
            return nullptr;
        }
        if (named > 1) {
            const std::string under = walked.empty() ? " at the top" : " under \"" + walked + "\"";
            error = quotedExcerpt(path) + " could mean any of " + std::to_string(named) + " objects named " +
                    quotedExcerpt(name) + under + " (give them names of their own)";
            return nullptr;
        }
        if (slash == std::string_view::npos) return match;
        if (!walked.empty()) walked += '/';
        walked += name;
        level = &match->children();
        rest = rest.substr(slash + 1);
    }
}

// Where references of one piece of scene data are looked up: from the scene's root objects, or
// (inside a prefab file) from the prefab instance's root.
class Scope : public ReferenceResolver {
public:
    // Keeps the pointers without reading them. The scene's root list is still empty when its scope
    // is made and is filled before finish resolves anything through it.
    Scope(const std::vector<SceneObject*>* sceneRoots, SceneObject* prefabRoot)
        : m_sceneRoots(sceneRoots), m_prefabRoot(prefabRoot) {}

    SceneObject* resolve(std::string_view path, std::string& error) const override {
        if (m_prefabRoot) {
            if (path.empty() || path == ".") return m_prefabRoot;
            SceneObject* found = followPath(m_prefabRoot->children(), path, error);
            if (!found) error += " inside the prefab";
            return found;
        }
        static const std::vector<SceneObject*> none;
        if (!m_sceneRoots) return followPath(none, path, error);
        // Built at the first reference, once every root exists.
        if (!m_rootIndex) m_rootIndex.emplace(*m_sceneRoots);
        return followPath(*m_sceneRoots, path, error, &*m_rootIndex);
    }

private:
    const std::vector<SceneObject*>* m_sceneRoots;
    SceneObject* m_prefabRoot;
    mutable std::optional<NameIndex> m_rootIndex;
};

std::string slotted(const std::string& slot, const std::string& message) {
    return slot.empty() ? message : slot + ": " + message;
}

// Gives the path of an object that does not exist yet, for faults found before it is built.
std::string childPath(const SceneObject* parent, const std::string& name) {
    return parent ? parent->path() + "/" + name : name;
}

// Object paths separate names with "/", so a name holding one could never be referred to.
std::string nameProblem(const std::string& name) {
    if (name.empty()) return "\"name\": expected a non-empty text";
    if (name.find('/') != std::string::npos)
        return "\"name\": " + quotedExcerpt(name) + " holds a \"/\", which separates names in paths";
    return {};
}

// Takes the angles as x, y, z, but turns about z first, then x, then y. The degrees (0, 90, 0)
// give a quarter turn about y, which carries the z axis onto the x axis.
glm::quat rotationFromDegrees(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z));
}

} // namespace

class SceneLoader::Build {
public:
    explicit Build(SceneLoader& loader)
        : m_loader(loader), m_objectRoom(std::min(loader.m_objectRoom, maxSceneObjects)) {}

    Result result;

    void sceneObjects(const nlohmann::json& scene, const std::string& origin,
                      const JsonSourceMap* positions) {
        if (positions) m_positions[origin] = positions;
        m_dataOrigin = &origin;
        if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
            fault(origin, "", "expected an object with an \"objects\" array", &scene);
            return;
        }
        for (const auto& [key, value] : scene.items())
            if (key != "objects")
                fault(origin, "",
                      "unknown key " + quotedExcerpt(key) + " (expected \"objects\")" +
                          didYouMean(key, {"objects"}),
                      &value);
        const Scope* scope = &m_scopes.emplace_back(&result.roots, nullptr);
        const nlohmann::json& list = scene["objects"];
        for (std::size_t i = 0; i < list.size(); ++i)
            if (SceneObject* root =
                    object(list[i], nullptr, *scope, origin, {}, "objects[" + std::to_string(i) + "]"))
                result.roots.push_back(root);
        finish();
    }

    void entry(const nlohmann::json& description, const std::string& origin,
               const std::vector<SceneObject*>& sceneRoots) {
        m_dataOrigin = &origin;
        const Scope* scope = &m_scopes.emplace_back(&sceneRoots, nullptr);
        if (SceneObject* root = object(description, nullptr, *scope, origin, {}, ""))
            result.roots.push_back(root);
        finish();
    }

    void prefabAlone(const std::string& prefabName) {
        // The empty origin marks a prefab checked by itself: faults about loading it then carry no
        // place of an instance and no object path.
        if (SceneObject* root = prefabInstance(prefabName, nullptr, nullptr, "", {}))
            result.roots.push_back(root);
        finish();
    }

private:
    struct Depth {
        int objects = 0; // hierarchy levels above this object
        int prefabs = 0; // prefab files this object is inside
    };
    // Field values still to be read: references can only resolve once every object exists.
    struct PendingFields {
        Component* component;
        const nlohmann::json* fields; // lives in the scene data or the prefab cache
        bool componentEntry;          // a "components" entry, whose "type" key names the type
        const Scope* scope;
        const std::string* origin; // the scene's own or a prefab file's, which outlive the build
    };
    using FieldSite = std::pair<const Component*, const ComponentType::Field*>;
    // Where a value came from: its file (the scene's own or a prefab file's, which outlive the build)
    // and the value itself for its line.
    struct Source {
        const std::string* origin;
        const nlohmann::json* at;
    };
    // The same for a field's value, which a --set option may give: then its option and no value.
    struct FieldSource {
        std::string origin;
        const nlohmann::json* at;
    };

    // `at` is the value the message is about, for its line and column in the file.
    void fault(const std::string& origin, const std::string& objectPath, const std::string& message,
               const nlohmann::json* at = nullptr) {
        if (result.faults.size() >= maxFaultLines) {
            ++m_unlistedFaults;
            return;
        }
        std::string line = origin.empty() ? "" : place(origin, at) + ": ";
        if (!objectPath.empty()) line += "object " + quotedPath(objectPath) + ": ";
        result.faults.push_back(line + message);
    }

    std::string place(const std::string& origin, const nlohmann::json* at) const {
        // Falls back to the bare origin when there is no value to point at or no positions were
        // recorded for that file.
        auto positions = m_positions.find(origin);
        return at && positions != m_positions.end() ? positions->second->place(origin, *at) : origin;
    }

    SceneObject* newObject(const std::string& name, SceneObject* parent) {
        // Objects are listed as they are created, a parent before its children. applyRunOverrides
        // and checkContracts walk this list, so an object made in another way would escape both.
        SceneObject* object = result.objects.emplace_back(&m_loader.m_store.newObject(name));
        object->setParent(parent);
        return object;
    }

    // Name, tag, layer, active and transform: the keys a plain object, a prefab instance and an
    // override share. Returns whether `key` was one of them.
    bool placement(SceneObject& object, const std::string& key, const nlohmann::json& value,
                   const std::string& origin) {
        auto vector3 = [&](glm::vec3& out) {
            if (!value.is_array() || value.size() != 3 ||
                !std::all_of(value.begin(), value.end(), [](auto& v) { return v.is_number(); })) {
                fault(origin, object.path(), quotedExcerpt(key) + ": expected an array of 3 numbers", &value);
                return false;
            }
            for (std::size_t i = 0; i < 3; ++i) {
                // A double beyond the float range has no float to become.
                const double component = value[i].get<double>();
                if (!(std::abs(component) <= std::numeric_limits<float>::max())) {
                    fault(origin, object.path(),
                          quotedExcerpt(key) + ": " + value[i].dump() + " is out of range", &value[i]);
                    return false;
                }
                out[static_cast<glm::length_t>(i)] = static_cast<float>(component);
            }
            return true;
        };
        glm::vec3 v{};
        if (key == "name") {
            if (!value.is_string())
                fault(origin, object.path(), "\"name\": expected a text", &value);
            else if (std::string problem = nameProblem(value.get<std::string>()); !problem.empty())
                fault(origin, object.path(), problem, &value);
            else
                object.setName(value.get<std::string>());
        } else if (key == "tag") {
            if (value.is_string()) {
                object.setTag(value.get<std::string>());
                m_tagSources[&object] = {&origin, &value};
            } else
                fault(origin, object.path(), "\"tag\": expected a text", &value);
        } else if (key == "layer") {
            const bool fits =
                value.is_number_unsigned()
                    ? value.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max()
                    : value.is_number_integer() &&
                          value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                          value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
            if (fits)
                object.setLayer(static_cast<int>(value.get<std::int64_t>()));
            else
                fault(origin, object.path(), "\"layer\": expected a 32-bit integer", &value);
        } else if (key == "active") {
            if (value.is_boolean())
                LifecycleDriver::setActiveSelfQuietly(object, value.get<bool>());
            else
                fault(origin, object.path(), "\"active\": expected true or false", &value);
        } else if (key == "position") {
            if (vector3(v)) object.setLocalPosition(v);
        } else if (key == "rotation") {
            if (vector3(v)) object.setLocalRotation(rotationFromDegrees(v));
        } else if (key == "scale") {
            if (vector3(v)) object.setLocalScale(v);
        } else {
            return false;
        }
        return true;
    }

    // `slot` says where an object without a usable name sits ("objects[2]", "children[0]");
    // `instanceName` is the name a prefab instance gives the root it is building.
    SceneObject* object(const nlohmann::json& description, SceneObject* parent, const Scope& scope,
                        const std::string& origin, Depth depth, const std::string& slot,
                        const std::string* instanceName = nullptr) {
        SceneObject* built = describedObject(description, parent, scope, origin, depth, slot, instanceName);
        if (!built) ++m_unbuilt;
        return built;
    }

    SceneObject* describedObject(const nlohmann::json& description, SceneObject* parent, const Scope& scope,
                                 const std::string& origin, Depth depth, const std::string& slot,
                                 const std::string* instanceName) {
        // Only a fault names it: a scene builds many objects for every fault it has.
        const auto parentPath = [parent] { return parent ? parent->path() : std::string(); };
        if (!description.is_object()) {
            fault(origin, parentPath(),
                  slotted(slot,
                          "expected an object description, found " + std::string(description.type_name())),
                  &description);
            return nullptr;
        }
        if (result.objects.size() + m_unbuilt >= m_objectRoom) {
            if (!std::exchange(result.tooManyObjects, true))
                fault(origin, parentPath(),
                      slotted(slot, "the scene and its prefabs describe more than " +
                                        std::to_string(m_objectRoom) +
                                        " objects, the most a scene may have; the rest were not built"),
                      &description);
            return nullptr;
        }
        if (depth.objects >= maxObjectDepth) {
            fault(origin, parentPath(),
                  slotted(slot, "objects nest more than " + std::to_string(maxObjectDepth) + " deep"),
                  &description);
            return nullptr;
        }
        if (description.contains("prefab"))
            return instance(description, parent, scope, origin, depth, slot, instanceName);
        std::string name;
        if (instanceName) {
            name = *instanceName;
        } else if (!description.contains("name") || !description["name"].is_string()) {
            fault(origin, parentPath(), slotted(slot, "an object needs a \"name\" text"), &description);
            return nullptr;
        } else {
            name = description["name"].get<std::string>();
            if (std::string problem = nameProblem(name); !problem.empty())
                fault(origin, childPath(parent, name), problem, &description["name"]);
        }
        SceneObject* built = newObject(name, parent);
        m_objectSources[built] = {&origin, &description};
        for (const auto& [key, value] : description.items()) {
            if (key == "name" || key == "components" || key == "children" ||
                placement(*built, key, value, origin))
                continue;
            fault(origin, built->path(),
                  "unknown key " + quotedExcerpt(key) +
                      " (expected name, tag, layer, active, position, rotation, scale, "
                      "components, children or prefab)" +
                      didYouMean(key, {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                       "components", "children", "prefab"}),
                  &value);
        }
        if (description.contains("components")) components(*built, description["components"], scope, origin);
        if (description.contains("children")) {
            const nlohmann::json& children = description["children"];
            if (!children.is_array()) {
                fault(origin, built->path(), "\"children\": expected an array", &children);
            } else {
                const Depth below{depth.objects + 1, depth.prefabs};
                for (std::size_t i = 0; i < children.size(); ++i)
                    object(children[i], built, scope, origin, below, "children[" + std::to_string(i) + "]");
            }
        }
        return built;
    }

    void components(SceneObject& owner, const nlohmann::json& list, const Scope& scope,
                    const std::string& origin) {
        if (!list.is_array()) {
            fault(origin, owner.path(), "\"components\": expected an array", &list);
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            const nlohmann::json& entry = list[i];
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
                fault(origin, owner.path(),
                      "components[" + std::to_string(i) + "]: a component needs a \"type\" text", &entry);
                continue;
            }
            if (m_components >= maxSceneComponents) {
                if (!std::exchange(m_tooManyComponents, true))
                    fault(origin, owner.path(),
                          "components[" + std::to_string(i) +
                              "]: the scene and its prefabs describe more than " +
                              std::to_string(maxSceneComponents) +
                              " components, the most a scene may have; the rest were not built",
                          &entry);
                return;
            }
            ++m_components;
            const std::string typeName = entry["type"].get<std::string>();
            const ComponentType* type = m_loader.m_registry.find(typeName);
            if (!type) {
                fault(origin, owner.path(),
                      "unknown component type " + quotedExcerpt(typeName) +
                          didYouMean(typeName, m_loader.m_registry.names()),
                      &entry["type"]);
                continue;
            }
            Component& component = owner.addComponent(*type);
            enabled(component, entry, origin);
            m_pending.push_back({&component, &entry, true, &scope, &origin});
        }
    }

    void enabled(Component& component, const nlohmann::json& fields, const std::string& origin) {
        // A value that is not an object passes silently here, since finish reports it when it
        // reaches the queued fields.
        if (!fields.is_object() || !fields.contains("enabled")) return;
        if (fields["enabled"].is_boolean())
            component.setEnabled(fields["enabled"].get<bool>());
        else
            fault(origin, component.object().path(),
                  component.type().name() + ".enabled: expected true or false", &fields["enabled"]);
    }

    // The prefabs a description brings into play by name, each with how: those it places, and those
    // a field that names a prefab gives in its components or their overrides ("NpcSpawner.npcPrefab").
    void namedPrefabs(const nlohmann::json& description,
                      std::vector<std::pair<std::string, std::string>>& named) const {
        if (description.is_array()) {
            for (const nlohmann::json& item : description)
                namedPrefabs(item, named);
            return;
        }
        if (!description.is_object()) return;
        const auto fieldsOf = [&](const std::string& typeName, const nlohmann::json& fields) {
            const ComponentType* type = m_loader.m_registry.find(typeName);
            if (!type || !fields.is_object()) return;
            for (const ComponentType::Field& field : type->fields()) {
                if (!field.namesPrefab || !fields.contains(field.name)) continue;
                const nlohmann::json& value = fields[field.name];
                for (const nlohmann::json& each : value.is_array() ? value : nlohmann::json::array({value}))
                    if (each.is_string()) named.emplace_back(each.get<std::string>(), typeName + "." + field.name);
            }
        };
        for (const auto& [key, value] : description.items()) {
            if (key == "prefab" && value.is_string()) {
                named.emplace_back(value.get<std::string>(), "");
            } else if (key == "components" && value.is_array()) {
                for (const nlohmann::json& entry : value)
                    if (entry.is_object() && entry.contains("type") && entry["type"].is_string())
                        fieldsOf(entry["type"].get<std::string>(), entry);
            } else if (key == "components" && value.is_object()) {
                for (const auto& [typeName, fields] : value.items())
                    fieldsOf(typeName, fields);
            }
            if (value.is_structured()) namedPrefabs(value, named);
        }
    }

    // How the prefab `name` comes back into play through what it places and spawns ("Breeder spawns
    // Breeder by NpcSpawner.npcPrefab"), or nothing. A spawner whose copies spawn it again fills the
    // scene within a frame. A prefab that only places itself has its own line (it contains itself).
    const std::string& spawnCycle(const std::string& name) {
        if (const auto known = m_spawnCycles.find(name); known != m_spawnCycles.end()) return known->second;
        std::string& cycle = m_spawnCycles[name];
        // Depth first over the prefab files, each visited once.
        struct Step {
            std::string prefab;
            std::vector<std::pair<std::string, std::string>> named; // prefab, and the field or ""
            std::size_t next = 0;
            std::string how;     // how the step before reached this prefab
            bool spawned = false; // a spawn on the way here
        };
        const auto reach = [](const std::string& from, const std::string& to, const std::string& field) {
            return from + (field.empty() ? " places " : " spawns ") + to + (field.empty() ? "" : " by " + field);
        };
        std::set<std::string> visited{name};
        std::vector<Step> path;
        const auto enter = [&](const std::string& prefab, std::string how, bool spawned) {
            Step step{prefab, {}, 0, std::move(how), spawned};
            std::string ignored;
            if (isPrefabName(prefab) && !m_unreadablePrefabs.contains(prefab))
                if (const CachedPrefab* read = readPrefab(prefab, ignored))
                    namedPrefabs(read->description, step.named);
            path.push_back(std::move(step));
        };
        enter(name, "", false);
        while (!path.empty()) {
            Step& top = path.back();
            if (top.next == top.named.size()) {
                path.pop_back();
                continue;
            }
            const std::pair<std::string, std::string> named = top.named[top.next++];
            const std::string& next = named.first;
            const std::string& field = named.second;
            const bool spawned = top.spawned || !field.empty();
            if (next == name && spawned) {
                for (std::size_t i = 1; i < path.size(); ++i)
                    cycle += path[i].how + ", ";
                cycle += reach(top.prefab, name, field);
                return cycle;
            }
            if (visited.insert(next).second) enter(next, reach(top.prefab, next, field), spawned);
        }
        return cycle;
    }

    // Prefabs are named, not addressed: a name never reaches outside content/prefabs/.
    static bool isPrefabName(const std::string& name) {
        return !name.empty() && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
               !name.starts_with(".");
    }

    // What a prefab brings into play at most: the objects it places, and those its spawners bring
    // (each copy with what it places and spawns in turn). A prefab that comes back has no end.
    struct Reach {
        double placed = 0;
        double spawned = 0;
    };
    Reach reach(const std::string& name, bool spawned = false) {
        constexpr double endless = std::numeric_limits<double>::infinity();
        if (const auto known = m_reaches.find(name); known != m_reaches.end()) return known->second;
        // As far as prefabs may nest, and no further: what lies deeper is not built, and a chain of
        // spawns that long is taken as endless.
        if (m_reachDepth >= maxPrefabDepth) return {0, spawned ? endless : 0};
        ++m_reachDepth;
        // While it is followed, a way back is endless: placed (its own line says it contains itself),
        // or spawned, through a spawn on the way.
        m_reaches[name] = {endless, 0};
        Reach found;
        std::string ignored;
        if (isPrefabName(name) && !m_unreadablePrefabs.contains(name))
            if (const CachedPrefab* read = readPrefab(name, ignored)) found = reachOf(read->description);
        --m_reachDepth;
        return m_reaches[name] = found;
    }
    Reach reachOf(const nlohmann::json& description) {
        Reach reached;
        if (!description.is_object()) return reached;
        if (description.contains("prefab") && description["prefab"].is_string())
            return reach(description["prefab"].get<std::string>());
        reached.placed = 1;
        if (description.contains("components") && description["components"].is_array())
            for (const nlohmann::json& entry : description["components"])
                reached.spawned += spawnedBy(entry);
        if (description.contains("children") && description["children"].is_array())
            for (const nlohmann::json& child : description["children"]) {
                const Reach below = reachOf(child);
                reached.placed += below.placed;
                reached.spawned += below.spawned;
            }
        return reached;
    }
    // What one component's entry spawns: its count of copies of each prefab it names, each copy with
    // all it brings. A count not given is the type's default.
    double spawnedBy(const nlohmann::json& entry) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) return 0;
        const ComponentType* type = m_loader.m_registry.find(entry["type"].get<std::string>());
        if (!type) return 0;
        const auto count = std::find_if(type->fields().begin(), type->fields().end(),
                                        [](const ComponentType::Field& field) { return field.countsCopies; });
        if (count == type->fields().end()) return 0;
        nlohmann::json copies = entry.contains(count->name) ? entry[count->name] : count->write(*FreshComponent(*type));
        const double each = copies.is_number() ? std::max(copies.get<double>(), 0.0) : 0.0;
        if (each == 0) return 0;
        double spawned = 0;
        for (const ComponentType::Field& field : type->fields()) {
            if (!field.namesPrefab || !entry.contains(field.name) || !entry[field.name].is_string()) continue;
            const Reach copy = reach(entry[field.name].get<std::string>(), true);
            spawned += each * (copy.placed + copy.spawned);
        }
        return spawned;
    }
    static std::string countText(double count) {
        if (!std::isfinite(count) || count >= 1e18) return "more than a billion billion";
        return std::to_string(static_cast<std::uint64_t>(count));
    }

    // A prefab file from the cache, or read into it; null with `error` when it cannot be read. `name`
    // must be a prefab name.
    const CachedPrefab* readPrefab(const std::string& name, std::string& error) {
        PrefabCache& cache = m_loader.m_prefabs;
        if (const auto found = cache.find(name); found != cache.end()) return &found->second;
        CachedPrefab read;
        read.file = m_loader.prefabPath(name).string();
        if (!readJsonFile(read.file, read.description, error, nullptr, &read.bytes)) return nullptr;
        return &cache.emplace(name, std::move(read)).first->second;
    }

    // `at` is the instance's "prefab" value, if there is an instance.
    const CachedPrefab* prefab(const std::string& name, const std::string& origin, const std::string& where,
                               const nlohmann::json* at) {
        if (!isPrefabName(name)) {
            fault(origin, where, "prefab " + quotedExcerpt(name) + ": expected a prefab name without folders",
                  at);
            return nullptr;
        }
        // A file read once and found bad has its line already; every other instance of it is left out.
        if (m_unreadablePrefabs.contains(name)) return nullptr;
        std::string error;
        const CachedPrefab* cached = readPrefab(name, error);
        if (!cached) {
            m_unreadablePrefabs.insert(name);
            fault(origin, where, origin.empty() ? error : "prefab " + quotedExcerpt(name) + ": " + error, at);
            return nullptr;
        }
        // The positions of the values where the cache keeps them.
        if (m_loader.m_withPositions && !m_positions.contains(cached->file)) {
            JsonSourceMap& positions = m_prefabPositions[cached->file];
            if (recordJsonPositions(cached->file, cached->description, positions))
                m_positions[cached->file] = &positions;
        }
        return cached;
    }

    SceneObject* prefabInstance(const std::string& name, SceneObject* parent, const std::string* instanceName,
                                const std::string& origin, Depth depth, const nlohmann::json* at = nullptr) {
        // Checked alone, the prefab has no instance to point at; the file names itself.
        const auto placeOfInstance = [&] {
            return origin.empty() ? std::string() : childPath(parent, instanceName ? *instanceName : name);
        };
        if (std::find(m_prefabChain.begin(), m_prefabChain.end(), name) != m_prefabChain.end()) {
            std::string chain;
            for (const std::string& outer : m_prefabChain)
                chain += outer + " -> ";
            fault(origin, placeOfInstance(),
                  "prefab " + quotedExcerpt(name) + " contains itself (" + chain + name + ")", at);
            return nullptr;
        }
        if (depth.prefabs >= maxPrefabDepth) {
            // Once for each prefab, however many of its instances are that deep.
            if (!m_tooDeepPrefabs.contains(name)) {
                m_tooDeepPrefabs.insert(name);
                fault(origin, placeOfInstance(),
                      "prefab " + quotedExcerpt(name) + " nests more than " + std::to_string(maxPrefabDepth) +
                          " deep",
                      at);
            }
            return nullptr;
        }
        const CachedPrefab* cached = prefab(name, origin, placeOfInstance(), at);
        if (!cached) return nullptr;
        if (const std::string& cycle = spawnCycle(name); !cycle.empty()) {
            // Once for each prefab, however many of its instances there are.
            // Checked alone, the prefab's own file is the place.
            if (m_cyclesReported.insert(name).second)
                fault(origin.empty() ? cached->file : origin, placeOfInstance(),
                      "prefab " + quotedExcerpt(name) + " brings copies of itself into play without end (" +
                          cycle + ")",
                      origin.empty() ? &cached->description : at);
            return nullptr;
        }
        if (const double spawned = reach(name).spawned; spawned > static_cast<double>(maxSceneObjects)) {
            if (m_cyclesReported.insert(name).second)
                fault(origin.empty() ? cached->file : origin, placeOfInstance(),
                      "prefab " + quotedExcerpt(name) + " spawns up to " + countText(spawned) +
                          " objects into play, its copies' spawns included, more than the " +
                          std::to_string(maxSceneObjects) + " a scene may have",
                      origin.empty() ? &cached->description : at);
            return nullptr;
        }
        m_prefabBytes += cached->bytes;
        if (m_prefabBytes > maxPrefabBytes) {
            if (!std::exchange(m_tooMuchPrefabData, true))
                fault(origin, placeOfInstance(),
                      "prefab " + quotedExcerpt(name) + ": the scene's prefab instances read more than " +
                          std::to_string(maxPrefabBytes >> 20) +
                          " MB of prefab files, the most a scene may build; the rest were not built",
                      at);
            return nullptr;
        }
        const nlohmann::json* description = &cached->description;
        result.prefabs.insert(name);
        // References inside the prefab file resolve from the instance's root, which exists only
        // once built; the scope learns it then.
        Scope& scope = m_scopes.emplace_back(nullptr, nullptr);
        m_prefabChain.push_back(name);
        SceneObject* root = object(*description, parent, scope, cached->file,
                                   {depth.objects, depth.prefabs + 1}, "", instanceName);
        m_prefabChain.pop_back();
        if (root) scope = Scope(nullptr, root);
        return root;
    }

    SceneObject* instance(const nlohmann::json& description, SceneObject* parent, const Scope& scope,
                          const std::string& origin, Depth depth, const std::string& slot,
                          const std::string* instanceName) {
        if (!description["prefab"].is_string()) {
            fault(origin, parent ? parent->path() : "",
                  slotted(slot, "\"prefab\": expected a prefab name, found " +
                                    std::string(description["prefab"].type_name())),
                  &description["prefab"]);
            return nullptr;
        }
        // The instance's name is given before the prefab is built, so that every line about its
        // contents names the objects by the paths they end up with.
        std::string ownName;
        const bool namedHere =
            !instanceName && description.contains("name") && description["name"].is_string();
        if (namedHere) {
            ownName = description["name"].get<std::string>();
            if (std::string problem = nameProblem(ownName); !problem.empty())
                fault(origin, childPath(parent, ownName), problem, &description["name"]);
            instanceName = &ownName;
        }
        const bool nameGiven = instanceName != nullptr;
        SceneObject* root = prefabInstance(description["prefab"].get<std::string>(), parent, instanceName,
                                           origin, depth, &description["prefab"]);
        if (!root) return nullptr;
        m_objectSources[root] = {&origin, &description};
        for (const auto& [key, value] : description.items()) {
            if (key == "prefab" || key == "overrides" || (key == "name" && nameGiven)) continue;
            if (placement(*root, key, value, origin)) continue;
            fault(origin, root->path(),
                  "unknown key " + quotedExcerpt(key) +
                      " for a prefab instance (expected prefab, name, tag, layer, active, "
                      "position, rotation, scale or overrides)" +
                      didYouMean(key, {"prefab", "name", "tag", "layer", "active", "position", "rotation",
                                       "scale", "overrides"}),
                  &value);
        }
        if (description.contains("overrides")) overrides(*root, description["overrides"], scope, origin);
        return root;
    }

    // "overrides": {"": {...}, "Wheels/Front": {"active": false, "components": {"Renderer": {...}}}}
    void overrides(SceneObject& root, const nlohmann::json& list, const Scope& scope,
                   const std::string& origin) {
        if (!list.is_object()) {
            fault(origin, root.path(),
                  "\"overrides\": expected an object keyed by object paths inside the prefab", &list);
            return;
        }
        for (const auto& [path, changes] : list.items()) {
            std::string error;
            SceneObject* target =
                path.empty() || path == "." ? &root : followPath(root.children(), path, error);
            if (!target) {
                fault(origin, root.path(),
                      "override of " + quotedExcerpt(path) + ": " + error + " inside the prefab", &changes);
                continue;
            }
            if (!changes.is_object()) {
                fault(origin, target->path(),
                      "override: expected an object, found " + std::string(changes.type_name()), &changes);
                continue;
            }
            for (const auto& [key, value] : changes.items()) {
                if (key == "components") {
                    componentOverrides(*target, value, scope, origin);
                } else if (!placement(*target, key, value, origin)) {
                    fault(
                        origin, target->path(),
                        "unknown override key " + quotedExcerpt(key) +
                            " (expected name, tag, layer, active, position, rotation, scale or components)" +
                            didYouMean(key, {"name", "tag", "layer", "active", "position", "rotation",
                                             "scale", "components"}),
                        &value);
                }
            }
        }
    }

    void componentOverrides(SceneObject& target, const nlohmann::json& byType, const Scope& scope,
                            const std::string& origin) {
        if (!byType.is_object()) {
            fault(origin, target.path(),
                  "override \"components\": expected an object keyed by component type", &byType);
            return;
        }
        for (const auto& [typeName, fields] : byType.items()) {
            Component* component = nullptr;
            for (Component* candidate : target.components())
                if (candidate->type().name() == typeName) {
                    component = candidate;
                    break;
                }
            if (!component) {
                std::vector<std::string> carried;
                for (const auto& candidate : target.components())
                    carried.push_back(candidate->type().name());
                fault(origin, target.path(),
                      "override of " + excerpt(typeName) + ": the object has no " + excerpt(typeName) +
                          " component" + didYouMean(typeName, carried),
                      &fields);
                continue;
            }
            enabled(*component, fields, origin);
            m_pending.push_back({component, &fields, false, &scope, &origin});
        }
    }

    void assign(Component& component, const ComponentType::Field& field, const nlohmann::json& value,
                const ReferenceResolver& scope, const std::string& origin) {
        std::string error = field.read(component, value, scope);
        if (error.empty() && field.range) error = field.range->outside(field.write(component));
        if (!error.empty()) {
            fault(origin, component.object().path(),
                  component.type().name() + "." + field.name + ": " + error, &value);
            m_failedReads.insert({&component, &field});
        }
    }

    // Each field value of the scene data, in the order they are read, with the field it sets (null
    // when the component's type has none of that name).
    template <class Visit> void forEachFieldValue(const PendingFields& pending, Visit visit) const {
        const ComponentType& type = pending.component->type();
        for (const auto& [key, value] : pending.fields->items()) {
            if (key == "enabled" || (pending.componentEntry && key == "type")) continue;
            visit(key, value, type.field(key));
        }
    }

    // Each value a --set option gives, with the component and field it sets, in the order they are
    // read, after the scene data's.
    template <class Visit> void forEachRunOverride(Visit visit) const {
        for (const auto& [target, value] : m_loader.m_overrides) {
            const std::size_t dot = target.find('.');
            if (dot == std::string::npos) continue;
            const std::string_view typeName = std::string_view(target).substr(0, dot);
            const std::string_view fieldName = std::string_view(target).substr(dot + 1);
            for (SceneObject* object : result.objects)
                for (Component* component : object->components()) {
                    if (component->type().name() != typeName) continue;
                    if (const ComponentType::Field* field = component->type().field(fieldName))
                        visit(*component, *field, value, "--set " + target);
                }
        }
    }

    void finish() {
        for (const PendingFields& pending : m_pending) {
            Component& component = *pending.component;
            const ComponentType& type = component.type();
            if (!pending.fields->is_object()) {
                fault(*pending.origin, component.object().path(),
                      type.name() + ": expected an object of fields, found " + pending.fields->type_name(),
                      pending.fields);
                continue;
            }
            forEachFieldValue(pending, [&](const std::string& key, const nlohmann::json& value,
                                           const ComponentType::Field* field) {
                if (field) {
                    assign(component, *field, value, *pending.scope, *pending.origin);
                    return;
                }
                const std::string closest = closestName(key, type.fieldNames());
                std::string known;
                for (const auto& f : type.fields())
                    known += (known.empty() ? "" : ", ") + f.name;
                fault(*pending.origin, component.object().path(),
                      type.name() + "." + excerpt(key) + ": unknown field " +
                          (!closest.empty()
                               ? "(did you mean \"" + closest + "\"?)"
                               : "(" + type.name() + (known.empty() ? " has none" : " has " + known) + ")"),
                      &value);
            });
        }
        applyRunOverrides();
        checkContracts();
        for (const auto& [object, source] : m_objectSources)
            if (source.origin == m_dataOrigin) result.descriptions[object] = source.at;
        if (m_loader.m_withPositions) notePlaces();
        if (m_unlistedFaults > 0)
            result.faults.push_back("... and " + std::to_string(m_unlistedFaults) + " more fault line" +
                                    (m_unlistedFaults == 1 ? "" : "s") + " not listed");
    }

    void applyRunOverrides() {
        const Scope scope(&result.roots, nullptr);
        forEachRunOverride(
            [&](Component& component, const ComponentType::Field& field, const nlohmann::json& value,
                const std::string& origin) { assign(component, field, value, scope, origin); });
    }

    // Where things stand in the files, for `patrol check`; read again from the scene data rather than
    // noted as the scene builds, since a load asks for none of it.
    void notePlaces() {
        for (const auto& [object, source] : m_objectSources)
            result.objectPlaces[object] = place(*source.origin, source.at);
        for (const auto& [object, source] : m_tagSources)
            result.tagPlaces[object] = place(*source.origin, source.at);
        for (const PendingFields& pending : m_pending) {
            if (pending.componentEntry)
                result.componentPlaces[pending.component] = place(*pending.origin, pending.fields);
            if (!pending.fields->is_object()) continue;
            forEachFieldValue(pending, [&](const std::string& key, const nlohmann::json& value,
                                           const ComponentType::Field* field) {
                if (field) result.fieldPlaces[{pending.component, key}] = place(*pending.origin, &value);
            });
        }
        forEachRunOverride([&](Component& component, const ComponentType::Field& field, const nlohmann::json&,
                               const std::string& origin) {
            result.fieldPlaces[{&component, field.name}] = origin;
        });
    }

    // The array lengths and references the components' operations rely on. A field whose value was
    // refused already has its line; its length says nothing more.
    void checkContracts() {
        const auto refused = [this](const Component* component, const ComponentType::Field* field) {
            return !m_failedReads.empty() && m_failedReads.contains({component, field});
        };
        for (SceneObject* object : result.objects)
            for (Component* component : object->components()) {
                const ComponentType& type = component->type();
                for (const ComponentType::Field& field : type.fields()) {
                    if (!field.required && field.minLength == 0 && field.sameLengthAs.empty()) continue;
                    if (refused(component, &field)) continue;
                    auto report = [&](const std::string& message) {
                        const FieldSource source = sourceOf(*component, field);
                        fault(source.origin, object->path(), type.name() + "." + field.name + ": " + message,
                              source.at);
                    };
                    const std::size_t length = field.length(*component);
                    const auto uses = [&] {
                        return type.name() + " uses positions up to " + std::to_string(field.minLength - 1);
                    };
                    if (field.minLength > 0 && length < field.minLength) {
                        report("has " + std::to_string(length) + " elements, but " + uses() +
                               " (expected at least " + std::to_string(field.minLength) + ")");
                    } else if (field.minLength > 0 && field.isArray) {
                        // An empty reference at a used position fails at that step just as a
                        // missing one would.
                        const nlohmann::json written = field.write(*component);
                        for (std::size_t i = 0; i < field.minLength && i < written.size(); ++i)
                            if (written[i].is_null())
                                report("element " + std::to_string(i) + " is empty, but " + uses());
                    }
                    if (field.required && length == 0) report("is empty, but " + type.name() + " needs it");
                    const ComponentType::Field* partner =
                        field.sameLengthAs.empty() ? nullptr : type.field(field.sameLengthAs);
                    if (partner && !refused(component, partner)) {
                        const std::size_t partnerLength = partner->length(*component);
                        if (length != partnerLength)
                            report("has " + std::to_string(length) + " elements, but " + type.name() + "." +
                                   partner->name + " has " + std::to_string(partnerLength) +
                                   " (one for each, so the two must be as long)");
                    }
                }
            }
    }

    // The file and value that last set the field: a --set option, else the last of the component's
    // field values in the scene data that gives it, else the component's entry that declared it.
    FieldSource sourceOf(const Component& component, const ComponentType::Field& field) const {
        std::optional<FieldSource> last;
        forEachRunOverride([&](const Component& set, const ComponentType::Field& setField,
                               const nlohmann::json&, const std::string& origin) {
            if (&set == &component && &setField == &field) last = FieldSource{origin, nullptr};
        });
        if (last) return *last;
        for (auto pending = m_pending.rbegin(); pending != m_pending.rend(); ++pending) {
            if (pending->component != &component || !pending->fields->is_object()) continue;
            forEachFieldValue(*pending, [&](const std::string&, const nlohmann::json& value,
                                            const ComponentType::Field* set) {
                if (set == &field) last = FieldSource{*pending->origin, &value};
            });
            if (last) return *last;
        }
        for (const PendingFields& pending : m_pending)
            if (pending.component == &component && pending.componentEntry)
                return {*pending.origin, pending.fields};
        return {"(scene)", nullptr};
    }

    SceneLoader& m_loader;
    std::deque<Scope> m_scopes; // stable addresses: pending fields point at them
    std::vector<PendingFields> m_pending;
    std::map<std::string, JsonSourceMap> m_prefabPositions;  // by file, when asked for
    std::map<std::string, const JsonSourceMap*> m_positions; // by origin: scene and prefabs
    std::vector<std::string> m_prefabChain;                  // the prefabs being built, outermost first
    std::set<std::string> m_unreadablePrefabs;
    std::set<std::string> m_tooDeepPrefabs;
    std::map<std::string, std::string> m_spawnCycles; // by prefab: how it comes back, or nothing
    std::set<std::string> m_cyclesReported; // prefabs refused for what they bring back or spawn
    std::map<std::string, Reach> m_reaches;
    int m_reachDepth = 0;
    // What the scene has taken of its bounds: objects (and how many of them could not be built),
    // components and prefab data read.
    std::size_t m_objectRoom;
    std::size_t m_unbuilt = 0;
    std::size_t m_components = 0;
    std::uintmax_t m_prefabBytes = 0;
    bool m_tooManyComponents = false;
    bool m_tooMuchPrefabData = false;
    std::size_t m_unlistedFaults = 0;
    std::map<const SceneObject*, Source> m_objectSources;
    const std::string* m_dataOrigin = nullptr; // the scene data's own origin, beside its prefab files
    std::map<const SceneObject*, Source> m_tagSources;
    std::set<FieldSite> m_failedReads;
};

SceneLoader::Result SceneLoader::buildScene(const nlohmann::json& scene, const std::string& origin,
                                            const JsonSourceMap* positions) {
    // A new Build for each call keeps the state of one scene out of the next; the prefab cache in
    // the loader is what they share.
    Build build(*this);
    build.sceneObjects(scene, origin, positions);
    // A member is not moved out implicitly on return, so without std::move the lists and maps
    // would be copied.
    return std::move(build.result);
}

SceneLoader::Result SceneLoader::buildEntry(const nlohmann::json& description, const std::string& origin,
                                            const std::vector<SceneObject*>& sceneRoots) {
    Build build(*this);
    build.entry(description, origin, sceneRoots);
    return std::move(build.result);
}

SceneLoader::Result SceneLoader::buildPrefab(const std::string& prefabName) {
    Build build(*this);
    // Goes through the same steps as a scene, so a prefab checked alone gets the field, override
    // and length checks too.
    build.prefabAlone(prefabName);
    return std::move(build.result);
}

std::filesystem::path SceneLoader::prefabPath(const std::string& prefabName) const {
    // The text of this path is also the origin in faults about the prefab's contents and the key
    // of its positions, so the same name must give the same text each time.
    return m_contentDir / "prefabs" / (prefabName + ".json");
}

} // namespace patrol
