/*
 * Runs a game world frame by frame: it holds the objects and components, loads scenes and calls
 * the components' hooks in a fixed order. Changes that would disturb a running hook are put off:
 * while a walk is open, new objects wait in m_joins to be brought in, and destructions and scene
 * loads wait in queues of their own for a set point of the frame. Destruction takes two steps,
 * hooks first and memory later, once the walk is over. Preferences go through a wrapper that puts
 * writes and changes of the store's health on the timeline.
 */
#include "engine/World.h"

#include "engine/BetweenFrames.h"
#include "engine/JsonFile.h"
#include "engine/Timeline.h"
#include "platform/components/BuiltinComponents.h"
#include "platform/components/Camera.h"
#include "platform/object/Component.h"
#include "platform/object/LifecycleDriver.h"
#include "platform/object/SceneObject.h"
#include "platform/object/Text.h"

#include <algorithm>
#include <cmath>

namespace patrol {

// A change's own fields on the trace: "key" and "value", or "deleted".
nlohmann::json changeFields(const PreferenceStore::Change& change) {
    using Kind = PreferenceStore::Change::Kind;
    if (change.kind == Kind::Clear) return {{"deleted", "all"}};
    if (change.kind == Kind::Delete) return {{"key", change.key}, {"deleted", true}};
    // The type held by the variant decides between integer and float; Clear and Delete have
    // returned by now, so their filler value is not reported.
    if (const auto* number = std::get_if<std::int32_t>(&change.value))
        return {{"key", change.key}, {"value", *number}};
    return {{"key", change.key}, {"value", std::get<float>(change.value)}};
}

std::string describeChange(const PreferenceStore::Change& change) {
    using Kind = PreferenceStore::Change::Kind;
    if (change.kind == Kind::Clear) return "all keys deleted";
    if (change.kind == Kind::Delete) return change.key + " deleted";
    if (const auto* number = std::get_if<std::int32_t>(&change.value))
        return change.key + " = " + std::to_string(*number);
    // The trailing f tells a stored float from an integer of the same value.
    return change.key + " = " + shortestText(std::get<float>(change.value)) + "f";
}

// The store as the game sees it. A write goes on the timeline as a "pref" line once it is on disk; one
// that has to wait is an "unsaved" line, and its "pref" line follows in the frame that saves it. A
// headless world opens its store on first use, or when the host asks, so that what the open finds
// reaches every listener and the timeline; a host may give a store it opened itself.
class World::ObservedPreferences : public PreferenceStore {
public:
    ObservedPreferences(World& world, PreferenceOpener opener)
        : m_world(world), m_opener(std::move(opener)) {}
    ObservedPreferences(World& world, std::unique_ptr<PreferenceStore> opened)
        : m_world(world), m_store(std::move(opened)) {}

    bool isOpen() const { return m_announced; }
    void open() {
        // The flag is set before the work, so a second call returns at once, even one made by a
        // listener while the opening is being logged or recorded. A store handed over ready-made
        // skips the opener but is announced all the same.
        if (std::exchange(m_announced, true)) return;
        if (!m_store) m_store = m_opener(m_world.m_log);
        const Health now = m_store->health();
        // This is the baseline for noteHealth, which from here on reports only departures from it.
        m_saving = now.saving;
        const std::size_t keys = m_store->entries().size();
        m_world.record("store",
                       "opened with " + std::to_string(keys) + (keys == 1 ? " key" : " keys") +
                           (now.saving ? "" : ", not saving: " + now.reason),
                       {{"keys", keys}, {"saving", now.saving}, {"reason", now.reason}});
    }
    const PreferenceWrites& writes() const { return m_writes; }

    // With an opener, m_store is null until open() has run. World::preferences() opens before it
    // hands this object out, so the forwarding methods can use the store without a test.
    std::int32_t getInt(std::string_view key) const override { return m_store->getInt(key); }
    float getFloat(std::string_view key) const override { return m_store->getFloat(key); }
    Write setInt(std::string_view key, std::int32_t value) override {
        return observe(m_store->setInt(key, value), {Change::Kind::Set, std::string(key), value});
    }
    Write setFloat(std::string_view key, float value) override {
        return observe(m_store->setFloat(key, value), {Change::Kind::Set, std::string(key), value});
    }
    Write deleteKey(std::string_view key) override {
        return observe(m_store->deleteKey(key), {Change::Kind::Delete, std::string(key), 0});
    }
    std::vector<Entry> entries() const override { return m_store->entries(); }
    Write reset() override { return observe(m_store->reset(), {Change::Kind::Clear, {}, 0}); }
    bool isSaved(std::string_view key) const override { return m_store->isSaved(key); }
    std::size_t waiting() const override { return m_store->waiting(); }
    Health health() const override { return m_store->health(); }
    std::vector<Change> keepUp() override { return observeSaved(m_store->keepUp()); }
    std::vector<Change> saveWaiting(std::chrono::milliseconds patience) override {
        return observeSaved(m_store->saveWaiting(patience));
    }

private:
    // Puts the outcome of one write on the timeline and passes it on unchanged to the caller. Any
    // result other than Saved counts as waiting, and the line takes its reason from the store's
    // health right after the attempt.
    Write observe(Write result, const Change& change) {
        if (result == Write::Saved) {
            m_world.record("pref", describeChange(change), changeFields(change));
        } else {
            ++m_writes.waited;
            const std::string reason = m_store->health().reason;
            nlohmann::json fields = changeFields(change);
            fields["reason"] = reason;
            m_world.record("unsaved", describeChange(change) + " (" + reason + ")", fields);
        }
        noteHealth();
        return result;
    }
    // Records the changes the store reports as saved after the fact, in the order it gives them,
    // and adds their number to savedLate. Both keepUp and saveWaiting end here.
    std::vector<Change> observeSaved(std::vector<Change> saved) {
        for (const Change& change : saved)
            m_world.record("pref", describeChange(change), changeFields(change));
        m_writes.savedLate += saved.size();
        noteHealth();
        return saved;
    }
    // Speaks only when saving starts or stops working: ten writes in a row that have to wait under
    // the same trouble give ten "unsaved" lines but a single "not saving" line.
    void noteHealth() {
        const Health now = m_store->health();
        if (now.saving == m_saving) return;
        m_saving = now.saving;
        m_world.record("store", now.saving ? "saving again" : "not saving: " + now.reason,
                       {{"saving", now.saving}, {"reason", now.reason}});
    }

    World& m_world;
    PreferenceOpener m_opener;
    std::unique_ptr<PreferenceStore> m_store;
    PreferenceWrites m_writes;
    bool m_announced = false; // the open's outcome is on the timeline
    bool m_saving = true;
};

World::World(WorldSettings settings, PreferenceOpener openPreferences, const ServiceMaker& makeServices)
    : World(std::move(settings), makeServices) {
    // The delegated constructor has already installed a wrapper around the services' own store;
    // this replaces it, so the opener given here decides.
    m_preferences = std::make_unique<ObservedPreferences>(*this, std::move(openPreferences));
}

World::World(WorldSettings settings, const ServiceMaker& makeServices,
             std::vector<LogHub::Listener> listeners)
    : m_settings(std::move(settings)), m_random(m_settings.seed), m_objectIds(IdentityTable::acquire()),
      m_componentIds(IdentityTable::acquire()) {
    // Listeners are added before the services are made, so that whatever is logged while making
    // them is heard too.
    for (LogHub::Listener& listener : listeners)
        m_log.listen(std::move(listener));
    HostContext host{m_log,
                     m_clock,
                     m_handOver,
                     [this](bool paused) { setApplicationPaused(paused); },
                     [this](std::string_view kind, std::string_view text, const nlohmann::json& fields) {
                         record(kind, text, fields);
                     },
                     *this};
    adoptServices(makeServices(host));
    registerBuiltinComponents(m_registry);
}

void World::adoptServices(HostServices services) {
    m_services = std::move(services);
    m_preferences = std::make_unique<ObservedPreferences>(*this, std::move(m_services.preferences));
    // The order of the calls below is the order in which runFrame calls beforeFrame on the
    // services. One that returns null takes no part between frames.
    const auto betweenFrames = [this](const auto& service) {
        if (BetweenFrames* participant = service.beforeFrame()) m_betweenFrames.push_back(participant);
    };
    betweenFrames(m_services.input);
    betweenFrames(m_services.device);
    betweenFrames(m_services.audio);
    betweenFrames(m_services.ads);
    betweenFrames(m_services.consent);
    betweenFrames(m_services.physics);
    betweenFrames(m_services.navigation);
}

World::~World() {
    {
        // Destroy in the order a scene unload would, so hooks still see a whole world; what their
        // hooks create meanwhile goes with it.
        Walk walk(*this);
        // The size is read again on each turn because a destroy hook may append objects, which
        // then get their own turn. Children are left to the destruction of their root.
        for (std::size_t i = 0; i < m_objects.size(); ++i)
            if (!m_objects[i]->parent()) LifecycleDriver::destroy(*m_objects[i]);
        // Must happen before the walk ends: its end applies the waiting joins, which would run the
        // hooks of objects about to be freed.
        m_joins.clear();
    }
    // These lists point at components that the loop below frees, so they are emptied first.
    m_created.clear();
    m_cameras.clear();
    m_frameUpdaters.clear();
    m_lateFrameUpdaters.clear();
    for (SceneObject* object : m_objects)
        freeObject(*object);
    m_objects.clear();
    // In the reverse of taking them, so the next world of the thread takes each table back for the
    // same use and its objects get the ids this world's had.
    IdentityTable::release(m_componentIds);
    IdentityTable::release(m_objectIds);
}

void World::openPreferences() {
    m_preferences->open();
}

PreferenceStore& World::preferences() {
    m_preferences->open();
    return *m_preferences;
}

const World::PreferenceWrites& World::preferenceWrites() const {
    return m_preferences->writes();
}

void World::drawDebugShapes() {
    Walk walk(*this);
    // The count is taken once, so components created while drawing are not drawn in this pass.
    // Indexing instead of iterators keeps the loop valid when the vector grows.
    for (std::size_t i = 0, count = m_created.size(); i < count; ++i)
        if (Component* c = m_created[i]; c->isActiveAndEnabled()) LifecycleDriver::debugDraw(*c);
}

void World::attachTimeline(Timeline* timeline) {
    // One listener serves whichever timeline is attached, so log lines are never recorded twice.
    if (!std::exchange(m_listeningForTimeline, true)) {
        m_log.listen([this](LogLevel level, std::string_view text) {
            record(level == LogLevel::Error ? "error" : "log", text);
        });
    }
    // Null detaches the timeline: the log listener stays, and record drops what it is given.
    m_timeline = timeline;
}

void World::record(std::string_view kind, std::string_view text, const nlohmann::json& fields) {
    if (m_timeline) m_timeline->record(kind, text, fields);
}

bool World::readSceneList() {
    std::string error;
    m_sceneList = SceneList::read(m_settings.contentDir, error);
    if (!m_sceneList) m_log.error(error);
    return m_sceneList.has_value();
}

bool World::loadSceneNow(std::string_view nameOrAlias) {
    const SceneList::Entry* entry = m_sceneList ? m_sceneList->find(nameOrAlias) : nullptr;
    if (!entry) {
        m_log.error("scene \"" + std::string(nameOrAlias) + "\" is not in the scene list");
        return false;
    }
    // The request is noted before the walk test, so a call from inside a hook returns false but
    // still leads to a load when the frame ends.
    m_requestedLoad = entry->index;
    // Freeing the scene under a running hook would pull it out from under the hook's own caller.
    if (m_walks > 0) return false;
    applyRequestedLoad();
    return m_activeScene.index == entry->index;
}

bool World::loadSceneData(const nlohmann::json& scene, const std::string& name) {
    SceneLoader loader = sceneLoader();
    // Index -1 marks a scene that is not from the scene list; reloadScene refuses such a scene
    // because it has no file to go back to.
    return replaceScene(loader.buildScene(scene, name), {-1, name}, scene);
}

SceneLoader World::sceneLoader() {
    return SceneLoader(*this, m_registry, m_settings.contentDir, m_settings.fieldOverrides, m_prefabs);
}

World::Detached World::buildDetached(const nlohmann::json& scene, const std::string& origin,
                                     const JsonSourceMap* positions) {
    SceneLoader loader = sceneLoader();
    if (positions) loader.reportPositions();
    // The result does not enter m_objects and no hook is run, so the scene in play goes on without
    // noticing these objects.
    return Detached(*this, loader.buildScene(scene, origin, positions));
}

World::Detached World::buildPrefabDetached(const std::string& prefabName, bool withPositions) {
    SceneLoader loader = sceneLoader();
    if (withPositions) loader.reportPositions();
    return Detached(*this, loader.buildPrefab(prefabName));
}

void World::loadScene(std::string_view name) {
    const SceneList::Entry* entry = m_sceneList ? m_sceneList->find(name) : nullptr;
    if (!entry) {
        m_log.error("cannot load scene \"" + std::string(name) + "\": it is not in the scene list");
        return;
    }
    // Only a note is taken here. A later request replaces it: asking for scene 2 and then scene 3
    // in one frame loads only scene 3.
    m_requestedLoad = entry->index;
}

void World::loadScene(int index) {
    if (!m_sceneList || !m_sceneList->at(index)) {
        m_log.error("cannot load scene " + std::to_string(index) + ": the scene list has no such index");
        return;
    }
    m_requestedLoad = index;
}

void World::reloadScene() {
    if (m_activeScene.index < 0) {
        m_log.error("cannot reload: the active scene is not from the scene list");
        return;
    }
    m_requestedLoad = m_activeScene.index;
}

void World::applyRequestedLoad() {
    if (!m_requestedLoad) return;
    // The request is cleared before the load runs, so one made by a hook of the arriving scene is
    // kept for the next frame instead of being wiped afterwards.
    const SceneList::Entry& entry = *m_sceneList->at(*std::exchange(m_requestedLoad, std::nullopt));
    const std::filesystem::path file = m_settings.contentDir / entry.file;
    nlohmann::json scene;
    std::string error;
    // Text supplied by the source, when it has some for this file, is parsed instead of the file
    // on disk. If reading or parsing fails, the scene in play stays as it is.
    const std::optional<std::string> edited = m_sceneTextSource ? m_sceneTextSource(file) : std::nullopt;
    if (edited ? !parseJsonText(*edited, file.string(), scene, error) : !readJsonFile(file, scene, error)) {
        m_log.error("scene \"" + entry.name + "\" not loaded: " + error);
        return;
    }
    SceneLoader loader = sceneLoader();
    replaceScene(loader.buildScene(scene, file.string()), {entry.index, entry.name}, scene);
}

// Swaps the active scene for one already built. Because building comes first, faulty data costs
// only the new objects and the running scene goes on; the price is that both scenes are in memory
// for a while.
bool World::replaceScene(SceneLoader::Result built, ActiveScene scene, const nlohmann::json& data) {
    if (!built.faults.empty()) {
        discard(built.objects);
        for (const std::string& fault : built.faults)
            m_log.error(fault);
        m_log.error("scene \"" + scene.name + "\" not loaded: " + std::to_string(built.faults.size()) +
                    " fault(s) in its data (run `patrol check`)");
        return false;
    }
    {
        // The unload. Objects its hooks create are roots of the scene being unloaded, further on in
        // the list, so the same pass destroys them.
        Walk walk(*this);
        for (std::size_t i = 0; i < m_objects.size(); ++i)
            if (SceneObject& object = *m_objects[i]; !object.parent() && !object.survivesLoads())
                LifecycleDriver::destroy(object);
        // The roots above were destroyed directly and not through the queue, which normally sets
        // this flag. Without it freeDestroyed would return at once and leave them in the lists.
        m_anyDestroyed = true;
        destroyPending();
    }
    freeDestroyed();

    // The load number is stamped on each object that arrives with this scene or is created during
    // it.
    ++m_sceneLoads;
    m_activeScene = std::move(scene);
    m_clock.sceneLoadedAt = m_clock.now;
    // Both sets silence repeats within one scene load, so emptying them lets the new scene report
    // the same fault or refused prefab once more.
    m_reportedFaults.clear();
    m_refusedSpawns.clear();
    // All objects are listed before the first hook runs, so a hook can find any object of the
    // scene, and componentCreated can find cameras by going through m_objects.
    for (SceneObject* object : built.objects) {
        LifecycleDriver::setSceneLoad(*object, m_sceneLoads);
        m_objects.push_back(object);
    }
    record(
        "scene",
        "loaded \"" + m_activeScene.name + "\" (index " + std::to_string(m_activeScene.index) + ", " +
            std::to_string(built.objects.size()) + " objects)",
        {{"scene", m_activeScene.name}, {"index", m_activeScene.index}, {"objects", built.objects.size()}});
    // Listeners are told while the data and the build result still exist and before any hook has
    // had a chance to change the objects.
    for (const auto& [id, listener] : m_sceneLoadListeners)
        listener(data, built);
    // The walk holds back what the hooks ask for, such as new objects, until the last root has
    // been brought in.
    Walk walk(*this);
    for (SceneObject* root : built.roots)
        LifecycleDriver::bringIntoScene(*root);
    return true;
}

void World::setTimeScale(float scale) {
    // Written as a negation so that NaN, which fails every comparison, is caught together with
    // negative values; both become 0.
    if (!(scale >= 0.0f)) {
        m_log.error("time scale " + shortestText(scale) + " is not allowed; using 0");
        scale = 0.0f;
    }
    m_clock.timeScale = scale;
}

void World::step() {
    runFrame(static_cast<float>(1.0 / m_settings.framesPerSecond));
}

void World::step(double seconds) {
    // Infinity and NaN count as no time at all, and other values are limited to the range from 0
    // to maxFrameSeconds.
    runFrame(static_cast<float>(std::isfinite(seconds) ? std::clamp(seconds, 0.0, maxFrameSeconds) : 0.0));
}

void World::runFrame(float frame) {
    // What the script changed between frames belongs to the frame before.
    if (m_timeline) m_timeline->flushVisibility();
    ++m_clock.frameCount;
    m_clock.unscaledDeltaTime = frame;
    m_clock.unscaledNow += frame;
    // Only game time is scaled: a frame of 0.02 s at scale 0.5 moves now by 0.01 s and unscaledNow
    // by the full 0.02 s.
    m_clock.deltaTime = frame * m_clock.timeScale;
    m_clock.now += m_clock.deltaTime;
    // The first frame is taken as it is; after that the value moves a fifth of the way to the
    // newest one. From 0.02 with a new delta of 0.03 it becomes 0.022.
    m_clock.smoothDeltaTime =
        m_clock.frameCount == 1
            ? m_clock.deltaTime
            : m_clock.smoothDeltaTime + 0.2f * (m_clock.deltaTime - m_clock.smoothDeltaTime);

    // 1. What other programs saved in the store and the writes that wait for it, the services' own
    // work, hand-overs from other threads, then the application's pause and resume.
    {
        Walk walk(*this);
        // A store nobody has used yet is left alone, since forwarding to it could meet a null
        // pointer.
        if (m_preferences->isOpen()) m_preferences->keepUp();
        for (BetweenFrames* service : m_betweenFrames)
            service->beforeFrame();
        m_handOver.runAll();
        // The list is taken out first, so a pause asked for by one of these hooks waits for the
        // next frame. The component count is read anew for each change, so components created
        // during a pause also hear the resume that follows it.
        for (bool paused : std::exchange(m_pauseChanges, {})) {
            record("app", paused ? "paused" : "resumed");
            for (std::size_t i = 0, count = m_created.size(); i < count; ++i)
                if (Component* c = m_created[i]; c->isActiveAndEnabled())
                    LifecycleDriver::applicationPaused(*c, paused);
        }
    }

    // 2. Physics: the step's entries in their stable order, then the scripted ones.
    {
        std::vector<Contact> contacts;
        for (PhysicsBackend::Entry& entry : m_services.physics->step(m_clock.deltaTime))
            contacts.push_back({std::move(entry.object), std::move(entry.other), entry.trigger});
        // Taking the queue out means that contacts reported by the hooks below are handled in the
        // next frame, which keeps two objects from triggering each other endlessly within one.
        for (Contact& contact : std::exchange(m_contacts, {}))
            contacts.push_back(std::move(contact));
        Walk walk(*this);
        for (const Contact& contact : contacts) {
            SceneObject* object = contact.object.get();
            SceneObject* other = contact.other.get();
            // A scripted contact may have been queued before one of its objects was freed; the
            // handle then finds nothing and the contact is dropped.
            if (!object || !other) continue;
            if (contact.trigger)
                LifecycleDriver::triggerEntered(*object, *other);
            else
                LifecycleDriver::collisionEntered(*object, *other);
        }
    }

    // 3. Starts. 4. Frame updates: components created during the loop wait for the next frame.
    {
        // Each phase opens a walk of its own, so objects created in one phase are brought into the
        // scene when it ends and exist for the next.
        Walk walk(*this);
        startAllPending();
    }
    {
        Walk walk(*this);
        m_frameUpdaters.callLive([](Component& c) { LifecycleDriver::frameUpdate(c); });
    }

    // 5. Timed sequences, then delayed calls, then the navigation agents they sent off.
    {
        Walk walk(*this);
        m_sequences.resumeDue();
        m_delayedCalls.runDue();
        m_services.navigation->step(m_clock.deltaTime);
    }

    // 6. Late frame updates.
    {
        Walk walk(*this);
        m_lateFrameUpdaters.callLive([](Component& c) { LifecycleDriver::lateFrameUpdate(c); });
    }

    // 7. Destruction, then the requested scene load.
    {
        Walk walk(*this);
        destroyPending();
    }
    // Memory is given back only after the walk has ended, when no hook of this phase is still on
    // the stack. The load comes after that, so the old scene is gone from the lists of the dead
    // before its successor arrives.
    freeDestroyed();
    applyRequestedLoad();
    if (m_timeline) m_timeline->flushVisibility();
}

// Quitting is tested before each frame, so a quit asked for in one frame prevents the next.
void World::stepFrames(std::uint64_t frames) {
    for (std::uint64_t i = 0; i < frames && !quitRequested(); ++i)
        step();
}

void World::advance(double seconds) {
    // Counted in frames of real time, so that a time scale of 0 cannot stall it.
    const auto frames = static_cast<std::uint64_t>(std::llround(seconds * m_settings.framesPerSecond));
    // At 60 frames per second, 0.5 s gives 30 frames. A time that rounds to none, such as 0, still
    // runs one.
    stepFrames(std::max<std::uint64_t>(frames, 1));
}

void World::startAllPending() {
    // Components enabled by a start hook start in this frame too.
    while (!m_pendingStart.empty()) {
        // Swapping lets start hooks append to m_pendingStart while the other list is walked, and
        // both vectors keep their memory for the next frame. Handles are stored because a
        // component may be gone before its turn.
        m_starting.swap(m_pendingStart);
        for (const Handle<Component>& pending : m_starting)
            if (Component* component = pending.get()) LifecycleDriver::start(*component);
        m_starting.clear();
    }
}

void World::enterTrigger(SceneObject& object, SceneObject& other) {
    m_contacts.push_back({&object, &other, true});
}

void World::collide(SceneObject& object, SceneObject& other) {
    m_contacts.push_back({&object, &other, false});
}

void World::setApplicationPaused(bool paused) {
    m_pauseChanges.push_back(paused);
}

SceneObject* World::findObject(std::string_view name) {
    // A name with a slash is a path from a root: "A/B/C" asks each root named "A" for "B/C". If
    // the first such root has no active match, the next of the same name is tried.
    if (name.find('/') != std::string_view::npos) {
        const std::size_t slash = name.find('/');
        for (SceneObject* object : m_objects)
            if (!object->parent() && !object->destroyed() && object->name() == name.substr(0, slash))
                if (SceneObject* found = object->find(name.substr(slash + 1));
                    found && found->activeInHierarchy())
                    return found;
        return nullptr;
    }
    for (SceneObject* object : m_objects)
        if (!object->destroyed() && object->activeInHierarchy() && object->name() == name) return object;
    return nullptr;
}

void World::forEachObject(const std::function<void(SceneObject&)>& visit) {
    // The size is read each time, so objects created by the visitor are visited as well.
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        if (!m_objects[i]->destroyed()) visit(*m_objects[i]);
}

SceneObject& World::newObject(std::string name) {
    void* memory = m_pool.allocate(sizeof(SceneObject));
    // The slot is entered before the object exists; nothing can look it up in between.
    const Identity identity = m_objectIds.add(memory);
    SceneObject& object = *new (memory) SceneObject(*this, identity, std::move(name));
    // Lists taken from freed objects are handed to new ones, which saves allocating their storage
    // again when objects come and go often.
    if (!m_spareComponentLists.empty()) {
        LifecycleDriver::giveComponentList(object, std::move(m_spareComponentLists.back()));
        m_spareComponentLists.pop_back();
    }
    return object;
}

Component& World::newComponent(const ComponentType& type) {
    void* memory = m_pool.allocate(type.size());
    Component& component = type.construct(memory);
    // The component has to be constructed before this, because its identity is written into the
    // living object.
    LifecycleDriver::setIdentity(component, m_componentIds.add(&component));
    return component;
}

SceneObject& World::createObject(std::string name) {
    SceneObject& object = newObject(std::move(name));
    LifecycleDriver::setSceneLoad(object, m_sceneLoads);
    // The object is listed at once and can be found by name straight away, while join may put off
    // its entry into the scene.
    m_objects.push_back(&object);
    join(object);
    return object;
}

// Builds a prefab, places it and brings it into the scene, or returns null. With 49,990 objects in
// play the loader gets room for 10; taking the smaller value first keeps the unsigned subtraction
// from wrapping round when the scene is already past the limit.
SceneObject* World::instantiate(std::string_view prefab, glm::vec3 position, glm::quat rotation) {
    // What is spawned in play counts against the objects a scene may have, as what it loaded does.
    const std::size_t room =
        SceneLoader::maxSceneObjects - std::min(m_objects.size(), SceneLoader::maxSceneObjects);
    SceneLoader loader = sceneLoader();
    loader.limitObjects(room);
    SceneLoader::Result built = loader.buildPrefab(std::string(prefab));
    if (built.tooManyObjects) {
        discard(built.objects);
        // A spawner goes on asking: one line for each prefab and scene load.
        if (m_refusedSpawns.emplace(prefab).second)
            m_log.error("prefab \"" + std::string(prefab) +
                        "\" not instantiated: it would take the scene past " +
                        std::to_string(SceneLoader::maxSceneObjects) +
                        " objects, the most a scene may have (" + std::to_string(m_objects.size()) +
                        " are in play); it is refused again without a line until the next scene load");
        return nullptr;
    }
    // Position and rotation apply to a single root, so a prefab that yields none or several is
    // turned down like a faulty one.
    if (!built.faults.empty() || built.roots.size() != 1) {
        discard(built.objects);
        // emplace reports whether the name is new, so only the first refusal of a prefab in a
        // scene load is logged.
        if (!m_refusedSpawns.emplace(prefab).second) return nullptr;
        for (const std::string& fault : built.faults)
            m_log.error(fault);
        m_log.error("prefab \"" + std::string(prefab) + "\" not instantiated: " +
                    std::to_string(built.faults.size()) +
                    " fault(s) in its data (run `patrol check`); it is refused again without a line until the "
                    "next scene load");
        return nullptr;
    }
    SceneObject& root = *built.roots.front();
    // The place is set before join, so that the first hooks already see the object where it was
    // asked for.
    root.setLocalPosition(position);
    root.setLocalRotation(rotation);
    for (SceneObject* object : built.objects) {
        LifecycleDriver::setSceneLoad(*object, m_sceneLoads);
        m_objects.push_back(object);
    }
    join(root);
    return &root;
}

// Numbers count upwards and are not given out again, so an old number passed to stopListening
// cannot remove somebody else's listener.
std::uint64_t World::listenToSceneLoads(SceneDataListener listener) {
    m_sceneLoadListeners.emplace_back(++m_listenersAdded, std::move(listener));
    return m_listenersAdded;
}

void World::stopListening(std::uint64_t listener) {
    std::erase_if(m_sceneLoadListeners, [listener](const auto& entry) { return entry.first == listener; });
}

SceneObject* World::instantiateData(const nlohmann::json& description, SceneObject* parent,
                                    const std::string& origin, const SceneDataListener& built) {
    // The living roots are passed to the loader so that the description can refer to objects
    // already in the scene.
    std::vector<SceneObject*> roots;
    for (SceneObject* object : m_objects)
        if (!object->parent() && !object->destroyed()) roots.push_back(object);
    SceneLoader loader = sceneLoader();
    SceneLoader::Result result = loader.buildEntry(description, origin, roots);
    if (!result.faults.empty() || result.roots.size() != 1) {
        discard(result.objects);
        for (const std::string& fault : result.faults)
            m_log.error(fault);
        m_log.error("object not added: " + std::to_string(result.faults.size()) +
                    " fault(s) in its data (run `patrol check`)");
        return nullptr;
    }
    SceneObject& root = *result.roots.front();
    // Parented before joining, so that the hooks run with the object at its final place in the
    // hierarchy.
    root.setParent(parent);
    for (SceneObject* object : result.objects) {
        LifecycleDriver::setSceneLoad(*object, m_sceneLoads);
        m_objects.push_back(object);
    }
    // Called between listing and joining, for the same reason as in replaceScene: the object is
    // complete, but none of its hooks has run.
    if (built) built(description, result);
    join(root);
    return &root;
}

void World::destroyNow(SceneObject& object) {
    destroy(object);
    // Inside a walk this amounts to destroy(): the object stays queued, because freeing it now
    // could take it from under the hook that asked.
    if (m_walks > 0) return;
    {
        Walk walk(*this);
        destroyPending();
    }
    freeDestroyed();
}

void World::join(SceneObject& root) {
    // Under a running hook the root is queued and joins when the outermost walk ends. Otherwise it
    // joins at once, in a walk of its own that holds back what its hooks create.
    if (m_walks > 0) {
        m_joins.push_back({&root, {}});
    } else {
        Walk walk(*this);
        LifecycleDriver::bringIntoScene(root);
    }
}

void World::joinLater(Component& component) {
    // Queued without looking at m_walks: the component joins when the next outermost walk ends.
    m_joins.push_back({{}, &component});
}

void World::endWalk() {
    // Walks nest, and only the outermost settles the joins: going from 2 to 1 does nothing, going
    // from 1 to 0 applies them.
    if (--m_walks == 0) applyJoins();
}

void World::applyJoins() {
    // A set point. What joins runs hooks, which may ask for more: that joins in the same pass.
    ++m_walks;
    // The raised count keeps a walk opened by a hook from reaching 0 and starting this method
    // again inside itself. New requests land at the end of m_joins, and this loop reaches them
    // because it reads the size on each turn.
    for (std::size_t i = 0; i < m_joins.size(); ++i) {
        // Copied, not referenced, because a hook may add to m_joins and move its storage.
        const Join join = m_joins[i];
        // An object may have been placed since it was queued; the test keeps it from being brought
        // in twice.
        if (SceneObject* object = join.object.get(); object && !object->placed())
            LifecycleDriver::bringIntoScene(*object);
        if (Component* component = join.component.get()) LifecycleDriver::joinScene(*component);
    }
    m_joins.clear();
    --m_walks;
}

void World::destroy(SceneObject& object) {
    // Nothing happens to the object yet, so the calling hook can go on using it until
    // destroyPending runs.
    m_pendingDestroy.emplace_back(&object);
}

void World::destroyPending() {
    // Destroyed hooks may destroy more.
    while (!m_pendingDestroy.empty()) {
        // As with the starts, the swap leaves m_pendingDestroy free to take what the hooks
        // destroy, and the outer loop repeats until nothing more is added. This step runs hooks
        // but frees no memory.
        m_destroying.swap(m_pendingDestroy);
        for (const Handle<SceneObject>& pending : m_destroying)
            if (SceneObject* object = pending.get()) {
                LifecycleDriver::destroy(*object);
                m_anyDestroyed = true;
            }
        m_destroying.clear();
    }
}

void World::freeDestroyed() {
    if (!std::exchange(m_anyDestroyed, false)) return;
    // The lists of pointers are cleaned before anything is freed, since the test reads the
    // component itself.
    std::erase_if(m_created, [](Component* c) { return c->destroyed(); });
    std::erase_if(m_cameras, [](Camera* c) { return c->destroyed(); });
    m_frameUpdaters.removeDestroyed();
    m_lateFrameUpdaters.removeDestroyed();
    // A destroyed child is taken off a parent that lives on, which would otherwise keep a pointer
    // to freed memory. When the parent is destroyed too, the link needs no care.
    for (SceneObject* object : m_objects)
        if (object->destroyed() && object->parent() && !object->parent()->destroyed())
            object->setParent(nullptr);
    // Objects are freed inside the predicate, which erase_if applies once to each element, so one
    // pass both frees them and closes the gaps in order.
    std::erase_if(m_objects, [this](SceneObject* object) {
        if (!object->destroyed()) return false;
        freeObject(*object);
        return true;
    });
}

// Ends the life of an object and its components without running hooks. Identities leave the tables
// only if they are still found there.
void World::freeObject(SceneObject& object) {
    for (Component* component : object.components()) {
        if (component->identity().find()) m_componentIds.remove(component->id());
        // The size is read while the component is alive, because the pool needs it after the
        // destructor has run.
        const std::size_t size = component->type().size();
        component->~Component();
        m_pool.release(component, size);
    }
    if (object.identity().find()) m_objectIds.remove(object.id());
    // The list is rescued before the destructor would release its storage; newObject hands it out
    // again.
    m_spareComponentLists.push_back(LifecycleDriver::takeComponentList(object));
    object.~SceneObject();
    m_pool.release(&object, sizeof(SceneObject));
}

void World::discard(const std::vector<SceneObject*>& objects) {
    // For objects from a build that was turned down: they have not been added to m_objects or
    // brought into the scene, so there are no hooks to run and no lists to clean.
    for (SceneObject* object : objects)
        freeObject(*object);
}

void World::keepAcrossLoads(SceneObject& object) {
    if (object.parent()) {
        m_log.error("\"" + object.path() + "\" cannot survive scene loads: only root objects can");
        return;
    }
    LifecycleDriver::setSurvivesLoads(object);
}

void World::componentCreated(Component& component) {
    m_created.push_back(&component);
    if (component.type().hasFrameUpdate()) m_frameUpdaters.add(component);
    if (component.type().hasLateFrameUpdate()) m_lateFrameUpdaters.add(component);
    if (&component.type() == &Camera::componentType()) {
        // Cameras are few and made at scene loads: the list is laid out again in the objects' order.
        m_cameras.clear();
        // The new camera turns up in this search only because its object is entered in m_objects
        // before it joins the scene.
        for (SceneObject* object : m_objects)
            for (Component* held : object->components())
                if (&held->type() == &Camera::componentType() && !held->destroyed())
                    m_cameras.push_back(static_cast<Camera*>(held));
    }
}

Camera* World::liveCamera() {
    Camera* live = nullptr;
    // The greatest depth wins, and on a tie the later camera in object order: depths 0, 1, 1 give
    // the third. Null is returned when no camera is live.
    for (Camera* camera : m_cameras)
        if (!camera->destroyed() && camera->enabled() && camera->object().activeInHierarchy() &&
            (!live || camera->depth >= live->depth))
            live = camera;
    return live;
}

void World::liveChanged(Component& component) {
    // Both lists are told without asking which one holds the component, since refresh does nothing
    // for one it does not have.
    m_frameUpdaters.refresh(component);
    m_lateFrameUpdaters.refresh(component);
}

void World::startPending(Component& component) {
    m_pendingStart.emplace_back(&component);
}

void World::activeSelfChanged(SceneObject& object) {
    // The path is taken now, because the object may be gone when the change is written at the next
    // flush.
    if (m_timeline) m_timeline->visibilityChanged(object.id(), object.path(), object.activeSelf());
}

void World::reportSceneFault(const Component& component, std::string_view field, int position) {
    // One line for each component, field and position in a scene load, so a step that fails in
    // every frame does not fill the log. A negative position means the field is not a list;
    // position 2 of a field "steps" reads "steps[2] is missing or empty".
    if (!m_reportedFaults.emplace(component.id(), std::string(field), position).second) return;
    std::string site = std::string(field);
    if (position >= 0) site += "[" + std::to_string(position) + "]";
    m_log.error("scene data fault: " + component.type().name() + " on \"" + component.object().path() +
                "\": " + site + (position >= 0 ? " is missing or empty" : " is empty") +
                "; the step was skipped");
}

} // namespace patrol
