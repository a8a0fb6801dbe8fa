#pragma once

#include "platform/object/ComponentType.h"
#include "platform/object/Handle.h"

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace patrol {

class Component;
class ObjectStore;
class Runtime;

// An object of a scene: a name, a tag, a layer, an active flag, a transform in a hierarchy and the
// components it holds. Objects and their components live in their world's storage; they are
// created and destroyed through the Runtime.
class SceneObject {
public:
    // Worlds create objects (ObjectStore::newObject); nothing else does.
    SceneObject(ObjectStore& store, Identity identity, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    Runtime& runtime() const;
    ObjectStore& store() const { return m_store; }
    // Its identity in its world, which handles keep; the id names it in traces.
    const Identity& identity() const { return m_identity; }
    Id id() const { return m_identity.id; }
    bool destroyed() const { return m_destroyed; }

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    bool compareTag(std::string_view tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    void setLayer(int layer) { m_layer = layer; }
    // The path from the scene root, "Canvas/Panels/Home", as scene files and messages name it.
    std::string path() const;

    // Showing and hiding: an object is active in the hierarchy when it and all its parents are.
    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void setActive(bool active);

    // Transform. Local values are relative to the parent; world values compose the hierarchy and
    // are cached until this object or one of its parents changes.
    glm::vec3 localPosition() const { return m_localPosition; }
    glm::quat localRotation() const { return m_localRotation; }
    glm::vec3 localScale() const { return m_localScale; }
    void setLocalPosition(glm::vec3 position);
    void setLocalRotation(glm::quat rotation);
    void setLocalScale(glm::vec3 scale);
    glm::vec3 position() const;
    glm::quat rotation() const;
    void setPosition(glm::vec3 position);
    void setRotation(glm::quat rotation);
    // Euler angles in degrees, applied z, then x, then y (roll, pitch, yaw).
    glm::vec3 eulerAngles() const;
    void setEulerAngles(glm::vec3 degrees);
    // Turns by `degrees` about `axis` given in the object's own axes.
    void rotateLocal(glm::vec3 axis, float degrees);
    glm::vec3 forward() const; // +z
    glm::vec3 right() const;   // +x
    glm::vec3 up() const;      // +y
    glm::vec3 transformPoint(glm::vec3 local) const;
    // From the object's own axes to the world's: its place, rotation and scale composed with its
    // parents'.
    const glm::mat4& worldMatrix() const { return world().matrix; }
    // Changes whenever the world placement (position, rotation or scale) may have changed: by a
    // change of this object's local transform, of a parent's, or by re-parenting. Equal numbers
    // mean an unchanged placement, so a reader that keeps the number can skip unmoved objects.
    std::uint64_t transformVersion() const;

    SceneObject* parent() const { return m_parent; }
    const std::vector<SceneObject*>& children() const { return m_children; }
    // Re-parents; keeps the local transform (the world placement moves with the new parent).
    void setParent(SceneObject* parent);
    // The descendant at a relative path such as "Wheels/Front", or null.
    SceneObject* find(std::string_view path) const;
    // Looking up the hierarchy, this object first: the nearest for which `holds(object)` is true,
    // or null. A hit on a wheel's collider finds the car's health; a part finds its whole.
    template <class Holds> SceneObject* enclosingWhere(const Holds& holds) const {
        for (SceneObject* at = const_cast<SceneObject*>(this); at; at = at->m_parent)
            if (holds(std::as_const(*at))) return at;
        return nullptr;
    }
    // The T on this object or on the nearest of its parents that holds one, or null.
    template <class T> T* enclosing() const {
        T* found = nullptr;
        enclosingWhere([&found](const SceneObject& at) { return (found = at.getComponent<T>()) != nullptr; });
        return found;
    }
    // Whether this object is `whole` or lies within it.
    bool isWithin(const SceneObject& whole) const {
        return enclosingWhere([&whole](const SceneObject& at) { return &at == &whole; }) != nullptr;
    }

    // Components, in the order they were added.
    const std::vector<Component*>& components() const { return m_components; }
    // A new component of `type`. On an object active in the hierarchy it is created and enabled at
    // once, or at the next set point when asked while the world walks its objects (ObjectStore).
    Component& addComponent(const ComponentType& type);
    template <class T> T& addComponent() { return static_cast<T&>(addComponent(T::componentType())); }
    template <class T> T* getComponent() const {
        for (Component* component : m_components)
            if (auto* typed = dynamic_cast<T*>(component)) return typed;
        return nullptr;
    }

    bool survivesLoads() const { return m_survivesLoads; }
    // Placed objects belong to the running world; until then activity changes are only recorded.
    bool placed() const { return m_placed; }
    std::uint32_t sceneLoad() const { return m_sceneLoad; }

private:
    friend class LifecycleDriver;

    void changeHierarchyActivity(bool active);
    // The world transform of the object and its rotation, computed once after each change.
    struct WorldTransform {
        glm::mat4 matrix;
        glm::quat rotation;
    };
    const WorldTransform& world() const;
    // Drops the cached world transforms of the object and all its descendants.
    void transformChanged();

    ObjectStore& m_store;
    Identity m_identity;
    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false; // set when the object joins a loaded scene
    bool m_survivesLoads = false;
    bool m_placed = false;
    bool m_destroyed = false;
    std::uint32_t m_sceneLoad = 0; // which scene load created it
    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    // A cached world transform implies cached ones up the parent chain, so a change stops
    // descending at the first descendant whose cache is already dropped.
    mutable WorldTransform m_world;
    mutable bool m_worldCached = false;
    std::uint64_t m_transformVersion = 0;
    SceneObject* m_parent = nullptr;
    std::vector<SceneObject*> m_children;
    std::vector<Component*> m_components; // held in the world's storage
};

} // namespace patrol
