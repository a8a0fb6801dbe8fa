#include "engine/SceneLoader.h"

#include "engine/JsonFile.h"
#include "platform/Component.h"
#include "platform/ComponentType.h"
#include "platform/LifecycleDriver.h"
#include "platform/SceneObject.h"

#include <glm/gtx/euler_angles.hpp>

#include <algorithm>
#include <deque>

namespace patrol {

namespace {

constexpr int maxPrefabDepth = 16;

// Where references of one piece of scene data are looked up: from the scene's root objects, or
// (inside a prefab file) from the prefab instance's root.
class Scope : public ReferenceResolver {
public:
    Scope(const std::vector<SceneObject*>* sceneRoots, SceneObject* prefabRoot)
        : m_sceneRoots(sceneRoots), m_prefabRoot(prefabRoot) {}

    SceneObject* resolve(std::string_view path, std::string& error) const override {
        if (m_prefabRoot) {
            if (path.empty() || path == ".") return m_prefabRoot;
            if (SceneObject* found = m_prefabRoot->find(path)) return found;
            error = "no object at \"" + std::string(path) + "\" inside the prefab";
            return nullptr;
        }
        const std::size_t slash = path.find('/');
        const std::string_view rootName = path.substr(0, slash);
        for (SceneObject* root : *m_sceneRoots) {
            if (root->name() != rootName) continue;
            if (slash == std::string_view::npos) return root;
            if (SceneObject* found = root->find(path.substr(slash + 1))) return found;
        }
        error = "no object at \"" + std::string(path) + "\"";
        return nullptr;
    }

private:
    const std::vector<SceneObject*>* m_sceneRoots;
    SceneObject* m_prefabRoot;
};

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

glm::quat rotationFromDegrees(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z));
}

} // namespace

class SceneLoader::Build {
public:
    Build(SceneLoader& loader) : m_loader(loader) {}

    Result result;

    void sceneObjects(const nlohmann::json& scene, const std::string& origin) {
        if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
            fault(origin, "", "expected an object with an \"objects\" array");
            return;
        }
        for (const auto& [key, value] : scene.items())
            if (key != "objects") fault(origin, "", "unknown key " + quoted(key) + " (expected \"objects\")");
        const Scope* scope = &m_scopes.emplace_back(&result.roots, nullptr);
        for (const nlohmann::json& description : scene["objects"])
            if (SceneObject* root = object(description, nullptr, *scope, origin, 0)) result.roots.push_back(root);
        finish();
    }

    void prefabAlone(const std::string& prefabName) {
        if (SceneObject* root = prefabInstance(prefabName, nullptr, "(prefab check)", 0)) result.roots.push_back(root);
        finish();
    }

private:
    struct PendingFields {
        Component* component;
        nlohmann::json fields;
        const Scope* scope;
        std::string origin;
    };

    void fault(const std::string& origin, const std::string& objectPath, const std::string& message) {
        result.faults.push_back(origin + ": " + (objectPath.empty() ? "" : "object " + quoted(objectPath) + ": ") + message);
    }

    SceneObject* newObject(const std::string& name, SceneObject* parent) {
        auto& object = result.objects.emplace_back(std::make_unique<SceneObject>(m_loader.m_runtime, name));
        object->setParent(parent);
        return object.get();
    }

    // Name, tag, layer, active and transform: the keys a plain object, a prefab instance and an
    // override share. Returns whether `key` was one of them.
    bool placement(SceneObject& object, const std::string& key, const nlohmann::json& value, const std::string& origin) {
        auto vector3 = [&](glm::vec3& out) {
            if (value.is_array() && value.size() == 3 &&
                std::all_of(value.begin(), value.end(), [](auto& v) { return v.is_number(); })) {
                out = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
                return true;
            }
            fault(origin, object.path(), quoted(key) + ": expected an array of 3 numbers");
            return false;
        };
        glm::vec3 v{};
        if (key == "name") {
            if (value.is_string())
                object.setName(value.get<std::string>());
            else
                fault(origin, object.path(), "\"name\": expected a text");
        } else if (key == "tag") {
            if (value.is_string())
                object.setTag(value.get<std::string>());
            else
                fault(origin, object.path(), "\"tag\": expected a text");
        } else if (key == "layer") {
            if (value.is_number_integer())
                object.setLayer(value.get<int>());
            else
                fault(origin, object.path(), "\"layer\": expected an integer");
        } else if (key == "active") {
            if (value.is_boolean())
                LifecycleDriver::setActiveSelfQuietly(object, value.get<bool>());
            else
                fault(origin, object.path(), "\"active\": expected true or false");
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

    SceneObject* object(const nlohmann::json& description, SceneObject* parent, const Scope& scope,
                        const std::string& origin, int depth) {
        if (!description.is_object()) {
            fault(origin, parent ? parent->path() : "", "expected an object description, found " +
                                                            std::string(description.type_name()));
            return nullptr;
        }
        if (description.contains("prefab")) return instance(description, parent, scope, origin, depth);
        if (!description.contains("name") || !description["name"].is_string()) {
            fault(origin, parent ? parent->path() : "", "an object needs a \"name\" text");
            return nullptr;
        }
        SceneObject* built = newObject(description["name"].get<std::string>(), parent);
        for (const auto& [key, value] : description.items()) {
            if (placement(*built, key, value, origin) || key == "components" || key == "children") continue;
            fault(origin, built->path(), "unknown key " + quoted(key) +
                                             " (expected name, tag, layer, active, position, rotation, scale, "
                                             "components, children or prefab)");
        }
        if (description.contains("components")) components(*built, description["components"], scope, origin);
        if (description.contains("children")) {
            if (!description["children"].is_array())
                fault(origin, built->path(), "\"children\": expected an array");
            else
                for (const nlohmann::json& child : description["children"]) object(child, built, scope, origin, depth);
        }
        return built;
    }

    void components(SceneObject& owner, const nlohmann::json& list, const Scope& scope, const std::string& origin) {
        if (!list.is_array()) {
            fault(origin, owner.path(), "\"components\": expected an array");
            return;
        }
        for (const nlohmann::json& entry : list) {
            if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
                fault(origin, owner.path(), "a component needs a \"type\" text");
                continue;
            }
            const std::string typeName = entry["type"].get<std::string>();
            const ComponentType* type = m_loader.m_registry.find(typeName);
            if (!type) {
                fault(origin, owner.path(), "unknown component type " + quoted(typeName));
                continue;
            }
            Component& component = owner.addComponent(type->create());
            nlohmann::json fields = entry;
            fields.erase("type");
            if (fields.contains("enabled")) {
                if (fields["enabled"].is_boolean())
                    component.setEnabled(fields["enabled"].get<bool>());
                else
                    fault(origin, owner.path(), typeName + ".enabled: expected true or false");
                fields.erase("enabled");
            }
            m_pending.push_back({&component, std::move(fields), &scope, origin});
        }
    }

    const nlohmann::json* prefab(const std::string& name, const std::string& origin, const std::string& where) {
        // Prefabs are named, not addressed: a name never reaches outside content/prefabs/.
        if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.starts_with(".")) {
            fault(origin, where, "prefab " + quoted(name) + ": expected a prefab name without folders");
            return nullptr;
        }
        auto cached = m_prefabs.find(name);
        if (cached != m_prefabs.end()) return &cached->second;
        nlohmann::json json;
        std::string error;
        if (!readJsonFile(m_loader.prefabPath(name), json, error)) {
            fault(origin, where, "prefab " + quoted(name) + ": " + error);
            return nullptr;
        }
        return &m_prefabs.emplace(name, std::move(json)).first->second;
    }

    SceneObject* prefabInstance(const std::string& name, SceneObject* parent, const std::string& origin, int depth) {
        if (depth >= maxPrefabDepth) {
            fault(origin, parent ? parent->path() : "", "prefab " + quoted(name) + " nests more than " +
                                                            std::to_string(maxPrefabDepth) + " deep (does it contain itself?)");
            return nullptr;
        }
        const nlohmann::json* description = prefab(name, origin, parent ? parent->path() : "");
        if (!description) return nullptr;
        // References inside the prefab file resolve from the instance's root, which exists only
        // once built; the scope learns it then.
        Scope& scope = m_scopes.emplace_back(nullptr, nullptr);
        SceneObject* root = object(*description, parent, scope, m_loader.prefabPath(name).string(), depth + 1);
        if (root) scope = Scope(nullptr, root);
        return root;
    }

    SceneObject* instance(const nlohmann::json& description, SceneObject* parent, const Scope& scope,
                          const std::string& origin, int depth) {
        if (!description["prefab"].is_string()) {
            fault(origin, parent ? parent->path() : "", "\"prefab\": expected a prefab name");
            return nullptr;
        }
        SceneObject* root = prefabInstance(description["prefab"].get<std::string>(), parent, origin, depth);
        if (!root) return nullptr;
        for (const auto& [key, value] : description.items()) {
            if (key == "prefab" || key == "overrides" || placement(*root, key, value, origin)) continue;
            fault(origin, root->path(), "unknown key " + quoted(key) +
                                            " for a prefab instance (expected prefab, name, tag, layer, active, "
                                            "position, rotation, scale or overrides)");
        }
        if (description.contains("overrides")) overrides(*root, description["overrides"], scope, origin);
        return root;
    }

    // "overrides": {"": {...}, "Wheels/Front": {"active": false, "components": {"Renderer": {...}}}}
    void overrides(SceneObject& root, const nlohmann::json& list, const Scope& scope, const std::string& origin) {
        if (!list.is_object()) {
            fault(origin, root.path(), "\"overrides\": expected an object of object paths");
            return;
        }
        for (const auto& [path, changes] : list.items()) {
            SceneObject* target = path.empty() ? &root : root.find(path);
            if (!target) {
                fault(origin, root.path(), "override of " + quoted(path) + ": no such object inside the prefab");
                continue;
            }
            if (!changes.is_object()) {
                fault(origin, target->path(), "an override must be an object");
                continue;
            }
            for (const auto& [key, value] : changes.items()) {
                if (key == "components") {
                    componentOverrides(*target, value, scope, origin);
                } else if (!placement(*target, key, value, origin)) {
                    fault(origin, target->path(), "unknown override key " + quoted(key));
                }
            }
        }
    }

    void componentOverrides(SceneObject& target, const nlohmann::json& byType, const Scope& scope,
                            const std::string& origin) {
        if (!byType.is_object()) {
            fault(origin, target.path(), "override \"components\": expected an object keyed by component type");
            return;
        }
        for (const auto& [typeName, fields] : byType.items()) {
            Component* component = nullptr;
            for (const auto& candidate : target.components())
                if (candidate->type().name() == typeName) {
                    component = candidate.get();
                    break;
                }
            if (!component) {
                fault(origin, target.path(), "override of " + typeName + ": the object has no such component");
                continue;
            }
            nlohmann::json values = fields;
            if (values.contains("enabled") && values["enabled"].is_boolean()) {
                component->setEnabled(values["enabled"].get<bool>());
                values.erase("enabled");
            }
            m_pending.push_back({component, std::move(values), &scope, origin});
        }
    }

    void assign(Component& component, const ComponentType::Field& field, const nlohmann::json& value,
                const ReferenceResolver& scope, const std::string& origin) {
        if (std::string error = field.read(component, value, scope); !error.empty())
            fault(origin, component.object().path(), component.type().name() + "." + field.name + ": " + error);
    }

    void finish() {
        for (const PendingFields& pending : m_pending) {
            const ComponentType& type = pending.component->type();
            if (!pending.fields.is_object()) {
                fault(pending.origin, pending.component->object().path(), type.name() + ": expected an object of fields");
                continue;
            }
            for (const auto& [key, value] : pending.fields.items()) {
                const ComponentType::Field* field = type.field(key);
                if (!field) {
                    std::string known;
                    for (const auto& f : type.fields()) known += (known.empty() ? "" : ", ") + f.name;
                    fault(pending.origin, pending.component->object().path(),
                          type.name() + " has no field " + quoted(key) + " (fields: " + (known.empty() ? "none" : known) + ")");
                    continue;
                }
                assign(*pending.component, *field, value, *pending.scope, pending.origin);
            }
        }
        applyRunOverrides();
        checkContracts();
    }

    void applyRunOverrides() {
        const Scope scope(&result.roots, nullptr);
        for (const auto& [target, value] : m_loader.m_overrides) {
            const std::size_t dot = target.find('.');
            const std::string typeName = target.substr(0, dot), fieldName = dot == std::string::npos ? "" : target.substr(dot + 1);
            for (const auto& object : result.objects)
                for (const auto& component : object->components()) {
                    if (component->type().name() != typeName) continue;
                    if (const ComponentType::Field* field = component->type().field(fieldName))
                        assign(*component, *field, value, scope, "--set " + target);
                }
        }
    }

    // The array lengths and references the components' operations rely on.
    void checkContracts() {
        for (const auto& object : result.objects)
            for (const auto& component : object->components()) {
                const ComponentType& type = component->type();
                for (const ComponentType::Field& field : type.fields()) {
                    const std::size_t length = field.length(*component);
                    const std::string where = type.name() + "." + field.name + ": ";
                    if (field.minLength > 0 && length < field.minLength)
                        fault(origin(*component), object->path(),
                              where + "has " + std::to_string(length) + " elements, but " + type.name() +
                                  " uses positions up to " + std::to_string(field.minLength - 1) + " (expected at least " +
                                  std::to_string(field.minLength) + ")");
                    if (field.required && length == 0)
                        fault(origin(*component), object->path(), where + "is empty, but " + type.name() + " needs it");
                }
            }
    }

    std::string origin(const Component& component) const {
        for (auto pending = m_pending.rbegin(); pending != m_pending.rend(); ++pending)
            if (pending->component == &component) return pending->origin;
        return "(scene)";
    }

    SceneLoader& m_loader;
    std::deque<Scope> m_scopes;
    std::vector<PendingFields> m_pending;
    std::map<std::string, nlohmann::json> m_prefabs;
};

SceneLoader::Result SceneLoader::buildScene(const nlohmann::json& scene, const std::string& origin) {
    Build build(*this);
    build.sceneObjects(scene, origin);
    return std::move(build.result);
}

SceneLoader::Result SceneLoader::buildPrefab(const std::string& prefabName) {
    Build build(*this);
    build.prefabAlone(prefabName);
    return std::move(build.result);
}

std::filesystem::path SceneLoader::prefabPath(const std::string& prefabName) const {
    return m_contentDir / "prefabs" / (prefabName + ".json");
}

} // namespace patrol
