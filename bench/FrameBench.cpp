// The frame of many components that each do a little work in their frame update, against the
// cheapest way C++ has of doing the same work: a loop of virtual calls over heap objects.

#include "bench/BenchWorld.h"
#include "bench/PlainUpdatable.h"
#include "platform/object/Component.h"
#include "platform/object/TypeBuilder.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace patrol::bench {

constexpr int componentCount = 10'000;

// Adds its step to its total every frame.
class Accumulator : public Component {
public:
    static const ComponentType& componentType() {
        static const ComponentType type =
            TypeBuilder<Accumulator>("BenchAccumulator").field("step", &Accumulator::step).build();
        return type;
    }

    float step = 1.0f;
    float total = 0.0f;

protected:
    void onFrameUpdate() override { total += step; }
};

namespace {

// A world holding `componentCount` accumulators, each on an object of its own, already started.
class AccumulatorWorld {
public:
    bool prepare(benchmark::State& state) {
        m_bench.world.components().add<Accumulator>();
        if (!m_bench.load(state, flatScene(componentCount, "BenchAccumulator", [](int) {
                              return nlohmann::json{{"step", 1.0}};
                          })))
            return false;
        m_bench.world.forEachObject([this](SceneObject& object) {
            if (auto* accumulator = object.getComponent<Accumulator>()) m_accumulators.push_back(accumulator);
        });
        m_bench.world.step();
        return m_bench.healthy(state);
    }
    void step() { m_bench.world.step(); }
    std::uint64_t frames() const { return m_bench.world.clock().frameCount; }

    // Every component updated once in every frame: the figures are of the work claimed.
    bool updatedEveryFrame(benchmark::State& state) const {
        if (m_accumulators.size() != static_cast<std::size_t>(componentCount)) {
            state.SkipWithError("the scene did not create every component");
            return false;
        }
        for (const Accumulator* accumulator : m_accumulators)
            if (accumulator->total != static_cast<float>(frames())) {
                state.SkipWithError("a component missed a frame update");
                return false;
            }
        return true;
    }

private:
    BenchWorld m_bench;
    std::vector<Accumulator*> m_accumulators;
};

class PlainLoop {
public:
    PlainLoop() {
        m_objects.reserve(componentCount);
        for (int i = 0; i < componentCount; ++i)
            m_objects.push_back(makePlainAccumulator());
    }
    void step() {
        for (const auto& object : m_objects)
            object->frameUpdate();
        ++m_frames;
    }
    bool updatedEveryFrame(benchmark::State& state) const {
        for (const auto& object : m_objects)
            if (object->total() != static_cast<float>(m_frames)) {
                state.SkipWithError("an object missed a frame update");
                return false;
            }
        return true;
    }

private:
    std::vector<std::unique_ptr<PlainUpdatable>> m_objects;
    std::uint64_t m_frames = 0;
};

void frameOf10000Updates(benchmark::State& state) {
    AccumulatorWorld world;
    if (!world.prepare(state)) return;
    for (auto _ : state)
        world.step();
    if (!world.updatedEveryFrame(state)) return;
    state.counters["ns_per_component"] = benchmark::Counter(
        componentCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void plainLoopOf10000VirtualCalls(benchmark::State& state) {
    PlainLoop loop;
    for (auto _ : state)
        loop.step();
    if (!loop.updatedEveryFrame(state)) return;
    state.counters["ns_per_component"] = benchmark::Counter(
        componentCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Both frames measured side by side in runs of a few frames each, so that the ratio compares them
// under the same machine load and each with its own data in the cache, as when measured alone.
void frameVsPlainLoop(benchmark::State& state) {
    constexpr int framesPerRun = 16;
    // The plain objects first, so that they are laid out as when measured alone and not in the
    // holes that loading the scene leaves.
    PlainLoop loop;
    AccumulatorWorld world;
    if (!world.prepare(state)) return;
    using Clock = std::chrono::steady_clock;
    Clock::duration inWorld{}, inLoop{};
    for (auto _ : state) {
        const auto begin = Clock::now();
        for (int i = 0; i < framesPerRun; ++i)
            world.step();
        const auto middle = Clock::now();
        for (int i = 0; i < framesPerRun; ++i)
            loop.step();
        inLoop += Clock::now() - middle;
        inWorld += middle - begin;
    }
    if (!world.updatedEveryFrame(state) || !loop.updatedEveryFrame(state)) return;
    const double frames = static_cast<double>(state.iterations()) * framesPerRun;
    const double worldNs = std::chrono::duration<double, std::nano>(inWorld).count() / frames;
    const double loopNs = std::chrono::duration<double, std::nano>(inLoop).count() / frames;
    state.counters["world_us"] = worldNs / 1000.0;
    state.counters["plain_us"] = loopNs / 1000.0;
    state.counters["ratio"] = worldNs / loopNs;
}

} // namespace

BENCHMARK(frameOf10000Updates)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainLoopOf10000VirtualCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(frameVsPlainLoop)->Unit(benchmark::kMicrosecond);

} // namespace patrol::bench
