// Timed sequences: the frame of a world where many of them wait, and the start of a deep chain.

#include "bench/AllocationCounter.h"
#include "bench/BenchWorld.h"
#include "platform/object/Component.h"
#include "platform/object/TypeBuilder.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace patrol::bench {

constexpr int sequenceCount = 10'000;

// Resumes are counted here by the sequences themselves, so each figure divides by what happened.
std::uint64_t g_resumes = 0;

constexpr double framesPerSecond = 60.0;
constexpr int framesPerRound = 18; // 0.3 s at 60 frames a second

// Starts `sequences` sequences that each wait `round` seconds forever. The first wait of each ends
// in a frame of its own among the first 18, counted from `spread`, so that the rounds of many
// sequences spread evenly over the frames as they would in play.
class Patroller : public Component {
public:
    static const ComponentType& componentType() {
        static const ComponentType type = TypeBuilder<Patroller>("BenchPatroller")
                                              .field("sequences", &Patroller::sequences)
                                              .field("spread", &Patroller::spread)
                                              .field("round", &Patroller::round)
                                              .build();
        return type;
    }

    std::int32_t sequences = 1;
    std::int32_t spread = 0;
    float round = 0.3f;

protected:
    void onStarted() override {
        for (std::int32_t i = 0; i < sequences; ++i) {
            // Slightly less than whole frames, so that each first wait ends in the frame meant.
            const double phase = ((spread + i) % framesPerRound + 1) / framesPerSecond - 1e-4;
            startSequence(patrol(phase));
        }
    }

private:
    Sequence patrol(double phase) {
        co_await waitSeconds(phase);
        ++g_resumes;
        for (;;) {
            co_await waitSeconds(round);
            ++g_resumes;
        }
    }
};

// Runs a chain `depth` sequences deep, each awaiting the next; the innermost ends at once, so the
// whole chain starts and finishes inside one start.
class ChainStarter : public Component {
public:
    static const ComponentType& componentType() {
        static const ComponentType type = TypeBuilder<ChainStarter>("BenchChainStarter").build();
        return type;
    }

    Sequence chain(int depth) {
        if (depth > 1) co_await chain(depth - 1);
        ++ended;
    }

    std::uint64_t ended = 0;
};

namespace {

// `components` patrollers sharing `sequences` sequences between them, whose rounds last
// `roundFrames` frames (1: the sequences resume in every frame).
bool preparePatrollers(BenchWorld& bench, benchmark::State& state, int components, int sequences,
                       int roundFrames) {
    bench.world.components().add<Patroller>();
    const int each = sequences / components;
    // A round of 0 s waits one frame; 0.3 s is 18 frames.
    const double round = roundFrames == 1 ? 0.0 : roundFrames / framesPerSecond;
    const nlohmann::json scene = flatScene(components, "BenchPatroller", [each, round](int i) {
        return nlohmann::json{{"sequences", each}, {"spread", i * each}, {"round", round}};
    });
    if (!bench.load(state, scene)) return false;
    // Every wait list at its peak size before anything is measured.
    bench.world.stepFrames(3 * framesPerRound);
    if (bench.world.sequences().waitingCount() != static_cast<std::size_t>(each * components)) {
        state.SkipWithError("the sequences are not all waiting");
        return false;
    }
    return bench.healthy(state);
}

// Frames of the world with allocations counted inside each step only.
void stepCountingAllocations(BenchWorld& bench, benchmark::State& state) {
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = allocationsSoFar();
        bench.world.step();
        allocations += allocationsSoFar() - before;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

// 10,000 sequences. state.range(0): the components they run on; state.range(1): the frames of a
// round.
void waitingSequences10000(benchmark::State& state) {
    const auto roundFrames = static_cast<int>(state.range(1));
    BenchWorld bench;
    if (!preparePatrollers(bench, state, static_cast<int>(state.range(0)), sequenceCount, roundFrames))
        return;
    g_resumes = 0;
    stepCountingAllocations(bench, state);
    if (!bench.healthy(state)) return;
    // Every sequence resumes once a round.
    const double expected = static_cast<double>(state.iterations()) * sequenceCount / roundFrames;
    const auto resumes = static_cast<double>(g_resumes);
    if (resumes < 0.99 * expected || resumes > 1.01 * expected + 1) {
        state.SkipWithError("the sequences did not resume once a round");
        return;
    }
    using benchmark::Counter;
    state.counters["resumes_per_frame"] = Counter(resumes, Counter::kAvgIterations);
    state.counters["frame_per_resume"] = Counter(resumes, Counter::kIsRate | Counter::kInvert);
}

// 10,000 components with no sequence: subtracted from the figure of 10,000 sequences on 10,000
// components, what is left is the cost of the sequences alone.
void idleComponents10000(benchmark::State& state) {
    BenchWorld bench;
    if (!preparePatrollers(bench, state, sequenceCount, 0, framesPerRound)) return;
    stepCountingAllocations(bench, state);
    bench.healthy(state);
}

void startChainOf1000(benchmark::State& state) {
    constexpr int depth = 1000;
    BenchWorld bench;
    bench.world.components().add<ChainStarter>();
    if (!bench.load(state, flatScene(1, "BenchChainStarter", [](int) { return nlohmann::json::object(); })))
        return;
    ChainStarter* starter = nullptr;
    bench.world.forEachObject([&starter](SceneObject& object) {
        if (!starter) starter = object.getComponent<ChainStarter>();
    });
    if (!starter) {
        state.SkipWithError("the scene did not create the component");
        return;
    }
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = allocationsSoFar();
        starter->startSequence(starter->chain(depth));
        allocations += allocationsSoFar() - before;
    }
    if (!bench.healthy(state)) return;
    if (starter->ended != static_cast<std::uint64_t>(state.iterations()) * depth ||
        starter->runningSequences() != 0) {
        state.SkipWithError("a chain did not run to its end within its start");
        return;
    }
    using benchmark::Counter;
    state.counters["per_sequence"] = Counter(depth, Counter::kIsIterationInvariantRate | Counter::kInvert);
    state.counters["allocs_per_chain"] = Counter(static_cast<double>(allocations), Counter::kAvgIterations);
}

} // namespace

BENCHMARK(waitingSequences10000)
    ->ArgNames({"components", "round_frames"})
    ->Args({100, framesPerRound})
    ->Args({sequenceCount, framesPerRound})
    ->Args({100, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(idleComponents10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(startChainOf1000)->Unit(benchmark::kMicrosecond);

} // namespace patrol::bench
