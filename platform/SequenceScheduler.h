#pragma once

#include "platform/Clock.h"
#include "platform/Sequence.h"

#include <cstdint>
#include <vector>

namespace patrol {

// Resumes timed sequences. Waits are kept in a flat list that is scanned once per frame: the
// scan is cheaper than a heap at the sizes the game has, never allocates once the list has
// grown to its peak, and resumes due sequences in the order their waits began.
class SequenceScheduler {
public:
    explicit SequenceScheduler(const Clock& clock) : m_clock(clock) {}
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;

    // Runs `start` and whatever it hands over to, until every sequence of the chain waits or ends.
    void drive(Sequence::Handle start);

    // The frame loop's step: resumes every sequence whose wait was over when the step began.
    // A wait never ends in the frame it began.
    void resumeDue();

    std::size_t waitingCount() const { return m_waiting.size(); }
    double currentNow() const { return m_clock.now; }

    // Used by the awaiters.
    void waitUntil(Sequence::promise_type& waiting, double deadline);
    void waitFrame(Sequence::promise_type& waiting) { waitUntil(waiting, m_clock.now); }
    void runNext(Sequence::Handle next) { m_next = next; }
    std::uint64_t currentRun() const { return m_run; }
    void forget(Sequence::promise_type& ending);

private:
    struct Waiting {
        double deadline;
        std::uint64_t sinceFrame;
        Sequence::promise_type* sequence; // null once that sequence has been destroyed
    };

    const Clock& m_clock;
    std::vector<Waiting> m_waiting;
    std::vector<Waiting> m_due;
    Sequence::Handle m_next;
    std::uint64_t m_run = 0;
    std::uint64_t m_runCount = 0;
};

} // namespace patrol
