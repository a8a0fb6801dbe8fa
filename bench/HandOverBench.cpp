// The hand-over of SDK answers to the frame loop: one answer posted and run, a frame that delivers
// a thousand, and one answer taking the whole path of the simulated SDK (schedule, post, run).

#include "bench/AllocationCounter.h"
#include "engine/HandOverQueue.h"
#include "engine/adsim/AnswerSchedule.h"
#include "platform/services/AdSdk.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

namespace patrol::bench {

namespace {

// What a load completion carries in the simulation: a weak reference to its owner and the game's
// completion, so the work item is the size of a real one.
struct Owner {
    std::uint64_t delivered = 0;
};

HandOverQueue::Work answer(const std::shared_ptr<Owner>& owner,
                           const LoadCompletion<InterstitialAd>& completion) {
    return [weak = std::weak_ptr<Owner>(owner), completion] {
        if (const auto live = weak.lock()) {
            ++live->delivered;
            completion(nullptr, std::nullopt);
        }
    };
}

} // namespace

static void BM_HandOverOneAnswer(benchmark::State& state) {
    HandOverQueue queue;
    auto owner = std::make_shared<Owner>();
    std::uint64_t completions = 0;
    const LoadCompletion<InterstitialAd> completion =
        [&completions](std::shared_ptr<InterstitialAd>, const std::optional<AdError>&) { ++completions; };
    queue.post(answer(owner, completion)); // warms the queue's buffers
    queue.runAll();
    const std::uint64_t allocationsBefore = allocationsSoFar();
    for (auto _ : state) {
        queue.post(answer(owner, completion));
        benchmark::DoNotOptimize(queue.runAll());
    }
    state.counters["allocs/answer"] =
        benchmark::Counter(static_cast<double>(allocationsSoFar() - allocationsBefore) /
                           static_cast<double>(state.iterations()));
    if (completions != static_cast<std::uint64_t>(state.iterations()) + 1)
        state.SkipWithError("answers were lost");
}
BENCHMARK(BM_HandOverOneAnswer);

static void BM_HandOverFrameOfAThousand(benchmark::State& state) {
    constexpr int answers = 1000;
    HandOverQueue queue;
    auto owner = std::make_shared<Owner>();
    std::uint64_t completions = 0;
    const LoadCompletion<InterstitialAd> completion =
        [&completions](std::shared_ptr<InterstitialAd>, const std::optional<AdError>&) { ++completions; };
    for (auto _ : state) {
        for (int i = 0; i < answers; ++i)
            queue.post(answer(owner, completion));
        benchmark::DoNotOptimize(queue.runAll());
    }
    state.SetItemsProcessed(state.iterations() * answers);
    if (completions != static_cast<std::uint64_t>(state.iterations()) * answers)
        state.SkipWithError("answers were lost");
}
BENCHMARK(BM_HandOverFrameOfAThousand);

// The deterministic path every simulated answer takes: kept by game time, posted at the start of
// the frame it is due, run by the frame's hand-over.
static void BM_ScheduledAnswerThroughAFrame(benchmark::State& state) {
    HandOverQueue queue;
    Clock clock;
    AnswerSchedule schedule(queue, clock, AnswerTiming::Deterministic);
    auto owner = std::make_shared<Owner>();
    std::uint64_t completions = 0;
    const LoadCompletion<InterstitialAd> completion =
        [&completions](std::shared_ptr<InterstitialAd>, const std::optional<AdError>&) { ++completions; };
    for (auto _ : state) {
        schedule.after(0.5, answer(owner, completion));
        clock.unscaledNow += 0.5;
        schedule.postDue();
        benchmark::DoNotOptimize(queue.runAll());
    }
    if (completions != static_cast<std::uint64_t>(state.iterations()))
        state.SkipWithError("answers were lost");
}
BENCHMARK(BM_ScheduledAnswerThroughAFrame);

} // namespace patrol::bench
