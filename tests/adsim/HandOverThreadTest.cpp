// Threads meeting at the hand-over. This program is also run under ThreadSanitizer (scripts/test).
#include "engine/HandOverQueue.h"
#include "engine/adsim/AdSimulation.h"
#include "engine/adsim/AnswerSchedule.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

namespace patrol {
namespace {

TEST(HandOverQueueTest, WorkPostedWhileTheQueueRunsWaitsForTheNextFrame) {
    HandOverQueue queue;
    std::vector<int> ran;
    queue.post([&] {
        ran.push_back(1);
        queue.post([&] { ran.push_back(3); });
    });
    queue.post([&] { ran.push_back(2); });
    EXPECT_EQ(queue.runAll(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(queue.runAll(), 1u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(queue.runAll(), 0u);
}

TEST(HandOverQueueTest, AnItemThatThrowsRunsOnceAndTheRestRunNextTimeBeforeNewArrivals) {
    HandOverQueue queue;
    std::vector<int> ran;
    queue.post([&] { ran.push_back(1); });
    queue.post([&] {
        ran.push_back(2);
        throw std::runtime_error("answer handler failed");
    });
    queue.post([&] { ran.push_back(3); });
    EXPECT_THROW(queue.runAll(), std::runtime_error);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    queue.post([&] { ran.push_back(4); });
    EXPECT_EQ(queue.runAll(), 2u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4})) << "nothing twice, nothing lost, order kept";
    EXPECT_EQ(queue.runAll(), 0u);
}

// Several SDK threads answer at once while the game thread runs frames: every answer arrives, on the
// game thread, and each thread's answers in the order it posted them.
TEST(HandOverQueueTest, ManyThreadsPostingLoseNothingAndKeepEachThreadsOrder) {
    constexpr int threads = 6;
    constexpr int perThread = 20000;
    HandOverQueue queue;
    std::vector<std::vector<int>> arrived(threads);
    const std::thread::id gameThread = std::this_thread::get_id();
    std::atomic<bool> offThread{false};
    std::latch go(threads + 1);
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&, t] {
            go.arrive_and_wait();
            for (int i = 0; i < perThread; ++i)
                queue.post([&, t, i] {
                    if (std::this_thread::get_id() != gameThread) offThread = true;
                    arrived[static_cast<std::size_t>(t)].push_back(i);
                });
        });
    go.arrive_and_wait();
    std::size_t total = 0;
    // Frames run while the posters post; a bound keeps a lost item from hanging the test.
    for (int frame = 0; total < std::size_t{threads} * perThread && frame < 50'000'000; ++frame)
        total += queue.runAll();
    for (std::thread& poster : posters)
        poster.join();
    total += queue.runAll();

    EXPECT_EQ(total, std::size_t{threads} * perThread);
    EXPECT_FALSE(offThread);
    for (int t = 0; t < threads; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        const std::vector<int>& items = arrived[static_cast<std::size_t>(t)];
        ASSERT_EQ(items.size(), std::size_t{perThread});
        for (int i = 0; i < perThread; ++i)
            if (items[static_cast<std::size_t>(i)] != i)
                FAIL() << "item " << i << " arrived as " << items[static_cast<std::size_t>(i)];
    }
}

// In real time a worker thread waits the latency and hands the answer over; the game thread only
// ever sees it inside a frame's hand-over.
TEST(RealTimeAnswersTest, AWorkerThreadHandsAnswersToTheGameThreadInDueOrder) {
    HandOverQueue queue;
    Clock clock;
    AdSimSettings settings;
    settings.timing = AnswerTiming::RealTime;
    settings.units["slow"].latencySeconds = 0.05;
    settings.units["prompt"].latencySeconds = 0;
    settings.units["never"].latencySeconds = 3600; // still pending when the simulation ends
    AdSimulation sim(SimHost{queue, clock, {}, {}, {}}, settings);

    const std::thread::id gameThread = std::this_thread::get_id();
    std::vector<std::string> answered;
    bool offThread = false;
    auto note = [&](const char* name) {
        return [&, name](std::shared_ptr<InterstitialAd> ad, const std::optional<AdError>&) {
            offThread = offThread || std::this_thread::get_id() != gameThread;
            answered.push_back(ad ? name : "error");
        };
    };
    sim.loadInterstitial("slow", {}, note("slow"));
    sim.loadInterstitial("prompt", {}, note("prompt"));
    sim.loadInterstitial("never", {}, note("never"));
    EXPECT_TRUE(answered.empty());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (answered.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        sim.beforeFrame(); // does nothing in real time: the worker posts
        queue.runAll();
        std::this_thread::yield();
    }
    EXPECT_EQ(answered, (std::vector<std::string>{"prompt", "slow"}));
    EXPECT_FALSE(offThread);
    EXPECT_EQ(sim.pendingAnswers(), 1u);
}

// A page without threads keeps real-time answers by wall time too: each frame hands over, on the game
// thread and in the order they were asked for, those whose moment has come, and holds the rest.
TEST(RealTimeAnswersTest, WithoutAWorkerThreadTheFrameHandsOverWhatIsDue) {
    HandOverQueue queue;
    Clock clock;
    AnswerSchedule schedule(queue, clock, AnswerTiming::RealTime, /*workerThread=*/false);
    const std::thread::id gameThread = std::this_thread::get_id();
    std::vector<std::string> answered;
    const auto answer = [&](std::string name) {
        return [&, name] {
            EXPECT_EQ(std::this_thread::get_id(), gameThread);
            answered.push_back(name);
        };
    };
    schedule.after(3600, answer("in an hour"));
    schedule.after(0, answer("first"));
    schedule.after(-1, answer("second"));
    queue.runAll();
    EXPECT_TRUE(answered.empty()) << "nothing arrives between frames";
    schedule.postDue();
    queue.runAll();
    EXPECT_EQ(answered, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(schedule.pending(), 1u);
}

} // namespace
} // namespace patrol
