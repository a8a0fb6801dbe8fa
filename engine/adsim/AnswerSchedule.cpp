/*
 * Keeps delayed work in a map sorted by due moment, then by scheduling order, so the next entry
 * due is at the front. after() inserts and at() turns a moment into a delay for it; entries leave
 * through postDue() on the caller's thread or work() on the worker, never both in one schedule.
 * Work still waiting at destruction is dropped unposted.
 */
#include "engine/adsim/AnswerSchedule.h"

#include <algorithm>

namespace patrol {

AnswerSchedule::AnswerSchedule(HandOverQueue& handOver, const Clock& clock, AnswerTiming timing, bool workerThread)
    : m_handOver(handOver), m_clock(clock), m_timing(timing), m_started(std::chrono::steady_clock::now()) {
    if (m_timing == AnswerTiming::RealTime && workerThread) m_worker = std::thread([this] { work(); });
}

double AnswerSchedule::wallSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
}

AnswerSchedule::~AnswerSchedule() {
    if (!m_worker.joinable()) return;
    {
        // Set under the mutex so the worker cannot miss it between testing the flag and starting
        // to wait, which would leave join() hanging.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void AnswerSchedule::after(double delaySeconds, HandOverQueue::Work work) {
    const double delay = std::max(0.0, delaySeconds);
    if (m_timing == AnswerTiming::Deterministic) {
        m_due.emplace(Key{now() + delay, m_order++}, std::move(work));
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_due.emplace(Key{wallSeconds() + delay, m_order++}, std::move(work));
    }
    m_wake.notify_all();
}

void AnswerSchedule::at(double seconds, HandOverQueue::Work work) {
    // In real time the delay comes from the game clock but runs on the wall clock: at(30) with
    // now() at 12 is due 18 wall seconds later.
    after(seconds - now(), std::move(work));
}

void AnswerSchedule::postDue() {
    if (m_worker.joinable()) return;
    const double time = m_timing == AnswerTiming::Deterministic ? now() : wallSeconds();
    while (!m_due.empty() && m_due.begin()->first.first <= time) {
        auto node = m_due.extract(m_due.begin());
        m_handOver.post(std::move(node.mapped()));
    }
}

std::size_t AnswerSchedule::pending() const {
    std::lock_guard lock(m_mutex);
    return m_due.size();
}

void AnswerSchedule::work() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_due.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const auto due = m_started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                         std::chrono::duration<double>(m_due.begin()->first.first));
        if (std::chrono::steady_clock::now() < due) {
            // A new, earlier entry or the stop flag can end this wait early, so the loop tests
            // everything again.
            m_wake.wait_until(lock, due);
            continue;
        }
        auto node = m_due.extract(m_due.begin());
        // Unlocked while posting, so after() and pending() need not wait for the queue.
        lock.unlock();
        m_handOver.post(std::move(node.mapped()));
        lock.lock();
    }
}

} // namespace patrol
