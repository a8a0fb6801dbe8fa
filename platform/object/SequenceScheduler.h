#pragma once

#include "platform/object/Clock.h"
#include "platform/object/Sequence.h"
#include "platform/object/WaitQueue.h"

#include <cstdint>
#include <vector>

namespace patrol {

// Resumes timed sequences. Waits are queued by their length, one first-in first-out queue per
// length in use (most waits of a game share a few lengths), so each queue is in deadline order and
// its due waits are its first ones: a frame looks at the first wait of each queue and never at the
// waits behind one that is not due. Due waits resume in the order they began, across queues too.
// A sequence that ends while waiting leaves its wait struck out in its queue, dropped when reached.
// Nothing allocates once the queues have grown to their peak.
class SequenceScheduler {
public:
    explicit SequenceScheduler(const Clock& clock) : m_clock(clock) {}
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;

    // Runs `start` and whatever it hands over to, until every sequence of the chain waits or ends.
    void drive(Sequence::Handle start);
    // A sequence that finishes or is stopped while the scheduler runs it is released when that run
    // returns: true then. False if `record` is not running, to be released by the caller at once.
    bool endWhileDriven(SequenceRecord& record);

    // The frame loop's step: resumes every sequence whose wait was over when the step began.
    // A wait never ends in the frame it began.
    void resumeDue();

    // Sequences waiting for time to pass or for a frame.
    std::size_t waitingCount() const { return m_waitingCount; }

    // Used by the awaiters. `seconds` of scaled time; 0 waits for the next frame.
    void wait(Sequence::promise_type& waiting, double seconds);
    void waitFrame(Sequence::promise_type& waiting) { wait(waiting, 0.0); }
    void runNext(Sequence::Handle next) { m_next = next; }
    std::uint64_t currentRun() const { return m_run; }
    void forget(Sequence::promise_type& ending);

private:
    // A run of `drive` in progress, on its stack; runs nest when a sequence starts another. The
    // record is left alone while it runs, so resuming touches no more than the coroutine frame.
    struct Drive {
        SequenceRecord* record;
        Drive* outer;
        bool ended = false;
    };
    // A due wait: when it began, and the queue it is in.
    struct Due {
        std::uint64_t order;
        std::uint32_t queue;
    };

    bool isDue(const WaitQueue::Wait& wait) const;
    bool firstIsDue(std::uint32_t queue);
    void resume(const WaitQueue::Wait& wait);
    std::uint32_t queueFor(double seconds);

    const Clock& m_clock;
    std::vector<WaitQueue> m_queues;
    // The length and queue of the last wait: a sequence that loops asks for them again and again.
    double m_lastSeconds = -1.0;
    std::uint32_t m_lastQueue = 0;
    std::vector<Due> m_due;
    std::uint64_t m_waitsBegun = 0;
    std::size_t m_waitingCount = 0;
    Drive* m_drive = nullptr; // the innermost
    Sequence::Handle m_next;
    std::uint64_t m_run = 0;
    std::uint64_t m_runCount = 0;
};

} // namespace patrol
