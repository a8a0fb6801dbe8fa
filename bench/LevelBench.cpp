// The game itself, headless: one frame of a level in play at the wheel and on foot, and whole levels
// played by their scenarios from the scene load to the stored progress key.

#include "app/GameContent.h"
#include "bench/BenchWorld.h"
#include "camera/CameraControl.h"
#include "engine/InputState.h"
#include "engine/detour/DetourNavigation.h"
#include "engine/ScratchFolder.h"
#include "frontend/LevelSelection.h"
#include "frontend/VehicleSelectionN.h"
#include "gameplay/GamePlay.h"
#include "kits/firstperson/Aiming.h"
#include "kits/firstperson/CharacterModel.h"
#include "kits/firstperson/MouseLook.h"
#include "kits/firstperson/PlayerController.h"
#include "kits/firstperson/PlayerControls.h"
#include "kits/firstperson/ViewAnimation.h"
#include "kits/firstperson/Walker.h"
#include "kits/firstperson/WeaponSway.h"
#include "kits/vehicle/MobileControllerType.h"
#include "kits/vehicle/VehicleController.h"
#include "platform/object/ProcessState.h"
#include "scenario/Scenario.h"

#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <glm/geometric.hpp>
#include <sstream>
#include <string>

namespace patrol::bench {

namespace {

WorldSettings shippedContent() {
    WorldSettings settings;
    settings.contentDir = defaultContentDir();
    return settings;
}

// Navigation meshes kept in a cache folder of the process, as a player's runs keep them in the
// user's: the first world on a level's geometry builds its mesh, every later one loads it.
HeadlessHost::Settings withNavigationCache() {
    static const ScratchFolder cache("patrol-bench-navmesh");
    HeadlessHost::Settings headless;
    headless.navigationCache = cache.path();
    return headless;
}

// The vehicle each level's scenario drives, as tests/scenarios/CMakeLists.txt runs them.
constexpr std::array<int, 10> scenarioVehicle{0, 0, 0, 0, 0, 1, 0, 0, 2, 3};

// The shipped Gameplay scene opened on `level` with `vehicle`, in a process as a fresh `patrol run`
// starts it.
bool openLevel(BenchWorld& bench, benchmark::State& state, int level, int vehicle) {
    ProcessState::reset();
    LevelSelection::LevelNo = level;
    VehicleSelectionN::_index = vehicle;
    if (bench.world.readSceneList() && bench.world.loadSceneNow("Gameplay")) return bench.healthy(state);
    state.SkipWithError("the Gameplay scene did not load");
    return false;
}

// Level 3 at the wheel, its cut-scene skipped, the car driving round in a wide circle clear of
// the level's trigger volumes: the physics step with the car's wheel rays and the officer's
// capsule, the vehicle controller, the chase camera, the car's and the officer's components, the
// controller's frame update and the level boundary, every frame.
void levelFrameInPlay(benchmark::State& state) {
    BenchWorld bench(shippedContent());
    if (!openLevel(bench, state, 3, 0)) return;
    bench.world.step();
    GamePlay::instance.get()->Skip();
    SceneObject* car = bench.world.findObject("Vehicle0");
    auto* controller = car ? car->getComponent<VehicleController>() : nullptr;
    if (!controller || !controller->enabled()) {
        state.SkipWithError("the car is not drivable after the skip");
        return;
    }
    bench.headless.input().setAxis(Input::Names::throttle, 1.0f);
    bench.headless.input().setAxis(Input::Names::steer, 0.35f);
    bench.world.advance(10.0); // up to cruising speed on the circle
    for (auto _ : state)
        bench.world.step();
    const float speed = controller->forwardSpeed();
    if (!bench.healthy(state)) return;
    if (speed < 5.0f || GamePlay::instance.get()->progress() != 0 || !car->activeInHierarchy()) {
        state.SkipWithError("the car did not keep driving in play");
        return;
    }
    state.counters["speed_m_per_s"] = speed;
}
BENCHMARK(levelFrameInPlay)->Unit(benchmark::kMicrosecond);

// The parts of the officer's first-person kit that run every frame, camera aside.
std::vector<Component*> officersKit(SceneObject& officer, SceneObject& view, SceneObject& weapons) {
    return {officer.getComponent<PlayerController>(), officer.getComponent<Walker>(),
            officer.getComponent<Aiming>(),           officer.getComponent<CharacterModel>(),
            view.getComponent<MouseLook>(),           view.getComponent<ViewAnimation>(),
            weapons.getComponent<WeaponSway>()};
}

// Level 0 on foot, its cut-scene skipped, the officer walking round a small circle at the station
// while the view turns with him: one whole World::step in the first-person view (0) or the orbit
// (1), which pulls in before the station wall each time round. Measured side by side in
// alternating runs: the frame as it is (`frame_us`), with the camera switched off, and with the
// camera and the rest of the kit switched off; `camera_us` and `kit_us` are what each adds to the
// frame. `speed_m_per_s` proves the officer still walks.
void onFootFrameInPlay(benchmark::State& state) {
    constexpr int framesPerRun = 16;
    BenchWorld bench(shippedContent());
    if (!openLevel(bench, state, 0, 0)) return;
    World& world = bench.world;
    world.step();
    GamePlay::instance.get()->Skip();
    world.step();
    SceneObject* officer = world.findObject("Posman");
    SceneObject* view = officer ? officer->find("FirstPersonCamera") : nullptr;
    SceneObject* weapons = officer ? officer->find("Weapons") : nullptr;
    CameraControl* camera = view ? view->find("Camera")->getComponent<CameraControl>() : nullptr;
    if (!camera || !weapons || !camera->isActiveAndEnabled()) {
        state.SkipWithError("the officer's camera is not in play after the skip");
        return;
    }
    const std::vector<Component*> kit = officersKit(*officer, *view, *weapons);
    InputState& input = bench.headless.input();
    if (state.range(0) == 1) {
        input.setHeld(PlayerControls::Names::toggleCamera, true);
        input.setHeld(PlayerControls::Names::toggleCamera, false);
    }
    input.setAxis(PlayerControls::Names::moveAhead, 1.0f);
    // 3 degrees a frame at 4 m/s: round a circle 2.5 m across every 2 s.
    auto frame = [&] {
        input.setAxis(PlayerControls::Names::lookSideways, 3.0f);
        world.step();
    };
    for (int i = 0; i < 120; ++i)
        frame();
    const glm::vec3 from = officer->position();
    float walked = 0.0f;
    using Clock = std::chrono::steady_clock;
    Clock::duration whole{}, withoutCamera{}, withoutKit{};
    auto run = [&](Clock::duration& total) {
        const auto begin = Clock::now();
        for (int i = 0; i < framesPerRun; ++i) {
            const glm::vec3 before = officer->position();
            frame();
            walked += glm::length(officer->position() - before);
        }
        total += Clock::now() - begin;
    };
    for (auto _ : state) {
        run(whole);
        camera->setEnabled(false);
        run(withoutCamera);
        for (Component* part : kit)
            part->setEnabled(false);
        run(withoutKit);
        for (Component* part : kit)
            part->setEnabled(true);
        camera->setEnabled(true);
    }
    if (!bench.healthy(state)) return;
    const bool orbiting = camera->thirdPersonActive;
    if (orbiting != (state.range(0) == 1) || glm::length(officer->position() - from) > 3.0f) {
        state.SkipWithError("the officer left the station or the view changed");
        return;
    }
    const double frames = static_cast<double>(state.iterations()) * framesPerRun;
    auto microseconds = [frames](Clock::duration total) {
        return std::chrono::duration<double, std::micro>(total).count() / frames;
    };
    state.counters["frame_us"] = microseconds(whole);
    state.counters["camera_us"] = microseconds(whole) - microseconds(withoutCamera);
    state.counters["kit_us"] = microseconds(withoutCamera) - microseconds(withoutKit);
    // The officer walks in the first two of the three runs.
    state.counters["speed_m_per_s"] = walked / (2.0 * frames / 60.0);
}
BENCHMARK(onFootFrameInPlay)->ArgName("orbit")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A whole level as a scenario of tests/scenarios/ plays it on `level` with `vehicle`, from the scene
// load to the complete panel, with the level's NPCs at their routines. `times_real_time` is the game
// time played over the wall-clock time it took. The level is played once before the timing, as a
// player's first run, so that its navigation mesh is in the cache folder and each timed run loads it
// (`navMeshOfLevel` is what building it costs).
void playLevel(benchmark::State& state, const std::string& script, int level, int vehicle) {
    std::vector<std::string> errors;
    const std::optional<Scenario> scenario =
        Scenario::load(std::string(PATROL_SOURCE_DIR) + "/tests/scenarios/" + script, errors);
    if (!scenario) {
        state.SkipWithError(errors.empty() ? "no scenario" : errors.front().c_str());
        return;
    }
    {
        BenchWorld first(shippedContent(), withNavigationCache());
        std::ostringstream report;
        if (!openLevel(first, state, level, vehicle)) return;
        if (scenario->run(first.world, first.headless, report) != Scenario::Result::Passed) {
            state.SkipWithError(("the scenario did not pass: " + report.str()).c_str());
            return;
        }
    }
    double gameSeconds = 0, wallSeconds = 0;
    std::uint64_t frames = 0, meshBuilds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<BenchWorld>(shippedContent(), withNavigationCache());
        if (!openLevel(*bench, state, level, vehicle)) return;
        std::ostringstream report;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const Scenario::Result result = scenario->run(bench->world, bench->headless, report);
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (result != Scenario::Result::Passed) {
            state.SkipWithError(("the scenario did not pass: " + report.str()).c_str());
            return;
        }
        gameSeconds += bench->world.clock().now;
        meshBuilds += bench->headless.navigation().stats().builds;
        frames += bench->world.clock().frameCount;
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["game_s"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = wallSeconds * 1e6 / static_cast<double>(frames);
    state.counters["times_real_time"] = gameSeconds / wallSeconds;
    state.counters["mesh_builds"] = static_cast<double>(meshBuilds) / static_cast<double>(state.iterations());
}

// Each level by its own scenario: the opening cut-scene (waited out or skipped), driving and walking
// through the physics into every trigger volume, the closing sequence and the complete panel.
void wholeLevelHeadless(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    playLevel(state, "level" + std::to_string(level) + ".scenario", level,
              scenarioVehicle[static_cast<std::size_t>(level)]);
}
BENCHMARK(wholeLevelHeadless)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

// Level 0 with its station played on foot in both views of the camera first (on-foot.scenario).
void onFootLevelHeadless(benchmark::State& state) {
    playLevel(state, "on-foot.scenario", 0, 0);
}
BENCHMARK(onFootLevelHeadless)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace patrol::bench
