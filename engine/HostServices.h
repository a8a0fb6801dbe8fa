#pragma once

#include "engine/BetweenFrames.h"
#include "engine/NavigationBackend.h"
#include "engine/PhysicsBackend.h"
#include "platform/services/AdSdk.h"
#include "platform/services/Audio.h"
#include "platform/services/ConsentSdk.h"
#include "platform/services/DebugDraw.h"
#include "platform/services/Device.h"
#include "platform/services/Input.h"
#include "platform/services/PreferenceStore.h"

#include <concepts>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <type_traits>

namespace patrol {

class HandOverQueue;
class LogHub;
class Runtime;
struct Clock;

// One service of a host's set, given as its own type: when that type also derives from BetweenFrames,
// its work at the start of every frame comes with it, known from the type and not looked up later. A
// service put in another's place takes that one's work with it.
template <class Interface> class HostedService {
public:
    HostedService() = default;
    template <std::derived_from<Interface> Service>
    requires(!std::is_abstract_v<Service>) HostedService(std::unique_ptr<Service> service)
        : m_service(std::move(service)) {
        if constexpr (std::derived_from<Service, BetweenFrames>)
            m_beforeFrame = static_cast<Service*>(m_service.get());
    }

    Interface* get() const { return m_service.get(); }
    Interface* operator->() const { return m_service.get(); }
    Interface& operator*() const { return *m_service; }
    explicit operator bool() const { return m_service != nullptr; }
    // Its work at the start of every frame, or null.
    BetweenFrames* beforeFrame() const { return m_beforeFrame; }

private:
    std::unique_ptr<Interface> m_service;
    BetweenFrames* m_beforeFrame = nullptr;
};

// The services a host gives its World, as one set. A window or a phone makes the headless set
// (HeadlessHost) and replaces what it has of its own (its audio out, its input, its links out); the
// game sees only the platform's interfaces and never knows which it runs on. A service with work at
// the start of every frame (BetweenFrames) is called there, in the order of this list.
struct HostServices {
    HostedService<Input> input;
    HostedService<Device> device;
    HostedService<Audio> audio;
    HostedService<AdSdk> ads;
    HostedService<ConsentSdk> consent;
    HostedService<PhysicsBackend> physics;
    HostedService<NavigationBackend> navigation;
    HostedService<DebugDraw> debugDraw;
    std::unique_ptr<PreferenceStore> preferences;
};

// What a host's services may use of the World that will hold them; it lives as long as the World.
struct HostContext {
    LogHub& log;
    const Clock& clock;
    // Answers of SDK threads, run at the start of the next frame.
    HandOverQueue& handOver;
    // The application going to the background (true) or returning, delivered at the next frame.
    std::function<void(bool paused)> setApplicationPaused;
    // One line of the run's timeline: (kind, text, the event's own fields or null).
    std::function<void(std::string_view, std::string_view, const nlohmann::json&)> record;
    // The World's objects, for a service made from what is loaded (the navigation mesh).
    Runtime& runtime;
};

// Builds a World's services once its log and clock exist, so that what the services report at
// start-up (a preference store that cannot be opened, say) reaches the log.
using ServiceMaker = std::function<HostServices(HostContext& host)>;

} // namespace patrol
