// A cold start on the shipped content: the first scene, the splash with its interstitial, and the
// main menu 4 s of game time later, as fast as the headless frames run, on a fresh store each time.

#include "ads/AdmobAdsManager.h"
#include "bench/BenchWorld.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace patrol::bench {

static void bootToMainMenu(benchmark::State& state) {
    std::unique_ptr<BenchWorld> game;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        // The last run's teardown and the ad state of a fresh process are not part of the boot.
        state.PauseTiming();
        game.reset();
        ProcessState::reset();
        state.ResumeTiming();

        WorldSettings settings;
        settings.contentDir = defaultContentDir();
        game = std::make_unique<BenchWorld>(std::move(settings));
        World& world = game->world;
        if (!world.readSceneList() || !world.loadSceneNow("Boot")) {
            state.SkipWithError("the shipped first scene does not load");
            return;
        }
        // The splash asks for "ManiMenu" 4 s after it starts; 10 s is far past that.
        while (world.activeScene().name != "MainMenu" && world.clock().now < 10)
            world.step();
        if (world.activeScene().name != "MainMenu") {
            state.SkipWithError("the main menu was not reached within 10 s of game time");
            return;
        }
        if (!game->healthy(state)) return;
        frames = world.clock().frameCount;
    }
    state.counters["frames"] = static_cast<double>(frames);
}

BENCHMARK(bootToMainMenu)->Unit(benchmark::kMillisecond);

} // namespace patrol::bench
