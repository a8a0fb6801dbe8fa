/*
 * Builds the headless services of a World and notes typed pointers to some of them in the
 * HeadlessHost. The set owns the services and the host only borrows them, so its pointers are good
 * no longer than the services live. headlessServices fills both together, and replaceDevice later
 * changes slot and pointer in one step.
 */
#include "engine/HeadlessHost.h"

#include "engine/InputState.h"
#include "engine/LogHub.h"
#include "engine/World.h"
#include "engine/bullet/BulletPhysics.h"
#include "engine/detour/DetourNavigation.h"

#include <stdexcept>

namespace patrol {

namespace {

// Puts `service` into its slot of the set; the service, for typed access.
template <class Service, class Interface>
Service* place(HostedService<Interface>& slot, std::unique_ptr<Service> service) {
    // The pointer is taken first, since the move leaves `service` empty.
    Service* placed = service.get();
    slot = std::move(service);
    return placed;
}

} // namespace

ServiceMaker HeadlessHost::maker() {
    // The function holds `this`, so the host must still exist when it is called.
    return [this](HostContext& host) { return headlessServices(host, *this, nullptr); };
}

void HeadlessHost::unbuilt() {
    throw std::logic_error("the headless host is asked for a service before it built a world's services");
}

void HeadlessHost::replaceDevice(HostServices& services, std::unique_ptr<HeadlessDevice> device) {
    // The former device is destroyed here, so references got earlier from device() must not be
    // used afterwards.
    m_device = place(services.device, std::move(device));
}

std::vector<DebugShapes::Shape> HeadlessHost::drawDebugShapes(World& world) {
    DebugShapes& shapes = debugShapes();
    // Shapes left from earlier drawing are dropped, so that the result holds this pass alone.
    shapes.take();
    world.drawDebugShapes();
    return shapes.take();
}

HostServices headlessServices(HostContext& host, HeadlessHost& headless,
                              std::unique_ptr<PreferenceStore> preferences) {
    const HeadlessHost::Settings& settings = headless.m_settings;
    HostServices services;
    headless.m_input = place(services.input, std::make_unique<InputState>());
    headless.m_device = place(services.device, std::make_unique<HeadlessDevice>(host.log, settings.device));
    services.audio = std::make_unique<HeadlessAudio>();
    // The network is the World's device's, whichever the host puts in place of this one.
    Runtime& runtime = host.runtime;
    // Each simulation gets a SimHost of its own. The inner function looks the device up at each
    // call, so it captures the Runtime and not a device.
    const auto simHost = [&] {
        return SimHost{host.handOver, host.clock, [&runtime] { return runtime.device().networkReachable(); },
                       host.setApplicationPaused, host.record};
    };
    headless.m_ads = place(services.ads, std::make_unique<AdSimulation>(simHost(), settings.ads));
    headless.m_consent =
        place(services.consent, std::make_unique<ConsentSimulation>(simHost(), settings.consent));
    services.physics = std::make_unique<BulletPhysics>(host.log);
    headless.m_navigation =
        place(services.navigation,
              std::make_unique<DetourNavigation>(host.log, host.runtime, settings.navigationCache));
    headless.m_debugShapes = place(services.debugDraw, std::make_unique<DebugShapes>());
    // This may be null, as it is through maker().
    services.preferences = std::move(preferences);
    return services;
}

} // namespace patrol
