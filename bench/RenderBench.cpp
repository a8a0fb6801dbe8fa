// A picture of the game at 1280 x 720 drawn with OpenGL on Mesa's software rasterizer, offscreen:
// the main menu (the interface over an empty sky) and level 3 at the wheel (the 3D view of the
// level, the car and the interface). Each iteration is one whole frame of the window's painter,
// finished by the driver.

#include "bench/BenchWorld.h"
#include "desktop/Offscreen.h"
#include "engine/Looks.h"
#include "frontend/LevelSelection.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <epoxy/gl.h>

namespace patrol::bench {

namespace {

void paintFrames(benchmark::State& state, BenchWorld& game) {
    World& world = game.world;
    std::string error;
    const std::optional<Looks> looks = Looks::read(defaultContentDir(), error);
    const std::unique_ptr<Offscreen> offscreen =
        looks ? Offscreen::open({1280, 720}, *looks, error) : nullptr;
    if (!offscreen) {
        state.SkipWithError(("no OpenGL context: " + error).c_str());
        return;
    }
    offscreen->picture(world, game.headless); // the first picture uploads the fonts and the ground meshes
    const std::clock_t cpuBefore = std::clock();
    for (auto _ : state) {
        offscreen->painter().paint(world, game.headless, offscreen->size(), {});
        glFinish();
    }
    // The processor time of every thread (the rasterizer's too) a picture takes: the work a frame
    // is, which other programs on a busy machine do not lengthen as they do the wall-clock time.
    state.counters["cpu_ms_all_threads"] = 1e3 * static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC /
                                           static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["solids"] = static_cast<double>(offscreen->painter().solidsDrawn());
    state.counters["draw_calls"] = static_cast<double>(offscreen->painter().drawCalls());
    state.counters["interface_draw_calls"] = static_cast<double>(offscreen->painter().interfaceDrawCalls());
    // Pictures a second, by the wall clock.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(offscreen->window().describe());
}

static void renderedFrameOfTheMenu(benchmark::State& state) {
    preferOffscreenVideo();
    WorldSettings settings;
    settings.contentDir = defaultContentDir();
    BenchWorld game(std::move(settings));
    game.world.preferences().setInt("privacy", 1);
    if (!game.world.readSceneList() || !game.world.loadSceneNow("ManiMenu")) {
        state.SkipWithError("the main menu does not load");
        return;
    }
    game.world.stepFrames(2);
    if (game.healthy(state)) paintFrames(state, game);
}

// The Gameplay scene on `level`, `seconds` after it loads.
void paintLevel(benchmark::State& state, int level, double seconds) {
    preferOffscreenVideo();
    WorldSettings settings;
    settings.contentDir = defaultContentDir();
    BenchWorld game(std::move(settings));
    LevelSelection::LevelNo = level;
    if (!game.world.readSceneList() || !game.world.loadSceneNow("Gameplay")) {
        state.SkipWithError("the Gameplay scene does not load");
        return;
    }
    game.world.advance(seconds);
    if (game.healthy(state)) paintFrames(state, game);
}

} // namespace

static void renderedFrameOfLevel3AtTheWheel(benchmark::State& state) {
    paintLevel(state, 3, 51); // past the 50 s opening cut-scene: the chase camera follows the car
}

// Every level a minute in, past its opening, wherever the camera then is: the draw calls of each
// level's place.
static void renderedFrameOfEachLevel(benchmark::State& state) {
    paintLevel(state, static_cast<int>(state.range(0)), 60);
}

// The rasterizer works on threads of its own: the wall-clock time is the frame's.
BENCHMARK(renderedFrameOfTheMenu)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(renderedFrameOfLevel3AtTheWheel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(renderedFrameOfEachLevel)->ArgName("level")->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace patrol::bench
