/*
 * Lets a test see which hooks the world calls, and act from inside a frame. Hooks and operations
 * all write through note into a static journal that outlives any one world, so a test clears it
 * before the part it wants to check.
 */
#pragma once

#include "platform/object/Component.h"
#include "platform/object/SceneObject.h"
#include "platform/object/TypeBuilder.h"

#include <functional>
#include <string>
#include <vector>

namespace patrol::test {

// Records every hook call as "label:hook" in one shared journal, in call order.
class Probe : public Component {
public:
    static const ComponentType& componentType() {
        static const ComponentType type = TypeBuilder<Probe>("Probe")
                                              .field("label", &Probe::label)
                                              .field("targets", &Probe::targets)
                                              .operation("Ping", &Probe::Ping)
                                              .operation("Count", &Probe::Count)
                                              .build();
        return type;
    }
    // Returned by reference, so that callers can clear the list as well as read it.
    static std::vector<std::string>& journal() {
        static std::vector<std::string> entries;
        return entries;
    }

    std::string label;
    std::vector<Handle<SceneObject>> targets;
    // Called from a hook, once, when set.
    std::function<void(Probe&)> onNextUpdate;

    void Ping() { note("Ping"); }
    void Count(int n) { note("Count(" + std::to_string(n) + ")"); }

protected:
    void onCreated() override { note("created"); }
    void onEnabled() override { note("enabled"); }
    void onStarted() override { note("started"); }
    void onFrameUpdate() override {
        note("update");
        // The member is emptied before the action runs, so the action runs once and may itself set
        // another for the next update. "update" is already noted by then, so entries the action
        // causes come after it: "b:update", then "c:disabled".
        if (auto action = std::exchange(onNextUpdate, nullptr)) action(*this);
    }
    void onLateFrameUpdate() override { note("late"); }
    void onDisabled() override { note("disabled"); }
    void onDestroyed() override { note("destroyed"); }
    void onTriggerEntered(SceneObject& other) override { note("trigger " + other.name()); }
    void onCollisionEntered(SceneObject& other) override { note("collision " + other.name()); }
    void onApplicationPaused(bool paused) override { note(paused ? "paused" : "resumed"); }

private:
    void note(const std::string& hook) { journal().push_back(label + ":" + hook); }
};

} // namespace patrol::test
