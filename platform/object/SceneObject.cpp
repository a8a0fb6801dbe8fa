/*
 * Implements a node of the scene tree: its activity, its transform and its components. Activity
 * changes run down the tree and call component hooks, inside a walk of the store so that
 * structural changes wait. World transforms are computed on demand and cached; every setter ends
 * in transformChanged, which drops the caches below it. World-space setters convert to local
 * values first, so only local values are ever stored as the truth.
 */
#include "platform/object/SceneObject.h"

#include "platform/math/Angles.h"
#include "platform/object/Component.h"
#include "platform/object/ComponentType.h"
#include "platform/object/ObjectStore.h"
#include "platform/object/Runtime.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <utility>

namespace patrol {

SceneObject::SceneObject(ObjectStore& store, Identity identity, std::string name)
    : m_store(store), m_identity(identity), m_name(std::move(name)) {}

SceneObject::~SceneObject() = default;

Runtime& SceneObject::runtime() const {
    return m_store.runtime();
}

std::string SceneObject::path() const {
    return m_parent ? m_parent->path() + "/" + m_name : m_name;
}

void SceneObject::setActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    // Before placement only the object's own flag is recorded; LifecycleDriver::bringIntoScene
    // reads it when the object joins.
    if (!m_placed) return;
    m_store.activeSelfChanged(*this);
    const bool parentActive = !m_parent || m_parent->m_activeInHierarchy;
    // Under an inactive parent nothing changes in the hierarchy yet; the new flag takes effect
    // when the parent becomes active.
    if (parentActive && m_activeInHierarchy != active) {
        ObjectStore::Walk walk(m_store);
        changeHierarchyActivity(active);
    }
}

void SceneObject::changeHierarchyActivity(bool active) {
    m_activeInHierarchy = active;
    // By position, over the components and children there were: a hook may add more, which join
    // the scene at the next set point.
    for (std::size_t i = 0, count = m_components.size(); i < count; ++i) {
        // The hook's nested call has already brought the components to the newer state, so going
        // on would undo it for the rest.
        if (m_activeInHierarchy != active) return; // a hook changed the activity back
        if (active)
            m_components[i]->becomeActive();
        else
            m_components[i]->becomeInactive();
    }
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        SceneObject& child = *m_children[i];
        if (!child.m_placed) continue;
        // A child switched off by its own flag stays off with its subtree, and the descent stops
        // as soon as a hook has turned this object back.
        if (child.m_activeSelf && child.m_activeInHierarchy != active && m_activeInHierarchy == active)
            child.changeHierarchyActivity(active);
    }
}

void SceneObject::transformChanged() {
    ++m_transformVersion;
    // A cached object always has cached ancestors, because world() fills the parent first. So an
    // object without a cache has no cached descendants and the walk can end here, which makes
    // repeated setters cheap.
    if (!std::exchange(m_worldCached, false)) return;
    for (SceneObject* child : m_children)
        child->transformChanged();
}

const SceneObject::WorldTransform& SceneObject::world() const {
    if (m_worldCached) return m_world;
    // Translation × rotation × scale, written out: the rotation's columns scaled, the position last.
    const glm::mat3 rotation = glm::mat3_cast(m_localRotation);
    const glm::mat4 local(glm::vec4(rotation[0] * m_localScale.x, 0.0f),
                          glm::vec4(rotation[1] * m_localScale.y, 0.0f),
                          glm::vec4(rotation[2] * m_localScale.z, 0.0f), glm::vec4(m_localPosition, 1.0f));
    if (m_parent) {
        const WorldTransform& parent = m_parent->world();
        // The rotation is carried beside the matrix because the matrix also holds scale, from
        // which a quaternion can't be read directly.
        m_world = {parent.matrix * local, parent.rotation * m_localRotation};
    } else {
        m_world = {local, m_localRotation};
    }
    m_worldCached = true;
    return m_world;
}

// Two equal readings mean the world transform was not touched in between. Filling the cache is
// what lets the next change of an ancestor reach this object's counter.
std::uint64_t SceneObject::transformVersion() const {
    world(); // a change to a cached transform always counts, however far up it is made
    return m_transformVersion;
}

void SceneObject::setLocalPosition(glm::vec3 position) {
    m_localPosition = position;
    transformChanged();
}

void SceneObject::setLocalRotation(glm::quat rotation) {
    m_localRotation = rotation;
    transformChanged();
}

void SceneObject::setLocalScale(glm::vec3 scale) {
    m_localScale = scale;
    transformChanged();
}

glm::vec3 SceneObject::position() const {
    // The object's own rotation and scale don't move its origin, so the parent's matrix is enough.
    // With an unrotated parent at x = 10 scaled by 2, local x = 1 gives 12.
    return m_parent ? glm::vec3(m_parent->worldMatrix() * glm::vec4(m_localPosition, 1.0f)) : m_localPosition;
}

glm::quat SceneObject::rotation() const {
    return world().rotation;
}

void SceneObject::setPosition(glm::vec3 position) {
    // The reverse of position(): in that example world x = 12 becomes local x = 1. The parent's
    // matrix must be invertible, so no ancestor may have a zero scale.
    setLocalPosition(m_parent ? glm::vec3(glm::inverse(m_parent->worldMatrix()) * glm::vec4(position, 1.0f))
                              : position);
}

void SceneObject::setRotation(glm::quat rotation) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    setLocalRotation(m_parent ? glm::inverse(m_parent->rotation()) * rotation : rotation);
}

glm::vec3 SceneObject::eulerAngles() const {
    return eulerDegrees(rotation());
}

void SceneObject::setEulerAngles(glm::vec3 degrees) {
    setRotation(rotationFromEuler(degrees));
}

void SceneObject::rotateLocal(glm::vec3 axis, float degrees) {
    // Multiplying on the right turns about the object's own axes. The result is normalized so that
    // rounding doesn't build up over many small turns; the axis must not be zero.
    setLocalRotation(
        glm::normalize(m_localRotation * glm::angleAxis(glm::radians(degrees), glm::normalize(axis))));
}

glm::vec3 SceneObject::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 SceneObject::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 SceneObject::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}

glm::vec3 SceneObject::transformPoint(glm::vec3 local) const {
    return glm::vec3(worldMatrix() * glm::vec4(local, 1.0f));
}

// The local values stay as they are, so the object generally moves in the world when its parent
// changes. Null makes it a root.
void SceneObject::setParent(SceneObject* parent) {
    if (parent == m_parent) return;
    if (m_parent) std::erase(m_parent->m_children, this);
    m_parent = parent;
    if (m_parent) m_parent->m_children.push_back(this);
    transformChanged();
}

// Descends one name per step: "a/b" is child b of child a. An empty path gives the object itself,
// and among siblings of the same name the first is taken.
SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        auto child = std::find_if(at->m_children.begin(), at->m_children.end(),
                                  [name](const SceneObject* c) { return c->m_name == name; });
        if (child == at->m_children.end()) return nullptr;
        at = *child;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(at);
}

Component& SceneObject::addComponent(const ComponentType& type) {
    Component& added = m_store.newComponent(type);
    added.m_object = this;
    m_components.push_back(&added);
    // On an inactive object the component is only attached; becomeActive is called on it when the
    // object becomes active in the hierarchy.
    if (m_activeInHierarchy) {
        if (m_store.defersJoins()) {
            m_store.joinLater(added);
        } else {
            ObjectStore::Walk walk(m_store);
            added.becomeActive();
        }
    }
    return added;
}

} // namespace patrol
