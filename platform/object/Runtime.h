#pragma once

#include "platform/object/Clock.h"

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>

namespace patrol {

class AdSdk;
class Audio;
class Camera;
class ConsentSdk;
class DebugDraw;
class ComponentRegistry;
class DelayedCalls;
class Device;
class Input;
class Log;
class Navigation;
class Physics;
class PreferenceStore;
class Random;
class SceneObject;
class SequenceScheduler;

struct ActiveScene {
    int index = -1;
    std::string name;
};

// The game's view of the running engine: time, scenes and objects, and the services. The engine's
// World implements it; the host (headless, a window) gives it the services.
class Runtime {
public:
    virtual ~Runtime() = default;

    virtual const Clock& clock() const = 0;
    // The global time scale: 0 freezes scaled time and every timed wait, 1 is real speed.
    virtual void setTimeScale(float scale) = 0;

    // Scene loads are single-scene and applied at the end of the frame that asked for them; the
    // caller goes on meanwhile. A name or index not in the scene list logs an error and changes
    // nothing.
    virtual void loadScene(std::string_view name) = 0;
    virtual void loadScene(int index) = 0;
    virtual void reloadScene() = 0;
    virtual ActiveScene activeScene() const = 0;

    // The first object active in the hierarchy with this name, or null.
    virtual SceneObject* findObject(std::string_view name) = 0;
    // Every object of the loaded scenes, in creation order, active or not.
    virtual void forEachObject(const std::function<void(SceneObject&)>& visit) = 0;
    // The live camera, whose view the screen shows: of the cameras enabled on objects shown, the one
    // of highest depth (the last of them in their objects' creation order on a tie); null if none is.
    virtual Camera* liveCamera() = 0;
    // A new empty active object at the scene root, to be given components and placed. Asked for
    // inside a hook, a timed sequence or a delayed call, it joins the scene at the next set point of
    // the frame (its components are then created and enabled, in the order they were added); asked
    // for between frames, at once. Created while its scene unloads, it is destroyed with that scene.
    virtual SceneObject& createObject(std::string name) = 0;
    // A new copy of the prefab `prefab` (its file in the content's prefabs/ folder) at the scene
    // root, its root placed at `position` (metres) and turned by `rotation`. It joins the scene as
    // createObject's object does. Null, with error lines naming the prefab and what is wrong with
    // it, when the prefab cannot be built.
    virtual SceneObject* instantiate(std::string_view prefab, glm::vec3 position, glm::quat rotation) = 0;
    // Destroys the object and its children at the end of the frame.
    virtual void destroy(SceneObject& object) = 0;
    // Marks a root object to survive every later scene load.
    virtual void keepAcrossLoads(SceneObject& object) = 0;

    virtual SequenceScheduler& sequences() = 0;
    virtual DelayedCalls& delayedCalls() = 0;
    virtual const ComponentRegistry& registry() const = 0;

    virtual Log& log() = 0;
    virtual PreferenceStore& preferences() = 0;
    virtual Device& device() = 0;
    virtual Audio& audio() = 0;
    virtual Random& random() = 0;
    virtual Input& input() = 0;
    // The ad and consent SDKs; their answers arrive between frames (platform/AdSdk.h).
    virtual AdSdk& ads() = 0;
    virtual ConsentSdk& consent() = 0;
    // Rigid bodies, colliders and the queries on them (platform/services/Physics.h).
    virtual Physics& physics() = 0;
    // The navigation mesh and its agents (platform/services/Navigation.h).
    virtual Navigation& navigation() = 0;
    // Where components draw their debug shapes (platform/services/DebugDraw.h).
    virtual DebugDraw& debugDraw() = 0;
};

// The first component of type T on an object active in the hierarchy, or null.
template <class T> T* findFirst(Runtime& runtime);

} // namespace patrol

#include "platform/object/SceneObject.h"

namespace patrol {

template <class T> T* findFirst(Runtime& runtime) {
    T* found = nullptr;
    runtime.forEachObject([&found](SceneObject& object) {
        if (!found && object.activeInHierarchy()) found = object.getComponent<T>();
    });
    return found;
}

} // namespace patrol
