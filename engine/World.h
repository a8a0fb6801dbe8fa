#pragma once

#include "engine/HandOverQueue.h"
#include "engine/HeadlessDevice.h"
#include "engine/LogHub.h"
#include "engine/SceneList.h"
#include "engine/SceneLoader.h"
#include "engine/UpdateList.h"
#include "engine/adsim/AdSimulation.h"
#include "engine/bullet/BulletPhysics.h"
#include "engine/consentsim/ConsentSimulation.h"
#include "platform/object/ComponentType.h"
#include "platform/object/DelayedCalls.h"
#include "platform/object/Runtime.h"
#include "platform/object/SequenceScheduler.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/Random.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace patrol {

class Timeline;

struct WorldSettings {
    std::filesystem::path contentDir; // holds scenes.json; empty for worlds fed inline scenes
    double framesPerSecond = 60;      // the fixed frame rate of a headless run
    std::uint64_t seed = 1;
    FieldOverrides fieldOverrides;
    HeadlessDevice::Settings device;
    AdSimSettings ads;
    ConsentSimSettings consent;
};

// The running engine: objects and scenes, the frame loop and the services.
//
// One frame, in this order:
//   1. run the work other threads handed over, and deliver application pause/resume
//   2. step physics, then deliver trigger and collision entries
//   3. start the components that have not started
//   4. frame updates, in creation order
//   5. resume timed sequences whose wait is over, then run the delayed calls that are due
//   6. late frame updates
//   7. destroy what was destroyed this frame, then apply a requested scene load
class World final : public Runtime {
public:
    // Opens the preference store once the world's log exists, so the store can report on it.
    using PreferenceOpener = std::function<std::unique_ptr<PreferenceStore>(Log& log)>;

    World(WorldSettings settings, const PreferenceOpener& openPreferences);
    ~World() override;

    ComponentRegistry& components() { return m_registry; }
    const WorldSettings& settings() const { return m_settings; }
    const std::optional<SceneList>& sceneList() const { return m_sceneList; }

    // Loads the scene list of the content folder; false (with an error line) if it is unreadable.
    bool readSceneList();
    // Loads a scene now, outside the frame loop: to boot, and in tests.
    bool loadSceneNow(std::string_view nameOrAlias);
    // Replaces the loaded scene by inline scene data, for tests.
    bool loadSceneData(const nlohmann::json& scene, const std::string& name = "Inline");

    void step();
    void stepFrames(std::uint64_t frames);
    // Steps frames until `seconds` of scaled time have passed (at least one frame).
    void advance(double seconds);

    // Trigger and collision entries, delivered in step 2 of the next frame.
    void enterTrigger(SceneObject& object, SceneObject& other);
    void collide(SceneObject& object, SceneObject& other);
    // The application going to the background (true) or returning (false), delivered in step 1.
    void setApplicationPaused(bool paused);

    HandOverQueue& handOver() { return m_handOver; }
    AdSimulation& adSimulation() { return m_ads; }
    ConsentSimulation& consentSimulation() { return m_consent; }
    LogHub& logHub() { return m_log; }
    const LogHub& logHub() const { return m_log; }
    HeadlessDevice& headlessDevice() { return m_device; }
    void attachTimeline(Timeline* timeline);
    // One event on the attached timeline, if any, with its own fields (see Timeline).
    void record(std::string_view kind, std::string_view text, const nlohmann::json& fields = nullptr);
    std::size_t objectCount() const { return m_objects.size(); }
    bool quitRequested() const { return m_device.quitRequested(); }

    // Runtime
    const Clock& clock() const override { return m_clock; }
    void setTimeScale(float scale) override;
    void loadScene(std::string_view name) override;
    void loadScene(int index) override;
    void reloadScene() override;
    ActiveScene activeScene() const override { return m_activeScene; }
    SceneObject* findObject(std::string_view name) override;
    void forEachObject(const std::function<void(SceneObject&)>& visit) override;
    SceneObject& createObject(std::string name) override;
    void destroy(SceneObject& object) override;
    void keepAcrossLoads(SceneObject& object) override;
    SequenceScheduler& sequences() override { return m_sequences; }
    DelayedCalls& delayedCalls() override { return m_delayedCalls; }
    const ComponentRegistry& registry() const override { return m_registry; }
    Log& log() override { return m_log; }
    PreferenceStore& preferences() override { return *m_preferences; }
    Device& device() override { return m_device; }
    Audio& audio() override { return m_audio; }
    Random& random() override { return m_random; }
    AdSdk& ads() override { return m_ads; }
    ConsentSdk& consent() override { return m_consent; }
    Physics& physics() override { return m_physics; }
    void componentCreated(Component& component) override;
    void liveChanged(Component& component) override;
    void startPending(Component& component) override;
    void activeSelfChanged(SceneObject& object) override;
    void reportSceneFault(const Component& component, std::string_view field, int position) override;

private:
    class ObservedPreferences;
    struct Contact {
        Handle<SceneObject> object;
        Handle<SceneObject> other;
        bool trigger;
    };

    bool replaceScene(SceneLoader::Result built, ActiveScene scene);
    void applyRequestedLoad();
    void destroyPending();
    void freeDestroyed();
    void startAllPending();

    WorldSettings m_settings;
    Clock m_clock;
    LogHub m_log;
    HeadlessDevice m_device;
    HeadlessAudio m_audio;
    Random m_random;
    BulletPhysics m_physics{m_log};
    std::unique_ptr<PreferenceStore> m_preferences;
    ComponentRegistry m_registry;
    std::optional<SceneList> m_sceneList;
    HandOverQueue m_handOver;
    Timeline* m_timeline = nullptr;
    bool m_listeningForTimeline = false;
    AdSimulation m_ads;
    ConsentSimulation m_consent;

    SequenceScheduler m_sequences{m_clock};
    DelayedCalls m_delayedCalls{m_clock};
    std::vector<std::unique_ptr<SceneObject>> m_objects; // creation order, parents before children
    // Created components in creation order: all of them, and those with each per-frame hook.
    std::vector<Component*> m_created;
    UpdateList m_frameUpdaters{FrameHook::Update};
    UpdateList m_lateFrameUpdaters{FrameHook::LateUpdate};
    std::vector<Handle<Component>> m_pendingStart;
    std::vector<Handle<SceneObject>> m_pendingDestroy;
    std::vector<Contact> m_contacts;
    std::vector<bool> m_pauseChanges;
    std::optional<int> m_requestedLoad;
    ActiveScene m_activeScene;
    std::uint32_t m_sceneLoads = 0;
    bool m_anyDestroyed = false;
    std::set<std::tuple<const Component*, std::string, int>> m_reportedFaults;
};

} // namespace patrol
