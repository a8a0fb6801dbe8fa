#include "platform/Sequence.h"

#include "platform/Component.h"
#include "platform/SequenceScheduler.h"

namespace patrol {

namespace {
// Deadlines within this margin count as reached, so that adding up frame times in floating point
// never delays a wait by a whole frame (thirty frames of 1/60 s are a 0.5 s wait).
constexpr double deadlineMargin = 1e-6;
} // namespace

Sequence::promise_type::~promise_type() {
    if (scheduler) scheduler->forget(*this);
}

void Sequence::FinalAwaiter::await_suspend(Handle finished) const noexcept {
    promise_type& ending = finished.promise();
    if (!ending.waiter) {
        ending.record->finished = true;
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
    SequenceScheduler& scheduler = *waiting.promise().scheduler;
    if (seconds > 0)
        scheduler.waitUntil(waiting.promise(), scheduler.currentNow() + seconds);
    else
        scheduler.waitFrame(waiting.promise());
}

void WaitFrame::await_suspend(Sequence::Handle waiting) const noexcept {
    waiting.promise().scheduler->waitFrame(waiting.promise());
}

void SequenceScheduler::drive(Sequence::Handle start) {
    SequenceRecord& record = *start.promise().record;
    ++record.driving;
    // A sequence may start another from inside its own run; that run nests and then gives back.
    const std::uint64_t outerRun = m_run;
    m_run = ++m_runCount;
    m_next = start;
    while (Sequence::Handle next = std::exchange(m_next, {}))
        next.resume();
    m_run = outerRun;
    if (--record.driving == 0 && (record.finished || record.stopped)) record.owner->releaseSequence(record);
}

void SequenceScheduler::resumeDue() {
    m_due.clear();
    std::size_t kept = 0;
    for (const Waiting& waiting : m_waiting) {
        if (!waiting.sequence) continue;
        if (m_clock.frameCount > waiting.sinceFrame && m_clock.now + deadlineMargin >= waiting.deadline) {
            waiting.sequence->waitSlot = -1;
            waiting.sequence->dueSlot = static_cast<std::int32_t>(m_due.size());
            m_due.push_back(waiting);
        } else {
            waiting.sequence->waitSlot = static_cast<std::int32_t>(kept);
            m_waiting[kept++] = waiting;
        }
    }
    m_waiting.resize(kept);
    // Index loop: a resumed sequence may stop one that is due later in this step.
    for (std::size_t i = 0; i < m_due.size(); ++i) {
        Sequence::promise_type* due = m_due[i].sequence;
        if (!due) continue;
        due->dueSlot = -1;
        drive(Sequence::Handle::from_promise(*due));
    }
    m_due.clear();
}

void SequenceScheduler::waitUntil(Sequence::promise_type& waiting, double deadline) {
    waiting.waitSlot = static_cast<std::int32_t>(m_waiting.size());
    m_waiting.push_back({deadline, m_clock.frameCount, &waiting});
}

void SequenceScheduler::forget(Sequence::promise_type& ending) {
    if (ending.waitSlot >= 0) m_waiting[static_cast<std::size_t>(ending.waitSlot)].sequence = nullptr;
    if (ending.dueSlot >= 0) m_due[static_cast<std::size_t>(ending.dueSlot)].sequence = nullptr;
}

} // namespace patrol
