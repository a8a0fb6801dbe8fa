#pragma once

#include <string>
#include <string_view>

namespace patrol {

class Component;
class ComponentType;
class Runtime;
class SceneObject;

// What the object model asks of the world that holds it: storage and identity for its objects and
// components, and the frame loop's bookkeeping. The engine's World implements it; game code never
// calls it.
//
// Structural changes asked for while the world walks its objects (inside a hook, a timed sequence,
// a delayed call, a scene load or unload) wait for the next set point of the frame: a new object,
// or a component added to an active object, joins the scene there (created, then enabled);
// destruction and scene loads are applied at the end of the frame. Asked between frames, a new
// object joins at once.
class ObjectStore {
public:
    virtual ~ObjectStore() = default;

    virtual Runtime& runtime() = 0;

    // A new object, not yet in any scene: it joins one when the world places it.
    virtual SceneObject& newObject(std::string name) = 0;
    // A new component of `type`, attached to nothing yet.
    virtual Component& newComponent(const ComponentType& type) = 0;
    // Whether a new component of an active object must wait for the next set point to be created.
    virtual bool defersJoins() const = 0;
    virtual void joinLater(Component& component) = 0;
    // Hooks are about to run (or a loop over objects to start) and have ended; the set point comes
    // when the outermost walk ends. Walk brackets a scope.
    virtual void beginWalk() = 0;
    virtual void endWalk() = 0;
    class Walk {
    public:
        explicit Walk(ObjectStore& store) : m_store(store) { store.beginWalk(); }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
        ~Walk() { m_store.endWalk(); }

    private:
        ObjectStore& m_store;
    };

    virtual void componentCreated(Component& component) = 0;
    // The component became live (started, enabled and active in the hierarchy) or stopped being.
    virtual void liveChanged(Component& component) = 0;
    virtual void startPending(Component& component) = 0;
    virtual void activeSelfChanged(SceneObject& object) = 0;
    virtual void reportSceneFault(const Component& component, std::string_view field, int position) = 0;
};

} // namespace patrol
