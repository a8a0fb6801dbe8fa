#pragma once

#include "platform/object/Clock.h"
#include "platform/object/Handle.h"
#include "platform/object/Sequence.h"
#include "platform/object/SingleInstance.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace patrol {

class ComponentType;
class Runtime;
template <class> class TypeBuilder;
class SceneObject;

// A behaviour attached to a scene object. Derived classes override the hooks they need; the
// runtime calls them in the frame order (see World):
//   created     once, when its object is first active in the hierarchy
//   enabled     after created, and whenever it or its object becomes enabled/active again
//   started     once, before its first frame update, only while enabled
//   frame update / late frame update   every frame while enabled and active
//   disabled    when it or its object stops being enabled/active
//   destroyed   when its object is destroyed or its scene unloaded (only if it was created)
//   trigger / collision entered   when its object's collider touches another; sent to disabled
//               components too, so that a component can enable itself in response
//   application paused  true when the application goes to the background, false when it returns
//   debug drawing       each drawn frame in the window
//
// Every concrete component type has `static const ComponentType& componentType()`, defined beside
// the class, naming its editor-set fields and the operations controls may call.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    SceneObject& object() const { return *m_object; }
    Runtime& runtime() const;
    const Clock& time() const;
    const ComponentType& type() const { return *m_type; }
    // Its identity in its world, which handles keep; the id names it in traces.
    const Identity& identity() const { return m_identity; }
    Id id() const { return m_identity.id; }
    bool destroyed() const { return m_destroyed; }

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool started() const { return m_started; }

    template <class T> T* getComponent() const;

    // Timed sequences. Starting one runs it at once up to its first wait. A component whose object
    // is inactive cannot start one: that is logged and the sequence is dropped.
    void startSequence(Sequence sequence) { startSequence({}, std::move(sequence)); }
    void startSequence(std::string_view name, Sequence sequence);
    // Ends every running sequence started under `name`.
    void stopSequence(std::string_view name);
    void stopAllSequences();
    std::size_t runningSequences() const;

    // Delayed calls of this component's own registered operations, in seconds of scaled time.
    // They survive deactivation of the object, not its destruction.
    void invoke(std::string_view operation, double delaySeconds);
    void cancelInvoke(std::string_view operation);

    // Checked access to editor-set arrays and references. A missing position or an empty
    // reference logs one "scene data fault" line per site and scene load, and returns null so that
    // the caller skips the step.
    template <class T> T* at(const std::vector<Handle<T>>& array, int position) const;
    template <class T> T* ref(const Handle<T>& reference) const;
    // Arrays of values (numbers, records); `name` is given for arrays of another component
    // ("Renderer.materials").
    template <class T> T* element(std::vector<T>& values, int position, std::string_view name = {}) const;
    template <class T>
    const T* element(const std::vector<T>& values, int position, std::string_view name = {}) const;
    // A component the object must carry.
    template <class T> T* requireComponent() const;
    // The same checks for what the registry cannot name by itself: an array of references held in a
    // record of an array field, named by `site` ("Roads[2].LevelRoad"), and a component that an
    // object reached through this one's fields must carry, that object named by `site` ("DrvCam").
    // A null `object` was reported where it was looked up and gives null without a second line.
    template <class T> T* at(const std::vector<Handle<T>>& array, int position, std::string_view site) const;
    template <class T> T* requireComponent(const SceneObject* object, std::string_view site) const;

    // A scene data fault that no accessor above covers ("players.VehicleController" at 2).
    void reportSceneFault(std::string_view what, int position = -1) const { reportFault(what, position); }

    // The single instance of a controller this component relies on; an empty one is a scene data
    // fault ("GamePlay.instance") and the caller skips the step.
    template <class T> T* instanceOf(const SingleInstance<T>& instance) const;

    // Shows (activates) or hides a referenced object, or the object at `position` of an array of
    // this component's; a missing one is a scene data fault and the step is skipped.
    void show(const Handle<SceneObject>& reference) { setShown(ref(reference), true); }
    void hide(const Handle<SceneObject>& reference) { setShown(ref(reference), false); }
    void show(const std::vector<Handle<SceneObject>>& array, int position) {
        setShown(at(array, position), true);
    }
    void hide(const std::vector<Handle<SceneObject>>& array, int position) {
        setShown(at(array, position), false);
    }

protected:
    virtual void onCreated() {}
    virtual void onEnabled() {}
    virtual void onStarted() {}
    virtual void onFrameUpdate() {}
    virtual void onLateFrameUpdate() {}
    virtual void onDisabled() {}
    virtual void onDestroyed() {}
    virtual void onTriggerEntered(SceneObject& /*other*/) {}
    virtual void onCollisionEntered(SceneObject& /*other*/) {}
    virtual void onApplicationPaused(bool /*paused*/) {}
    virtual void onDebugDraw() {}

private:
    friend class ComponentType;
    template <class> friend class TypeBuilder;
    friend class SceneObject;
    friend class SequenceScheduler;
    friend class LifecycleDriver;

    void reportFault(const void* member, int position) const;
    static void setShown(SceneObject* object, bool shown);
    void reportFault(std::string_view name, int position) const;
    void releaseSequence(SequenceRecord& record);
    void stopAsked();
    // Hierarchy activity changes, called by the object.
    void becomeActive();
    void becomeInactive();
    void enable();
    // Started, enabled and active in the hierarchy: what the frame loop asks before each update.
    void refreshLive();
    void setLive(bool live);

    SceneObject* m_object = nullptr;
    const ComponentType* m_type = nullptr;
    Identity m_identity;
    bool m_enabled = true;
    bool m_created = false;
    bool m_started = false;
    bool m_live = false;
    bool m_destroyed = false;
    std::array<std::int32_t, 2> m_updateSlots{-1, -1}; // see LifecycleDriver::updateSlot
    // The first of its sequences, each linking to the next in the order they started: a list that
    // takes its links from the records, so starting one allocates nothing once the records' memory
    // is warm.
    SequenceRecord* m_sequences = nullptr;
};

} // namespace patrol

#include "platform/object/SceneObject.h"

namespace patrol {

template <class T> T* Component::getComponent() const {
    return m_object->getComponent<T>();
}

template <class T> T* Component::at(const std::vector<Handle<T>>& array, int position) const {
    if (position >= 0 && static_cast<std::size_t>(position) < array.size())
        if (T* item = array[static_cast<std::size_t>(position)].get()) return item;
    reportFault(&array, position);
    return nullptr;
}

template <class T> T* Component::element(std::vector<T>& values, int position, std::string_view name) const {
    return const_cast<T*>(element(std::as_const(values), position, name));
}

template <class T>
const T* Component::element(const std::vector<T>& values, int position, std::string_view name) const {
    if (position >= 0 && static_cast<std::size_t>(position) < values.size())
        return &values[static_cast<std::size_t>(position)];
    if (name.empty())
        reportFault(&values, position);
    else
        reportFault(name, position);
    return nullptr;
}

template <class T> T* Component::requireComponent() const {
    if (T* component = getComponent<T>()) return component;
    reportFault(T::componentType().name() + " component", -1);
    return nullptr;
}

template <class T> T* Component::instanceOf(const SingleInstance<T>& instance) const {
    if (T* holder = instance.get()) return holder;
    reportFault(T::componentType().name() + ".instance", -1);
    return nullptr;
}

template <class T>
T* Component::at(const std::vector<Handle<T>>& array, int position, std::string_view site) const {
    if (position >= 0 && static_cast<std::size_t>(position) < array.size())
        if (T* item = array[static_cast<std::size_t>(position)].get()) return item;
    reportFault(site, position);
    return nullptr;
}

template <class T> T* Component::requireComponent(const SceneObject* object, std::string_view site) const {
    if (!object) return nullptr;
    if (T* component = object->getComponent<T>()) return component;
    reportFault(std::string(site) + " " + T::componentType().name() + " component", -1);
    return nullptr;
}

template <class T> T* Component::ref(const Handle<T>& reference) const {
    if (T* target = reference.get()) return target;
    reportFault(&reference, -1);
    return nullptr;
}

} // namespace patrol
