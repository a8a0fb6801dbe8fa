// Navigation as the game asks for it: the mesh of a shipped level built from its geometry or loaded
// from the cache folder, and frames of agents walking about a yard of crates.

#include "bench/BenchWorld.h"
#include "engine/ScratchFolder.h"
#include "engine/detour/NavMeshBuilder.h"
#include "engine/detour/NavMeshCache.h"
#include "engine/detour/WalkableGeometry.h"
#include "frontend/LevelSelection.h"
#include "platform/components/NavMeshAgent.h"
#include "platform/object/SceneObject.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <glm/geometric.hpp>
#include <optional>
#include <string>
#include <vector>

namespace patrol::bench {

namespace {

// The geometry of the shipped Gameplay scene with level `level` shown, as the navigation mesh is
// made from it once the opening cut-scene has shown the level's content, where its NPCs walk: the
// level's ground and its static colliders.
std::optional<WalkableGeometry> levelGeometry(BenchWorld& bench, benchmark::State& state, int level) {
    LevelSelection::LevelNo = level;
    if (!bench.world.readSceneList() || !bench.world.loadSceneNow("Gameplay")) {
        state.SkipWithError("the Gameplay scene did not load");
        return std::nullopt;
    }
    bench.world.step(); // the controller shows the level
    SceneObject* shown = bench.world.findObject("Level" + std::to_string(level));
    SceneObject* content = shown ? shown->find("Content") : nullptr;
    if (!content) {
        state.SkipWithError("the level or its Content is missing from the Gameplay scene");
        return std::nullopt;
    }
    content->setActive(true);
    return gatherGeometry(bench.world);
}

WorldSettings shippedContent() {
    WorldSettings settings;
    settings.contentDir = defaultContentDir();
    return settings;
}

// Building the mesh of a level with NPCs, as a run does the first time it meets the level's geometry:
// over the tiles that reach into the level's walkable areas.
void navMeshOfLevel(benchmark::State& state) {
    BenchWorld bench(shippedContent());
    const std::optional<WalkableGeometry> found =
        levelGeometry(bench, state, static_cast<int>(state.range(0)));
    if (!found) return;
    const WalkableGeometry& geometry = *found;
    NavMeshData mesh;
    for (auto _ : state) {
        mesh = buildNavMesh(geometry, bench.world.logHub());
        benchmark::DoNotOptimize(mesh.tiles.data());
    }
    if (!bench.healthy(state)) return;
    if (mesh.polygons == 0) {
        state.SkipWithError("the level has no walkable ground");
        return;
    }
    state.counters["triangles"] = static_cast<double>(geometry.obstacle.size());
    state.counters["tiles"] = static_cast<double>(mesh.tiles.size());
    state.counters["polygons"] = mesh.polygons;
}
BENCHMARK(navMeshOfLevel)->Arg(0)->Arg(5)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);

// Loading level 0's mesh from the cache folder, as every later run on the same geometry does.
void navMeshOfLevelFromCache(benchmark::State& state) {
    BenchWorld bench(shippedContent());
    const std::optional<WalkableGeometry> found = levelGeometry(bench, state, 0);
    if (!found) return;
    ScratchFolder folder("patrol-bench-navmesh");
    NavMeshCache cache(folder.path(), bench.world.logHub());
    const NavMeshData built = buildNavMesh(*found, bench.world.logHub());
    cache.store(*found, built);
    std::optional<NavMeshData> loaded;
    for (auto _ : state) {
        loaded = cache.load(*found);
        benchmark::DoNotOptimize(loaded);
    }
    if (!bench.healthy(state)) return;
    if (!loaded || !(*loaded == built)) {
        state.SkipWithError("the cache did not give back the mesh it was given");
        return;
    }
    std::error_code error;
    state.counters["file_kb"] =
        static_cast<double>(std::filesystem::file_size(cache.fileFor(*found), error)) / 1024;
}
BENCHMARK(navMeshOfLevelFromCache)->Unit(benchmark::kMicrosecond);

nlohmann::json vec(float x, float y, float z) {
    return {x, y, z};
}

// 80 m of ground with sixteen crates 2 m square, 16 m apart, and `agents` agents in rows between
// them, each with a capsule as NPCs carry.
nlohmann::json yard(int agents) {
    nlohmann::json objects = nlohmann::json::array();
    objects.push_back({{"name", "Ground"},
                       {"components",
                        {{{"type", "MeshCollider"},
                          {"vertices", {vec(-40, 0, -40), vec(40, 0, -40), vec(40, 0, 40), vec(-40, 0, 40)}},
                          {"triangles", {0, 2, 1, 0, 3, 2}}}}}});
    for (int i = 0; i < 16; ++i)
        objects.push_back({{"name", "Crate" + std::to_string(i)},
                           {"position", vec(-24.0f + 16.0f * (i % 4), 1, -24.0f + 16.0f * (i / 4))},
                           {"components", {{{"type", "BoxCollider"}, {"size", vec(2, 2, 2)}}}}});
    for (int i = 0; i < agents; ++i)
        objects.push_back({{"name", "Agent" + std::to_string(i)},
                           {"position", vec(-31.0f + 2.0f * static_cast<float>(i % 32), 0,
                                            -32.0f + 4.0f * static_cast<float>(i / 32))},
                           {"components",
                            {{{"type", "NavMeshAgent"}, {"speed", 3.5f}},
                             {{"type", "CapsuleCollider"}, {"radius", 0.5f}, {"height", 2.0f}}}}});
    return {{"objects", std::move(objects)}};
}

// One whole frame of the world with `agents` agents walking to points picked in turn from a fixed
// sequence, each given a new one when it arrives: the crowd's move and the objects put where it
// took them. `us_per_agent` is the frame's time over the agents; `speed_m_per_s` their mean speed,
// to prove they walk.
void agentsWalkingAYard(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BenchWorld bench;
    if (!bench.load(state, yard(count))) return;
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < count; ++i)
        agents.push_back(bench.world.findObject("Agent" + std::to_string(i))->getComponent<NavMeshAgent>());
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 70.0f - 35.0f;
    };
    const auto sendOff = [&] {
        for (NavMeshAgent* agent : agents)
            if (!agent->destination()) {
                const float x = next();
                agent->setDestination({x, 0, next()});
            }
    };
    for (int frame = 0; frame < 120; ++frame) { // under way
        sendOff();
        bench.world.step();
    }
    double walked = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        sendOff();
        bench.world.step();
        for (NavMeshAgent* agent : agents)
            walked += glm::length(agent->velocity());
        ++frames;
    }
    if (!bench.healthy(state)) return;
    state.counters["agents"] = count;
    state.counters["us_per_agent"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
    state.counters["speed_m_per_s"] =
        walked / static_cast<double>(frames * static_cast<std::uint64_t>(count));
}
BENCHMARK(agentsWalkingAYard)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

} // namespace

} // namespace patrol::bench
