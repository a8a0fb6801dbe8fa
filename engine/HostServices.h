#pragma once

#include "engine/NavigationBackend.h"
#include "engine/PhysicsBackend.h"
#include "platform/services/AdSdk.h"
#include "platform/services/Audio.h"
#include "platform/services/ConsentSdk.h"
#include "platform/services/DebugDraw.h"
#include "platform/services/Device.h"
#include "platform/services/Input.h"
#include "platform/services/PreferenceStore.h"

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace patrol {

class HandOverQueue;
class LogHub;
class Runtime;
struct Clock;
struct WorldSettings;

// The services a host gives its World, as one set. A window or a phone makes the headless set and
// replaces what it has of its own (its audio out, its input, its links out); the game sees only
// the platform's interfaces and never knows which it runs on. A service that also derives from
// BetweenFrames is called at the start of every frame, in the order of this list.
struct HostServices {
    std::unique_ptr<Input> input;
    std::unique_ptr<Device> device;
    std::unique_ptr<Audio> audio;
    std::unique_ptr<AdSdk> ads;
    std::unique_ptr<ConsentSdk> consent;
    std::unique_ptr<PhysicsBackend> physics;
    std::unique_ptr<NavigationBackend> navigation;
    std::unique_ptr<DebugDraw> debugDraw;
    std::unique_ptr<PreferenceStore> preferences;
};

// What a host's services may use of the World that will hold them; it lives as long as the World.
struct HostContext {
    const WorldSettings& settings;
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

// The headless set: scripted input, the headless device and audio, the simulated ad network and
// consent service (as the settings describe them), physics on Bullet, navigation on Recast and
// Detour, the debug shapes recorded, and `preferences`.
HostServices headlessServices(HostContext& host, std::unique_ptr<PreferenceStore> preferences);

} // namespace patrol
