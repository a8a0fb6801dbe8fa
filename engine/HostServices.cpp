/*
 * Builds the complete headless set in one pass, drawing on the host context for the log, clock,
 * settings and callbacks that the services need. The caller owns the result and can replace single
 * members before passing it on.
 */
#include "engine/HostServices.h"

#include "engine/DebugShapes.h"
#include "engine/HeadlessDevice.h"
#include "engine/InputState.h"
#include "engine/LogHub.h"
#include "engine/World.h"
#include "engine/adsim/AdSimulation.h"
#include "engine/bullet/BulletPhysics.h"
#include "engine/consentsim/ConsentSimulation.h"
#include "engine/detour/DetourNavigation.h"

namespace patrol {

HostServices headlessServices(HostContext& host, std::unique_ptr<PreferenceStore> preferences) {
    HostServices services;
    services.input = std::make_unique<InputState>();
    services.device = std::make_unique<HeadlessDevice>(host.log, host.settings.device);
    services.audio = std::make_unique<HeadlessAudio>();
    // The network is the World's device's, whichever the host puts in place of this one.
    Runtime& runtime = host.runtime;
    // Called once for each simulation, so each gets a `SimHost` of its own. The inner lambda
    // captures the Runtime itself and stays valid after this function returns. It looks the device
    // up at each call because the set is still being built here.
    const auto simHost = [&] {
        return SimHost{host.handOver, host.clock, [&runtime] { return runtime.device().networkReachable(); },
                       host.setApplicationPaused, host.record};
    };
    services.ads = std::make_unique<AdSimulation>(simHost(), host.settings.ads);
    services.consent = std::make_unique<ConsentSimulation>(simHost(), host.settings.consent);
    services.physics = std::make_unique<BulletPhysics>(host.log);
    services.navigation =
        std::make_unique<DetourNavigation>(host.log, host.runtime, host.settings.navigationCache);
    services.debugDraw = std::make_unique<DebugShapes>();
    // The only service made by the caller; its ownership moves into the set.
    services.preferences = std::move(preferences);
    return services;
}

} // namespace patrol
