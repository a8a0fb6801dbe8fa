// The game itself, headless: one frame of a level in play, and whole levels played by their
// scenarios from the scene load to the stored progress key.

#include "app/GameContent.h"
#include "app/Scenario.h"
#include "bench/BenchWorld.h"
#include "engine/ScratchFolder.h"
#include "frontend/LevelSelection.h"
#include "frontend/VehicleSelectionN.h"
#include "gameplay/GamePlay.h"
#include "kits/vehicle/MobileControllerType.h"
#include "kits/vehicle/VehicleController.h"
#include "platform/object/ProcessState.h"

#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sstream>
#include <string>

namespace patrol::bench {

namespace {

WorldSettings shippedContent() {
    WorldSettings settings;
    settings.contentDir = defaultContentDir();
    return settings;
}

// The same, keeping navigation meshes in a cache folder of the process, as a player's runs keep them
// in the user's: the first world on a level's geometry builds its mesh, every later one loads it.
WorldSettings shippedContentWithCache() {
    static const ScratchFolder cache("patrol-bench-navmesh");
    WorldSettings settings = shippedContent();
    settings.navigationCache = cache.path();
    return settings;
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
    controller->throttle = 1.0f;
    controller->steer = 0.35f;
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

// A whole level as its scenario plays it: the opening cut-scene (waited out or skipped), driving and
// walking through the physics into every trigger volume, the NPCs of the level at their routines, the
// closing sequence and the complete panel. `times_real_time` is the game time played over the
// wall-clock time it took. The level is played once before the timing, as a player's first run, so
// that its navigation mesh is in the cache folder and each timed run loads it (`navMeshOfLevel` is
// what building it costs).
void wholeLevelHeadless(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    std::vector<std::string> errors;
    const std::optional<Scenario> scenario = Scenario::load(
        std::string(PATROL_SOURCE_DIR) + "/tests/scenarios/level" + std::to_string(level) + ".scenario",
        errors);
    if (!scenario) {
        state.SkipWithError(errors.empty() ? "no scenario" : errors.front().c_str());
        return;
    }
    {
        BenchWorld first(shippedContentWithCache());
        std::ostringstream report;
        if (!openLevel(first, state, level, scenarioVehicle[static_cast<std::size_t>(level)])) return;
        if (scenario->run(first.world, report) != Scenario::Result::Passed) {
            state.SkipWithError(("the scenario did not pass: " + report.str()).c_str());
            return;
        }
    }
    double gameSeconds = 0, wallSeconds = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<BenchWorld>(shippedContentWithCache());
        if (!openLevel(*bench, state, level, scenarioVehicle[static_cast<std::size_t>(level)])) return;
        std::ostringstream report;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const Scenario::Result result = scenario->run(bench->world, report);
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        if (result != Scenario::Result::Passed) {
            state.SkipWithError(("the scenario did not pass: " + report.str()).c_str());
            return;
        }
        gameSeconds += bench->world.clock().now;
        frames += bench->world.clock().frameCount;
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["game_s"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = wallSeconds * 1e6 / static_cast<double>(frames);
    state.counters["times_real_time"] = gameSeconds / wallSeconds;
}
BENCHMARK(wholeLevelHeadless)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace patrol::bench
