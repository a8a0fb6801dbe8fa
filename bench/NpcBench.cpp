// NPCs in play on the shipped test range: a frame of many of them, and what one of them costs.

#include "app/GameContent.h"
#include "bench/AllocationCounter.h"
#include "bench/BenchWorld.h"
#include "engine/ScratchFolder.h"
#include "kits/firstperson/WaypointGroup.h"
#include "npc/AI.h"
#include "platform/object/ProcessState.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>

namespace patrol::bench {

namespace {

// The range opened as `patrol run --scene Range` opens it, its navigation mesh loaded from a cache
// folder that the first world of the process fills.
WorldSettings rangeSettings() {
    WorldSettings settings;
    settings.contentDir = defaultContentDir();
    return settings;
}
HeadlessHost::Settings rangeHost() {
    static const ScratchFolder cache("patrol-bench-navmesh");
    HeadlessHost::Settings headless;
    headless.navigationCache = cache.path();
    return headless;
}

double microsecondsPerFrame(World& world, int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        world.step();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
           frames;
}

// `count` more NPCs of the shipped prefab round the officer on the range, a quarter patrolling the
// range's route, a quarter watching, and half within 25 m of him of a faction that fights only him:
// they see him, run within firing range and fire at him (he takes the hits and stays up), so every
// routine, the sight casts, the registry's searches, the shots and the agents' walks are in the
// frame. The fight changes as it goes on, so every run times the same 600 frames, 10 s of play.
bool spawnCrowd(BenchWorld& bench, benchmark::State& state, int count) {
    for (int i = 0; i < count; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
        const int kind = i % 4;
        const float radius =
            kind < 2 ? 18.0f + static_cast<float>(i % 7) : 32.0f + static_cast<float>(i % 11);
        const glm::vec3 at{radius * std::sin(angle), 0.0f, radius * std::cos(angle)};
        SceneObject* body =
            bench.world.instantiate("Npc", at, glm::angleAxis(angle + 3.14159f, glm::vec3(0, 1, 0)));
        AI* npc = body ? body->getComponent<AI>() : nullptr;
        if (!npc) {
            state.SkipWithError("the Npc prefab did not come up");
            return false;
        }
        if (kind < 2) npc->factionNum = 4;
        if (kind == 2)
            npc->waypointGroup = bench.world.findObject("PatrolRoute")->getComponent<WaypointGroup>();
        npc->SpawnNPC();
    }
    return bench.healthy(state);
}

// One whole frame of the range with `range(0)` NPCs more than its own, after 3 s of play:
// `us_per_npc` is what each of them adds to the frame of the range alone, `allocs_per_frame` the
// heap allocations inside a frame, and `allocs_per_frame_later` the same over 10 s from 20 s on.
void npcFrameOnTheRange(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ProcessState::reset();
    BenchWorld bench(rangeSettings(), rangeHost());
    if (!bench.world.readSceneList() || !bench.world.loadSceneNow("Range")) {
        state.SkipWithError("the Range scene did not load");
        return;
    }
    bench.world.advance(2.0);
    const double rangeAlone = microsecondsPerFrame(bench.world, 1200);
    if (!spawnCrowd(bench, state, count)) return;
    bench.world.advance(3.0);

    std::uint64_t allocations = 0, frames = 0;
    std::chrono::steady_clock::duration stepping{};
    for (auto _ : state) {
        const std::uint64_t before = allocationsSoFar();
        const auto start = std::chrono::steady_clock::now();
        bench.world.step();
        stepping += std::chrono::steady_clock::now() - start;
        allocations += allocationsSoFar() - before;
        ++frames;
    }
    if (!bench.healthy(state)) return;
    int attacking = 0;
    bench.world.forEachObject([&](SceneObject& object) {
        if (const AI* npc = object.getComponent<AI>(); npc && npc->routine() >= AI::Routine::Attacking)
            ++attacking;
    });
    if (count > 0 && attacking == 0) {
        state.SkipWithError("no NPC is fighting: the crowd is not in play");
        return;
    }
    // The same count 20 s of play later, when every NPC has had its turn at most of what it does:
    // what is left comes of the first time one of them does something new.
    bench.world.advance(20.0);
    const std::uint64_t later = allocationsSoFar(), laterFrame = bench.world.clock().frameCount;
    bench.world.advance(10.0);
    state.counters["allocs_per_frame_later"] =
        static_cast<double>(allocationsSoFar() - later) /
        static_cast<double>(bench.world.clock().frameCount - laterFrame);
    const double frame =
        std::chrono::duration<double, std::micro>(stepping).count() / static_cast<double>(frames);
    state.counters["range_alone_us"] = rangeAlone;
    state.counters["attacking"] = attacking;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["us_per_npc"] = (frame - rangeAlone) / count;
}
BENCHMARK(npcFrameOnTheRange)->Arg(1)->Arg(64)->Arg(256)->Iterations(600)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace patrol::bench
