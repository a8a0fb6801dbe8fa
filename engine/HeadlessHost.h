#pragma once

#include "engine/DebugShapes.h"
#include "engine/HeadlessDevice.h"
#include "engine/HostServices.h"
#include "engine/adsim/AdSimulation.h"
#include "engine/consentsim/ConsentSimulation.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace patrol {

class DetourNavigation;
class InputState;
class World;

// The host of a headless run, and the base a window builds on: the headless services' settings, and
// typed access to the services it built for a World: the simulated ad network and consent service,
// the device, the input, the navigation and the debug shapes. The scenario runner, tests and
// benchmarks reach the services here, never through the World. It must outlive the World's use of
// it, and is used only once headlessServices has built that World's set.
class HeadlessHost {
public:
    struct Settings {
        // Where built navigation meshes are kept for later runs; empty: nowhere.
        std::filesystem::path navigationCache;
        HeadlessDevice::Settings device;
        AdSimSettings ads;
        ConsentSimSettings consent;
    };

    explicit HeadlessHost(Settings settings = {}) : m_settings(std::move(settings)) {}
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    const Settings& settings() const { return m_settings; }
    // The headless set with no store of its own, as a World's ServiceMaker.
    ServiceMaker maker();

    // The World's services, as this host built them. Each throws std::logic_error before they are built.
    AdSimulation& ads() const { return built(m_ads); }
    ConsentSimulation& consent() const { return built(m_consent); }
    HeadlessDevice& device() const { return built(m_device); }
    InputState& input() const { return built(m_input); }
    DetourNavigation& navigation() const { return built(m_navigation); }
    DebugShapes& debugShapes() const { return built(m_debugShapes); }

    // Puts a device that records as the headless one does (the window's) in the built one's place.
    void replaceDevice(HostServices& services, std::unique_ptr<HeadlessDevice> device);

    // One debug-drawing pass of `world` (World::drawDebugShapes): the shapes it drew.
    std::vector<DebugShapes::Shape> drawDebugShapes(World& world);

private:
    friend HostServices headlessServices(HostContext& host, HeadlessHost& headless,
                                         std::unique_ptr<PreferenceStore> preferences);
    template <class Service> static Service& built(Service* service) {
        if (!service) unbuilt();
        return *service;
    }
    [[noreturn]] static void unbuilt();

    Settings m_settings;
    AdSimulation* m_ads = nullptr;
    ConsentSimulation* m_consent = nullptr;
    HeadlessDevice* m_device = nullptr;
    InputState* m_input = nullptr;
    DetourNavigation* m_navigation = nullptr;
    DebugShapes* m_debugShapes = nullptr;
};

// The headless set, as `headless` describes it, and filled into it: scripted input, the headless
// device and audio, the simulated ad network and consent service, physics on Bullet, navigation on
// Recast and Detour, the debug shapes recorded, and `preferences`.
HostServices headlessServices(HostContext& host, HeadlessHost& headless,
                              std::unique_ptr<PreferenceStore> preferences);

} // namespace patrol
