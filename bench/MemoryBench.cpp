// What a long session keeps: the heap in use over 2,000 scene loads of the shipped front end, with the
// ad manager alive across them and the log captured as every `patrol run` captures it. Two windows:
// loads 100 to 2,100, while the bounded records fill, and 2,100 to 4,100, when they are full and
// nothing should grow any more.

#include "bench/BenchWorld.h"
#include "platform/object/ProcessState.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace patrol::bench {

namespace {
// Bytes the program has allocated and not yet freed, as the C library counts them.
double heapInUse() {
    return static_cast<double>(mallinfo2().uordblks);
}
} // namespace

static void heapAfter2000SceneLoads(benchmark::State& state) {
    for (auto _ : state) {
        ProcessState::reset();
        WorldSettings settings;
        settings.contentDir = defaultContentDir();
        BenchWorld game(std::move(settings));
        World& world = game.world;
        world.logHub().capture();
        if (!world.readSceneList() || !world.loadSceneNow("Boot")) {
            state.SkipWithError("the shipped first scene does not load");
            return;
        }
        while (world.activeScene().name != "MainMenu" && world.clock().now < 10)
            world.step();
        // The menu and the level screen in turn, each for a quarter of a second: both put up banners
        // and the menu asks for an interstitial. The first hundred loads settle the caches.
        const char* scenes[] = {"MainMenu", "LevelSelection"};
        double atStart = 0, atMiddle = 0;
        for (int load = 0; load < 4100; ++load) {
            if (load == 100) atStart = heapInUse();
            if (load == 2100) atMiddle = heapInUse();
            if (!world.loadSceneNow(scenes[load % 2])) {
                state.SkipWithError("a front-end scene does not load");
                return;
            }
            world.stepFrames(15);
        }
        const double atEnd = heapInUse();
        if (!game.healthy(state)) return;
        state.counters["first_2000_kb"] = (atMiddle - atStart) / 1024;
        state.counters["next_2000_kb"] = (atEnd - atMiddle) / 1024;
        state.counters["log_lines_kept"] = static_cast<double>(world.logHub().captured().size());
    }
}

BENCHMARK(heapAfter2000SceneLoads)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace patrol::bench
