#pragma once

#include "platform/object/Component.h"
#include "platform/object/SceneObject.h"

#include <cstddef>
#include <cstdint>

namespace patrol {

// The per-frame hooks for which the frame loop keeps a list of the components that have them.
enum class FrameHook : std::size_t { Update, LateUpdate };

// The engine's access to the hooks and private state of the object model. Only the frame loop and
// the scene loader use it.
class LifecycleDriver {
public:
    // Sets the object's hierarchy activity after it has been placed in a scene: creates and
    // enables the components of every object of the subtree that is active in the hierarchy.
    static void bringIntoScene(SceneObject& object);
    // A component added while the world walked its objects, created and enabled now if its object
    // is still active in the hierarchy and it was not created meanwhile.
    static void joinScene(Component& component);
    static void setIdentity(Component& component, Identity identity) { component.m_identity = identity; }
    // The object's list of components, to be kept for a later object: its memory is reused, so a
    // warm world spawns without asking the heap.
    static std::vector<Component*> takeComponentList(SceneObject& object) {
        std::vector<Component*> list = std::move(object.m_components);
        list.clear();
        return list;
    }
    static void giveComponentList(SceneObject& object, std::vector<Component*> list) {
        object.m_components = std::move(list);
    }
    static void setSceneLoad(SceneObject& object, std::uint32_t load) { object.m_sceneLoad = load; }
    static void setSurvivesLoads(SceneObject& object) { object.m_survivesLoads = true; }
    static void setActiveSelfQuietly(SceneObject& object, bool active) { object.m_activeSelf = active; }

    static bool isLive(const Component& component) { return component.m_live; }
    // The component's position in the frame loop's list for `hook`, -1 while in none.
    static std::int32_t& updateSlot(Component& component, FrameHook hook) {
        return component.m_updateSlots[static_cast<std::size_t>(hook)];
    }
    static void start(Component& component);
    static void frameUpdate(Component& component) { component.onFrameUpdate(); }
    static void lateFrameUpdate(Component& component) { component.onLateFrameUpdate(); }
    static void debugDraw(Component& component) { component.onDebugDraw(); }
    static void applicationPaused(Component& component, bool paused) {
        component.onApplicationPaused(paused);
    }
    // Trigger and collision entries go to every created component of an object active in the
    // hierarchy, enabled or not.
    static void triggerEntered(SceneObject& object, SceneObject& other);
    static void collisionEntered(SceneObject& object, SceneObject& other);
    // Disables, ends the sequences of and destroys every component of the subtree, children
    // first, and ends their identities so that every handle to them reads empty. Children and
    // components that hooks add meanwhile are destroyed with them (never having been created).
    static void destroy(SceneObject& object);

private:
    static void markPlaced(SceneObject& object);
};

} // namespace patrol
