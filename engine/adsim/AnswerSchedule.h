#pragma once

#include "engine/HandOverQueue.h"
#include "platform/object/Clock.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace patrol {

// How a simulated SDK times its answers.
//  - Deterministic: answers are kept by game time (the clock's unscaled time, since a network and a
//    user do not slow down with the game's time scale) and handed over at the start of the first
//    frame whose time has reached them. Runs repeat exactly; tests and scenarios use this.
//  - RealTime: a worker thread waits each answer's delay in wall time and hands it over when it is
//    due, as a device's SDK threads would. Where there are no threads (a browser's page), the
//    frame loop hands over the answers whose wall time has come at the start of each frame instead.
// Either way an answer reaches the game through the HandOverQueue, so the delivery path is the same.
enum class AnswerTiming { Deterministic, RealTime };

// Whether this build can start threads: not in a browser's page built without them.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool buildHasThreads = false;
#else
inline constexpr bool buildHasThreads = true;
#endif

class AnswerSchedule {
public:
    // `workerThread`: real-time answers are waited for on a thread of their own; without it they wait
    // for the frame that follows their moment.
    AnswerSchedule(HandOverQueue& handOver, const Clock& clock, AnswerTiming timing,
                   bool workerThread = buildHasThreads);
    ~AnswerSchedule();
    AnswerSchedule(const AnswerSchedule&) = delete;
    AnswerSchedule& operator=(const AnswerSchedule&) = delete;

    AnswerTiming timing() const { return m_timing; }
    // The time the schedule counts in: the clock's unscaled seconds.
    double now() const { return m_clock.unscaledNow; }

    // Hands `work` to the frame loop `delaySeconds` from now (a negative delay counts as 0). Work
    // due at the same moment arrives in the order it was scheduled. Game thread only.
    void after(double delaySeconds, HandOverQueue::Work work);
    // The same at a moment of the run (clock seconds); a moment already past is due at once.
    void at(double seconds, HandOverQueue::Work work);

    // Posts every answer whose moment has come, in order: by game time when deterministic, by wall
    // time in real time without a worker thread. The world calls it at the start of each frame,
    // just before running the hand-overs. Does nothing where a worker thread posts.
    void postDue();
    // Answers scheduled and not yet handed over.
    std::size_t pending() const;

private:
    using Key = std::pair<double, std::uint64_t>; // due (clock seconds or wall offset), order
    void work();
    double wallSeconds() const; // since the schedule began

    HandOverQueue& m_handOver;
    const Clock& m_clock;
    const AnswerTiming m_timing;
    std::uint64_t m_order = 0;

    // Deterministic: touched on the game thread only. Real time: shared with the worker.
    std::map<Key, HandOverQueue::Work> m_due;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::chrono::steady_clock::time_point m_started;
    std::thread m_worker;
};

} // namespace patrol
