#include "engine/World.h"

#include "engine/JsonFile.h"
#include "engine/Timeline.h"
#include "platform/components/BuiltinComponents.h"
#include "platform/object/Component.h"
#include "platform/object/LifecycleDriver.h"
#include "platform/object/SceneObject.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace patrol {

namespace {
std::string shortest(float value) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}
} // namespace

// The store as the game sees it: every write also goes on the timeline.
class World::ObservedPreferences : public PreferenceStore {
public:
    ObservedPreferences(World& world, std::unique_ptr<PreferenceStore> store)
        : m_world(world), m_store(std::move(store)) {}

    std::int32_t getInt(std::string_view key) const override { return m_store->getInt(key); }
    float getFloat(std::string_view key) const override { return m_store->getFloat(key); }
    void setInt(std::string_view key, std::int32_t value) override {
        m_store->setInt(key, value);
        m_world.record("pref", std::string(key) + " = " + std::to_string(value),
                       {{"key", key}, {"value", value}});
    }
    void setFloat(std::string_view key, float value) override {
        m_store->setFloat(key, value);
        m_world.record("pref", std::string(key) + " = " + shortest(value) + "f",
                       {{"key", key}, {"value", value}});
    }
    void deleteKey(std::string_view key) override {
        m_store->deleteKey(key);
        m_world.record("pref", std::string(key) + " deleted", {{"key", key}, {"deleted", true}});
    }
    std::vector<Entry> entries() const override { return m_store->entries(); }
    void reset() override {
        m_store->reset();
        m_world.record("pref", "all keys deleted", {{"deleted", "all"}});
    }

private:
    World& m_world;
    std::unique_ptr<PreferenceStore> m_store;
};

World::World(WorldSettings settings, const PreferenceOpener& openPreferences)
    : m_settings(std::move(settings)), m_device(m_log, m_settings.device), m_random(m_settings.seed),
      m_preferences(std::make_unique<ObservedPreferences>(*this, openPreferences(m_log))),
      m_ads(SimHost{m_handOver, m_clock, [this] { return m_device.networkReachable(); },
                    [this](bool paused) { setApplicationPaused(paused); },
                    [this](std::string_view kind, std::string_view text, const nlohmann::json& fields) {
                        record(kind, text, fields);
                    }},
            m_settings.ads),
      m_consent(SimHost{m_handOver, m_clock, [this] { return m_device.networkReachable(); },
                        [this](bool paused) { setApplicationPaused(paused); },
                        [this](std::string_view kind, std::string_view text, const nlohmann::json& fields) {
                            record(kind, text, fields);
                        }},
                m_settings.consent) {
    registerBuiltinComponents(m_registry);
}

World::~World() {
    // Destroy in the order a scene unload would, so hooks still see a whole world.
    for (const auto& object : m_objects)
        if (!object->parent()) LifecycleDriver::destroy(*object);
    m_created.clear();
    m_frameUpdaters.clear();
    m_lateFrameUpdaters.clear();
    m_objects.clear();
}

void World::attachTimeline(Timeline* timeline) {
    // One listener serves whichever timeline is attached, so log lines are never recorded twice.
    if (!std::exchange(m_listeningForTimeline, true)) {
        m_log.listen([this](LogLevel level, std::string_view text) {
            record(level == LogLevel::Error ? "error" : "log", text);
        });
    }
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
    m_requestedLoad = entry->index;
    applyRequestedLoad();
    return m_activeScene.index == entry->index;
}

bool World::loadSceneData(const nlohmann::json& scene, const std::string& name) {
    SceneLoader loader(*this, m_registry, m_settings.contentDir, m_settings.fieldOverrides);
    return replaceScene(loader.buildScene(scene, name), {-1, name});
}

void World::loadScene(std::string_view name) {
    const SceneList::Entry* entry = m_sceneList ? m_sceneList->find(name) : nullptr;
    if (!entry) {
        m_log.error("cannot load scene \"" + std::string(name) + "\": it is not in the scene list");
        return;
    }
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
    const SceneList::Entry& entry = *m_sceneList->at(*std::exchange(m_requestedLoad, std::nullopt));
    const std::filesystem::path file = m_settings.contentDir / entry.file;
    nlohmann::json scene;
    std::string error;
    if (!readJsonFile(file, scene, error)) {
        m_log.error("scene \"" + entry.name + "\" not loaded: " + error);
        return;
    }
    SceneLoader loader(*this, m_registry, m_settings.contentDir, m_settings.fieldOverrides);
    replaceScene(loader.buildScene(scene, file.string()), {entry.index, entry.name});
}

bool World::replaceScene(SceneLoader::Result built, ActiveScene scene) {
    if (!built.faults.empty()) {
        for (const std::string& fault : built.faults)
            m_log.error(fault);
        m_log.error("scene \"" + scene.name + "\" not loaded: " + std::to_string(built.faults.size()) +
                    " fault(s) in its data (run `patrol check`)");
        return false;
    }
    for (const auto& object : m_objects)
        if (!object->parent() && !object->survivesLoads()) LifecycleDriver::destroy(*object);
    m_anyDestroyed = true;
    destroyPending();
    freeDestroyed();

    ++m_sceneLoads;
    m_activeScene = std::move(scene);
    m_clock.sceneLoadedAt = m_clock.now;
    m_reportedFaults.clear();
    for (auto& object : built.objects) {
        LifecycleDriver::setSceneLoad(*object, m_sceneLoads);
        m_objects.push_back(std::move(object));
    }
    record(
        "scene",
        "loaded \"" + m_activeScene.name + "\" (index " + std::to_string(m_activeScene.index) + ", " +
            std::to_string(built.objects.size()) + " objects)",
        {{"scene", m_activeScene.name}, {"index", m_activeScene.index}, {"objects", built.objects.size()}});
    for (SceneObject* root : built.roots)
        LifecycleDriver::bringIntoScene(*root);
    return true;
}

void World::setTimeScale(float scale) {
    if (!(scale >= 0.0f)) {
        m_log.error("time scale " + shortest(scale) + " is not allowed; using 0");
        scale = 0.0f;
    }
    m_clock.timeScale = scale;
}

void World::step() {
    // What the script changed between frames belongs to the frame before.
    if (m_timeline) m_timeline->flushVisibility();
    const float frame = static_cast<float>(1.0 / m_settings.framesPerSecond);
    ++m_clock.frameCount;
    m_clock.unscaledDeltaTime = frame;
    m_clock.unscaledNow += frame;
    m_clock.deltaTime = frame * m_clock.timeScale;
    m_clock.now += m_clock.deltaTime;
    m_clock.smoothDeltaTime =
        m_clock.frameCount == 1
            ? m_clock.deltaTime
            : m_clock.smoothDeltaTime + 0.2f * (m_clock.deltaTime - m_clock.smoothDeltaTime);

    // 1. Hand-overs from other threads, then the application's pause and resume.
    m_ads.postDue();
    m_consent.postDue();
    m_handOver.runAll();
    for (bool paused : std::exchange(m_pauseChanges, {})) {
        record("app", paused ? "paused" : "resumed");
        for (std::size_t i = 0; i < m_created.size(); ++i)
            if (Component* c = m_created[i]; c->isActiveAndEnabled())
                LifecycleDriver::applicationPaused(*c, paused);
    }

    // 2. Physics: the step's entries in their stable order, then the scripted ones.
    std::vector<Contact> contacts;
    for (BulletPhysics::Entry& entry : m_physics.step(m_clock.deltaTime))
        contacts.push_back({std::move(entry.object), std::move(entry.other), entry.trigger});
    for (Contact& contact : std::exchange(m_contacts, {}))
        contacts.push_back(std::move(contact));
    for (const Contact& contact : contacts) {
        SceneObject* object = contact.object.get();
        SceneObject* other = contact.other.get();
        if (!object || !other) continue;
        if (contact.trigger)
            LifecycleDriver::triggerEntered(*object, *other);
        else
            LifecycleDriver::collisionEntered(*object, *other);
    }

    // 3. Starts. 4. Frame updates: components created during the loop wait for the next frame.
    startAllPending();
    m_frameUpdaters.callLive([](Component& c) { LifecycleDriver::frameUpdate(c); });

    // 5. Timed sequences, then delayed calls.
    m_sequences.resumeDue();
    m_delayedCalls.runDue();

    // 6. Late frame updates.
    m_lateFrameUpdaters.callLive([](Component& c) { LifecycleDriver::lateFrameUpdate(c); });

    // 7. Destruction, then the requested scene load.
    destroyPending();
    freeDestroyed();
    applyRequestedLoad();
    if (m_timeline) m_timeline->flushVisibility();
}

void World::stepFrames(std::uint64_t frames) {
    for (std::uint64_t i = 0; i < frames && !quitRequested(); ++i)
        step();
}

void World::advance(double seconds) {
    // Counted in frames of real time, so that a time scale of 0 cannot stall it.
    const auto frames = static_cast<std::uint64_t>(std::llround(seconds * m_settings.framesPerSecond));
    stepFrames(std::max<std::uint64_t>(frames, 1));
}

void World::startAllPending() {
    // Components enabled by a start hook start in this frame too.
    while (!m_pendingStart.empty())
        for (const Handle<Component>& pending : std::exchange(m_pendingStart, {}))
            if (Component* component = pending.get()) LifecycleDriver::start(*component);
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
    if (name.find('/') != std::string_view::npos) {
        const std::size_t slash = name.find('/');
        for (const auto& object : m_objects)
            if (!object->parent() && !object->destroyed() && object->name() == name.substr(0, slash))
                if (SceneObject* found = object->find(name.substr(slash + 1));
                    found && found->activeInHierarchy())
                    return found;
        return nullptr;
    }
    for (const auto& object : m_objects)
        if (!object->destroyed() && object->activeInHierarchy() && object->name() == name)
            return object.get();
    return nullptr;
}

void World::forEachObject(const std::function<void(SceneObject&)>& visit) {
    for (std::size_t i = 0; i < m_objects.size(); ++i)
        if (!m_objects[i]->destroyed()) visit(*m_objects[i]);
}

SceneObject& World::createObject(std::string name) {
    SceneObject& object = *m_objects.emplace_back(std::make_unique<SceneObject>(*this, std::move(name)));
    LifecycleDriver::setSceneLoad(object, m_sceneLoads);
    LifecycleDriver::bringIntoScene(object);
    return object;
}

void World::destroy(SceneObject& object) {
    m_pendingDestroy.emplace_back(&object);
}

void World::destroyPending() {
    // Destroyed hooks may destroy more.
    while (!m_pendingDestroy.empty())
        for (const Handle<SceneObject>& pending : std::exchange(m_pendingDestroy, {}))
            if (SceneObject* object = pending.get()) {
                LifecycleDriver::destroy(*object);
                m_anyDestroyed = true;
            }
}

void World::freeDestroyed() {
    if (!std::exchange(m_anyDestroyed, false)) return;
    const auto ended = [](Component* c) { return c->lifetime().ended(); };
    std::erase_if(m_created, ended);
    m_frameUpdaters.removeDestroyed();
    m_lateFrameUpdaters.removeDestroyed();
    for (const auto& object : m_objects)
        if (object->destroyed() && object->parent() && !object->parent()->destroyed())
            object->setParent(nullptr);
    std::erase_if(m_objects, [](const auto& object) { return object->destroyed(); });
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
}

void World::liveChanged(Component& component) {
    m_frameUpdaters.refresh(component);
    m_lateFrameUpdaters.refresh(component);
}

void World::startPending(Component& component) {
    m_pendingStart.emplace_back(&component);
}

void World::activeSelfChanged(SceneObject& object) {
    if (m_timeline) m_timeline->visibilityChanged(object.path(), object.activeSelf());
}

void World::reportSceneFault(const Component& component, std::string_view field, int position) {
    if (!m_reportedFaults.emplace(&component, std::string(field), position).second) return;
    std::string site = std::string(field);
    if (position >= 0) site += "[" + std::to_string(position) + "]";
    m_log.error("scene data fault: " + component.type().name() + " on \"" + component.object().path() +
                "\": " + site + (position >= 0 ? " is missing or empty" : " is empty") +
                "; the step was skipped");
}

} // namespace patrol
