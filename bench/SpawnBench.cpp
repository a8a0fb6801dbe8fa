// Spawning and destroying many objects in the middle of play, as NPC spawners do: one frame in
// which a spawner creates 1,000 objects with two components each and destroys the 1,000 it made in
// the frame before.

#include "bench/AllocationCounter.h"
#include "bench/BenchWorld.h"
#include "platform/object/Component.h"
#include "platform/object/TypeBuilder.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace patrol::bench {

constexpr int spawnCount = 1'000;

// What a spawned object carries: a component with a frame update and one without.
class Spawned : public Component {
public:
    static const ComponentType& componentType() {
        static const ComponentType type = TypeBuilder<Spawned>("BenchSpawned").build();
        return type;
    }
    float age = 0.0f;

protected:
    void onFrameUpdate() override { age += time().deltaTime; }
};

class SpawnedMarker : public Component {
public:
    static const ComponentType& componentType() {
        static const ComponentType type = TypeBuilder<SpawnedMarker>("BenchSpawnedMarker").build();
        return type;
    }
};

// Each frame: destroys last frame's objects, then creates as many new ones.
class Spawner : public Component {
public:
    static const ComponentType& componentType() {
        static const ComponentType type = TypeBuilder<Spawner>("BenchSpawner").build();
        return type;
    }
    std::vector<Handle<SceneObject>> spawned;
    std::size_t alive = 0;

protected:
    void onFrameUpdate() override {
        alive = 0;
        for (Handle<SceneObject>& previous : spawned) {
            if (SceneObject* object = previous.get()) {
                runtime().destroy(*object);
                ++alive;
            }
        }
        spawned.clear();
        for (int i = 0; i < spawnCount; ++i) {
            SceneObject& object = runtime().createObject("Spawned");
            object.addComponent<Spawned>();
            object.addComponent<SpawnedMarker>();
            spawned.emplace_back(&object);
        }
    }
};

namespace {

void spawnAndDestroy1000(benchmark::State& state) {
    BenchWorld bench;
    bench.world.components().add<Spawner>();
    if (!bench.load(state,
                    {{"objects", {{{"name", "Spawner"}, {"components", {{{"type", "BenchSpawner"}}}}}}}}))
        return;
    auto& spawner = *bench.world.findObject("Spawner")->getComponent<Spawner>();
    // Warm: the pool, the identity table and the frame loop's lists have grown to their peak.
    bench.world.stepFrames(8);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = allocationsSoFar();
        bench.world.step();
        allocations += allocationsSoFar() - before;
    }
    if (spawner.alive != spawnCount || bench.world.objectCount() != spawnCount + 1) {
        state.SkipWithError("the spawner's objects did not live one frame each");
        return;
    }
    const double frames = static_cast<double>(state.iterations());
    // A spawn's share of the frame: its creation, its first update and its destruction.
    state.counters["s_per_spawn"] = benchmark::Counter(
        spawnCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_spawn"] = static_cast<double>(allocations) / (frames * spawnCount);
    bench.healthy(state);
}
BENCHMARK(spawnAndDestroy1000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace patrol::bench
