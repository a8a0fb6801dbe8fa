#pragma once

#include "engine/HandOverQueue.h"
#include "engine/HostServices.h"
#include "engine/LogHub.h"
#include "engine/SceneList.h"
#include "engine/SceneLoader.h"
#include "engine/UpdateList.h"
#include "platform/object/ComponentType.h"
#include "platform/object/DelayedCalls.h"
#include "platform/object/Identity.h"
#include "platform/object/ObjectStore.h"
#include "platform/object/Runtime.h"
#include "platform/object/SequenceScheduler.h"
#include "platform/object/SlotPool.h"
#include "platform/services/Random.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace patrol {

class BetweenFrames;
class Timeline;

struct WorldSettings {
    std::filesystem::path contentDir; // holds scenes.json; empty for worlds fed inline scenes
    double framesPerSecond = 60;      // the fixed frame rate of a headless run
    std::uint64_t seed = 1;
    FieldOverrides fieldOverrides;
};

// The running engine: objects and scenes, the frame loop and the services its host gave it.
//
// One frame, in this order:
//   1. take in what other programs saved in the preference store and retry its waiting writes, the
//      services' own work (BetweenFrames: input, the SDK simulations), the work other threads
//      handed over, then the application's pause and resume
//   2. step physics, then deliver trigger and collision entries
//   3. start the components that have not started
//   4. frame updates, in creation order
//   5. resume timed sequences whose wait is over, then run the delayed calls that are due, then
//      move the navigation agents
//   6. late frame updates
//   7. destroy what was destroyed this frame, then apply a requested scene load
// After each step comes a set point: objects created and components added inside the step's hooks
// join the scene there (ObjectStore). No loop walks a list that a hook can change: lists only grow
// while walked, and shrink only where the frame frees what was destroyed.
//
// Objects and components live in the world's pool and are named by ids of its identity tables,
// which handles keep; nothing outlives the world pointing into it.
class World final : public Runtime, private ObjectStore {
public:
    // Opens the preference store on the world's log. It runs on the store's first use, or earlier
    // through openPreferences(), so a host attaches its listeners first and hears what the open found.
    using PreferenceOpener = std::function<std::unique_ptr<PreferenceStore>(Log& log)>;
    // Writes of the run that could not be saved when they were made, and those of them saved since.
    struct PreferenceWrites {
        std::uint64_t waited = 0;
        std::uint64_t savedLate = 0;
    };

    // A world with the store `openPreferences` gives, on the services `makeServices` makes (any store
    // they hold is not used). The store opens on its first use, or at openPreferences().
    World(WorldSettings settings, PreferenceOpener openPreferences, const ServiceMaker& makeServices);
    // A world on the services a host makes; `listeners` hear the log from before they are made.
    // The services must hold a preference store.
    World(WorldSettings settings, const ServiceMaker& makeServices,
          std::vector<LogHub::Listener> listeners = {});
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    ComponentRegistry& components() { return m_registry; }
    const WorldSettings& settings() const { return m_settings; }
    const std::optional<SceneList>& sceneList() const { return m_sceneList; }

    // Loads the scene list of the content folder; false (with an error line) if it is unreadable.
    bool readSceneList();
    // Loads a scene now, outside the frame loop: to boot, and in tests. Asked for from inside a
    // hook it is only requested, as loadScene does.
    bool loadSceneNow(std::string_view nameOrAlias);
    // Replaces the loaded scene by inline scene data, for tests.
    bool loadSceneData(const nlohmann::json& scene, const std::string& name = "Inline");

    // Hears each scene load once its objects are built and before any of their hooks run, with the
    // scene data they were built from (an editor maps the objects back to the file). Returns a
    // number that stops it.
    using SceneDataListener = std::function<void(const nlohmann::json& data, const SceneLoader::Result& built)>;
    std::uint64_t listenToSceneLoads(SceneDataListener listener);
    void stopListening(std::uint64_t listener);
    // Gives the text of a scene file in place of the file's own (an editor's text of the scene it
    // edits, with its unsaved edits), or nothing to have the file read.
    using SceneTextSource = std::function<std::optional<std::string>(const std::filesystem::path& file)>;
    void readScenesThrough(SceneTextSource source) { m_sceneTextSource = std::move(source); }
    // Builds an object description as a scene file gives it (an object with its components and
    // children, or a prefab instance with its overrides), puts it under `parent` (a root when null)
    // and brings it into the scene, as instantiate does; its references resolve from the scene's
    // roots. `built` hears it built, before its hooks run. Null, with the faults logged, if refused.
    SceneObject* instantiateData(const nlohmann::json& description, SceneObject* parent,
                                 const std::string& origin, const SceneDataListener& built = {});
    // Destroys the object at once when no hook is running (between frames: an editor's delete),
    // else at the end of the frame, as destroy does.
    void destroyNow(SceneObject& object);
    // Forgets the prefab files read so far, so that builds read them again (one changed on disk).
    void forgetPrefabs() { m_prefabs.clear(); }

    // Scene data built as a load would build it, into the world's storage only: no hook runs and
    // nothing joins the scene; freed with this. What `patrol check` inspects.
    class Detached {
    public:
        Detached(World& world, SceneLoader::Result result) : m_world(world), m_result(std::move(result)) {}
        Detached(const Detached&) = delete;
        Detached& operator=(const Detached&) = delete;
        ~Detached() { m_world.discard(m_result.objects); }
        const SceneLoader::Result& result() const { return m_result; }

    private:
        World& m_world;
        SceneLoader::Result m_result;
    };
    // `origin` names the data in fault lines (its file); with the `positions` of its text, and for
    // a prefab `withPositions`, each line gives the line and column too, and the result the places.
    Detached buildDetached(const nlohmann::json& scene, const std::string& origin,
                           const JsonSourceMap* positions = nullptr);
    Detached buildPrefabDetached(const std::string& prefabName, bool withPositions = false);

    // One frame of the fixed frame time (1 / framesPerSecond): headless runs, scenarios and tests.
    void step();
    // One frame of `seconds` of measured real time, as a window steps: at most maxFrameSeconds
    // counts, so a stall (a debugger, a dragged window) does not throw the game forward.
    void step(double seconds);
    static constexpr double maxFrameSeconds = 0.1;
    void stepFrames(std::uint64_t frames);
    // Steps frames until `seconds` of scaled time have passed (at least one frame).
    void advance(double seconds);

    // Trigger and collision entries, delivered in step 2 of the next frame.
    void enterTrigger(SceneObject& object, SceneObject& other);
    void collide(SceneObject& object, SceneObject& other);
    // The application going to the background (true) or returning (false), delivered in step 1.
    void setApplicationPaused(bool paused);

    // One debug-drawing pass: the debug-drawing hook of every component enabled in an active object,
    // in creation order, each drawing into debugDraw(). A window runs it for each frame it draws;
    // headless runs it when asked (HeadlessHost::drawDebugShapes).
    void drawDebugShapes();

    LogHub& logHub() { return m_log; }
    const LogHub& logHub() const { return m_log; }
    void attachTimeline(Timeline* timeline);
    // Opens the preference store now, recording the outcome on the timeline ("store").
    void openPreferences();
    const PreferenceWrites& preferenceWrites() const;
    // One event on the attached timeline, if any, with its own fields (see Timeline).
    void record(std::string_view kind, std::string_view text, const nlohmann::json& fields = nullptr);
    std::size_t objectCount() const { return m_objects.size(); }
    bool quitRequested() const { return m_services.device->quitRequested(); }

    // Runtime
    const Clock& clock() const override { return m_clock; }
    void setTimeScale(float scale) override;
    void loadScene(std::string_view name) override;
    void loadScene(int index) override;
    void reloadScene() override;
    ActiveScene activeScene() const override { return m_activeScene; }
    SceneObject* findObject(std::string_view name) override;
    void forEachObject(const std::function<void(SceneObject&)>& visit) override;
    Camera* liveCamera() override;
    SceneObject& createObject(std::string name) override;
    SceneObject* instantiate(std::string_view prefab, glm::vec3 position, glm::quat rotation) override;
    void destroy(SceneObject& object) override;
    void keepAcrossLoads(SceneObject& object) override;
    SequenceScheduler& sequences() override { return m_sequences; }
    DelayedCalls& delayedCalls() override { return m_delayedCalls; }
    const ComponentRegistry& registry() const override { return m_registry; }
    Log& log() override { return m_log; }
    PreferenceStore& preferences() override;
    Device& device() override { return *m_services.device; }
    Audio& audio() override { return *m_services.audio; }
    Random& random() override { return m_random; }
    Input& input() override { return *m_services.input; }
    AdSdk& ads() override { return *m_services.ads; }
    ConsentSdk& consent() override { return *m_services.consent; }
    Physics& physics() override { return *m_services.physics; }
    Navigation& navigation() override { return *m_services.navigation; }
    DebugDraw& debugDraw() override { return *m_services.debugDraw; }

private:
    class ObservedPreferences;
    struct Contact {
        Handle<SceneObject> object;
        Handle<SceneObject> other;
        bool trigger;
    };
    // An object or a component waiting for the set point to join the scene.
    struct Join {
        Handle<SceneObject> object;
        Handle<Component> component;
    };

    // ObjectStore
    Runtime& runtime() override { return *this; }
    SceneObject& newObject(std::string name) override;
    Component& newComponent(const ComponentType& type) override;
    bool defersJoins() const override { return m_walks > 0; }
    void joinLater(Component& component) override;
    void beginWalk() override { ++m_walks; }
    void endWalk() override;
    void componentCreated(Component& component) override;
    void liveChanged(Component& component) override;
    void startPending(Component& component) override;
    void activeSelfChanged(SceneObject& object) override;
    void reportSceneFault(const Component& component, std::string_view field, int position) override;

    void adoptServices(HostServices services);
    bool replaceScene(SceneLoader::Result built, ActiveScene scene, const nlohmann::json& data);
    void applyRequestedLoad();
    SceneLoader sceneLoader();
    void applyJoins();
    void join(SceneObject& root);
    void destroyPending();
    void freeDestroyed();
    void freeObject(SceneObject& object);
    void discard(const std::vector<SceneObject*>& objects);
    void startAllPending();
    void runFrame(float seconds);

    WorldSettings m_settings;
    Clock m_clock;
    LogHub m_log;
    HandOverQueue m_handOver;
    Random m_random;
    // Objects and components are numbered apart, so that what an object carries never moves the
    // ids by which traces name the objects.
    IdentityTable& m_objectIds;
    IdentityTable& m_componentIds;
    SlotPool m_pool;
    HostServices m_services;
    std::vector<BetweenFrames*> m_betweenFrames;
    std::unique_ptr<ObservedPreferences> m_preferences;
    ComponentRegistry m_registry;
    std::optional<SceneList> m_sceneList;
    PrefabCache m_prefabs;
    Timeline* m_timeline = nullptr;
    std::vector<std::pair<std::uint64_t, SceneDataListener>> m_sceneLoadListeners;
    SceneTextSource m_sceneTextSource;
    std::uint64_t m_listenersAdded = 0;
    bool m_listeningForTimeline = false;

    SequenceScheduler m_sequences{m_clock};
    DelayedCalls m_delayedCalls{m_clock};
    std::vector<SceneObject*> m_objects; // creation order, parents before children
    // Every camera created, in its object's creation order, for the live camera's look-up.
    std::vector<Camera*> m_cameras;
    // Created components in creation order: all of them, and those with each per-frame hook.
    std::vector<Component*> m_created;
    UpdateList m_frameUpdaters{FrameHook::Update};
    UpdateList m_lateFrameUpdaters{FrameHook::LateUpdate};
    // Asked for, and being worked through (kept apart so that both keep their memory).
    std::vector<Handle<Component>> m_pendingStart, m_starting;
    std::vector<Handle<SceneObject>> m_pendingDestroy, m_destroying;
    std::vector<std::vector<Component*>> m_spareComponentLists; // of freed objects, for new ones
    std::vector<Join> m_joins;
    std::vector<Contact> m_contacts;
    std::vector<bool> m_pauseChanges;
    std::optional<int> m_requestedLoad;
    ActiveScene m_activeScene;
    std::uint32_t m_sceneLoads = 0;
    int m_walks = 0; // hooks and loops under way: structural changes wait for the set point
    bool m_anyDestroyed = false;
    std::set<std::tuple<Id, std::string, int>> m_reportedFaults;
    std::set<std::string, std::less<>> m_refusedSpawns; // prefabs refused a copy in play, this scene
};

} // namespace patrol
