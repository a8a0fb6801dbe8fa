/*
 * Takes objects and components through placement, creation, start, contact events and destruction.
 * Placement marks a whole subtree before any creation hook runs, start refuses a component that is
 * not yet created or not active, and destruction works from the children up. Loops that run hooks
 * go by index and read the size again each round, because a hook may append to the list being
 * walked.
 */
#include "platform/object/LifecycleDriver.h"

namespace patrol {

void LifecycleDriver::markPlaced(SceneObject& object) {
    object.m_placed = true;
    for (SceneObject* child : object.m_children)
        markPlaced(*child);
}

void LifecycleDriver::bringIntoScene(SceneObject& object) {
    markPlaced(object);
    const bool parentActive = !object.m_parent || object.m_parent->m_activeInHierarchy;
    // Under an inactive parent the object is only marked as placed; a later activation of the
    // parent reaches it through changeHierarchyActivity, which skips children without that mark.
    if (object.m_activeSelf && parentActive && !object.m_activeInHierarchy)
        object.changeHierarchyActivity(true);
}

void LifecycleDriver::joinScene(Component& component) {
    if (!component.m_destroyed && !component.m_created && component.m_object->m_activeInHierarchy)
        component.becomeActive();
}

void LifecycleDriver::start(Component& component) {
    if (component.m_started || !component.m_created || !component.isActiveAndEnabled()) return;
    // Set before refreshLive, since a component counts as live only once started, and before the
    // hook, so a nested call returns at the guard above.
    component.m_started = true;
    component.refreshLive();
    component.onStarted();
}

namespace {
template <class Deliver> void deliverToCreated(SceneObject& object, Deliver deliver) {
    if (!object.activeInHierarchy()) return;
    for (std::size_t i = 0; i < object.components().size(); ++i)
        deliver(*object.components()[i]);
}
} // namespace

void LifecycleDriver::triggerEntered(SceneObject& object, SceneObject& other) {
    // A hook may end the other object's identity, so the handle is looked up again before each
    // delivery and the remaining components are skipped once it reads empty.
    Handle<SceneObject> otherAlive(&other);
    deliverToCreated(object, [&](Component& c) {
        if (c.m_created && otherAlive) c.onTriggerEntered(other);
    });
}

void LifecycleDriver::collisionEntered(SceneObject& object, SceneObject& other) {
    Handle<SceneObject> otherAlive(&other);
    deliverToCreated(object, [&](Component& c) {
        if (c.m_created && otherAlive) c.onCollisionEntered(other);
    });
}

namespace {
void endIdentity(const Identity& identity) {
    // The lookup filters out an identity without a table and one already ended, for which remove
    // would fail its version assertion.
    if (identity.find()) identity.table->remove(identity.id);
}
} // namespace

void LifecycleDriver::destroy(SceneObject& object) {
    if (object.m_destroyed) return;
    // By position: the lists only grow while the world walks them, and what is added is destroyed too.
    for (std::size_t i = 0; i < object.m_children.size(); ++i)
        destroy(*object.m_children[i]);
    // The old activity is kept for the onDisabled test below, while the hooks already see the
    // object as inactive.
    const bool wasActive = object.m_activeInHierarchy;
    object.m_activeInHierarchy = false;
    for (std::size_t i = 0; i < object.m_components.size(); ++i) {
        Component& component = *object.m_components[i];
        component.setLive(false);
        if (wasActive && component.m_created && component.m_enabled) component.onDisabled();
        component.stopAllSequences();
        if (component.m_created) component.onDestroyed();
        component.m_destroyed = true;
        // Ended only after the component's last hook, so handles to it still resolve inside
        // onDisabled and onDestroyed.
        endIdentity(component.m_identity);
    }
    object.m_destroyed = true;
    endIdentity(object.m_identity);
    // Children that the last hooks added.
    for (std::size_t i = 0; i < object.m_children.size(); ++i)
        destroy(*object.m_children[i]);
}

} // namespace patrol
