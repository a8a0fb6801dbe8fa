#include "platform/object/Sequence.h"

#include "platform/object/Component.h"
#include "platform/object/SequenceMemory.h"
#include "platform/object/SequenceScheduler.h"

#include <algorithm>
#include <utility>

namespace patrol {

namespace {
// Deadlines within this margin count as reached, so that adding up frame times in floating point
// never delays a wait by a whole frame (thirty frames of 1/60 s are a 0.5 s wait).
constexpr double deadlineMargin = 1e-6;
} // namespace

Sequence::promise_type::~promise_type() {
    if (scheduler) scheduler->forget(*this);
}

void* Sequence::promise_type::operator new(std::size_t size) {
    return sequenceMemory::take(size);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    sequenceMemory::give(frame, size);
}

void* SequenceRecord::operator new(std::size_t size) {
    return sequenceMemory::take(size);
}

void SequenceRecord::operator delete(void* record, std::size_t size) noexcept {
    sequenceMemory::give(record, size);
}

void Sequence::FinalAwaiter::await_suspend(Handle finished) const noexcept {
    promise_type& ending = finished.promise();
    if (!ending.waiter) {
        ending.record->finished = true;
        ending.scheduler->endWhileDriven(*ending.record);
        return;
    }
    // A sequence that ended without ever waiting hands straight back to its waiter; one that
    // waited resumes its waiter in the next frame.
    if (ending.scheduler->currentRun() == ending.awaitedInRun)
        ending.scheduler->runNext(ending.waiter);
    else
        ending.scheduler->waitFrame(ending.waiter.promise());
}

void Sequence::await_suspend(Handle waiter) const noexcept {
    promise_type& inner = m_handle.promise();
    promise_type& outer = waiter.promise();
    inner.scheduler = outer.scheduler;
    inner.record = outer.record;
    inner.waiter = waiter;
    inner.awaitedInRun = outer.scheduler->currentRun();
    outer.scheduler->runNext(m_handle);
}

void WaitSeconds::await_suspend(Sequence::Handle waiting) const noexcept {
    waiting.promise().scheduler->wait(waiting.promise(), seconds > 0 ? seconds : 0.0);
}

void WaitFrame::await_suspend(Sequence::Handle waiting) const noexcept {
    waiting.promise().scheduler->waitFrame(waiting.promise());
}

void SequenceScheduler::drive(Sequence::Handle start) {
    // A sequence may start another from inside its own run; that run nests and then gives back.
    Drive drive{start.promise().record, m_drive};
    m_drive = &drive;
    const std::uint64_t outerRun = m_run;
    m_run = ++m_runCount;
    m_next = start;
    while (Sequence::Handle next = std::exchange(m_next, {}))
        next.resume();
    m_run = outerRun;
    m_drive = drive.outer;
    if (drive.ended) drive.record->owner->releaseSequence(*drive.record);
}

bool SequenceScheduler::endWhileDriven(SequenceRecord& record) {
    // The outermost drive of the record releases it.
    Drive* outermost = nullptr;
    for (Drive* drive = m_drive; drive; drive = drive->outer)
        if (drive->record == &record) outermost = drive;
    if (outermost) outermost->ended = true;
    return outermost != nullptr;
}

inline bool SequenceScheduler::isDue(const WaitQueue::Wait& wait) const {
    return m_clock.frameCount > wait.sinceFrame && m_clock.now + deadlineMargin >= wait.deadline;
}

inline bool SequenceScheduler::firstIsDue(std::uint32_t queue) {
    return !m_queues[queue].empty() && isDue(m_queues[queue].first());
}

void SequenceScheduler::resumeDue() {
    // A queue's due waits are its first ones, and waits that begin during the step are not due in
    // it: the run of due waits of each queue ends before those its resumed sequences add. When one
    // queue has due waits, as when most sequences wait alike, they are resumed straight from it.
    std::size_t queuesDue = 0;
    std::uint32_t dueQueue = 0;
    for (std::uint32_t q = 0; q < m_queues.size(); ++q)
        if (firstIsDue(q)) {
            ++queuesDue;
            dueQueue = q;
        }
    if (queuesDue == 1) {
        while (firstIsDue(dueQueue))
            resume(m_queues[dueQueue].takeFirst());
        return;
    }
    // Due waits of several queues: found first, then resumed in the order they began, so that each
    // is the first of its queue when its turn comes.
    m_due.clear();
    for (std::uint32_t q = 0; q < m_queues.size(); ++q) {
        WaitQueue& queue = m_queues[q];
        for (std::uint64_t position = queue.firstPosition();
             position != queue.endPosition() && isDue(queue.at(position)); ++position)
            m_due.push_back({queue.at(position).order, q});
    }
    std::sort(m_due.begin(), m_due.end(), [](const Due& a, const Due& b) { return a.order < b.order; });
    for (const Due& due : m_due)
        resume(m_queues[due.queue].takeFirst());
}

void SequenceScheduler::resume(const WaitQueue::Wait& wait) {
    // Null if the sequence was stopped, earlier in this step or before it.
    if (!wait.sequence) return;
    wait.sequence->waitQueue = -1;
    --m_waitingCount;
    drive(Sequence::Handle::from_promise(*wait.sequence));
}

void SequenceScheduler::wait(Sequence::promise_type& waiting, double seconds) {
    const std::uint32_t q = seconds == m_lastSeconds ? m_lastQueue : queueFor(seconds);
    waiting.waitQueue = static_cast<std::int32_t>(q);
    waiting.waitPosition =
        m_queues[q].push({m_clock.now + seconds, m_clock.frameCount, m_waitsBegun++, &waiting});
    ++m_waitingCount;
}

std::uint32_t SequenceScheduler::queueFor(double seconds) {
    // The queue of that length, else one left empty, else a new one.
    auto found = std::find_if(m_queues.begin(), m_queues.end(),
                              [seconds](const WaitQueue& q) { return q.seconds() == seconds; });
    if (found == m_queues.end())
        found = std::find_if(m_queues.begin(), m_queues.end(), [](const WaitQueue& q) { return q.empty(); });
    if (found == m_queues.end())
        found = m_queues.emplace(found, seconds);
    else
        found->setSeconds(seconds);
    m_lastSeconds = seconds;
    return m_lastQueue = static_cast<std::uint32_t>(found - m_queues.begin());
}

void SequenceScheduler::forget(Sequence::promise_type& ending) {
    if (ending.waitQueue < 0) return;
    m_queues[static_cast<std::size_t>(ending.waitQueue)].at(ending.waitPosition).sequence = nullptr;
    ending.waitQueue = -1;
    --m_waitingCount;
}

} // namespace patrol
