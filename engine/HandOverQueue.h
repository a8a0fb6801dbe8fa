#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <mutex>
#include <vector>

namespace patrol {

// Work that other threads (the ad and consent SDKs) hand to the frame loop. `post` may be called
// from any thread; `runAll`, on the game thread at the start of a frame, runs what had arrived, in
// arrival order. Work posted while it runs waits for the next frame.
class HandOverQueue {
public:
    using Work = std::function<void()>;

    void post(Work work) {
        std::lock_guard lock(m_mutex);
        m_arrived.push_back(std::move(work));
    }

    // A work item that throws is not run again: the exception leaves `runAll` and the items after
    // it run first in the next call, before anything that arrived since. Returns the items run.
    std::size_t runAll() {
        {
            std::lock_guard lock(m_mutex);
            if (m_running.empty())
                m_running.swap(m_arrived); // keeps both capacities for the next frames
            else {
                m_running.insert(m_running.end(), std::make_move_iterator(m_arrived.begin()),
                                 std::make_move_iterator(m_arrived.end()));
                m_arrived.clear();
            }
        }
        std::size_t ran = 0;
        // Whatever happens, what ran (the item that threw too) leaves the queue.
        struct DropRan {
            std::vector<Work>& running;
            const std::size_t& ran;
            ~DropRan() { running.erase(running.begin(), running.begin() + static_cast<std::ptrdiff_t>(ran)); }
        } dropRan{m_running, ran};
        while (ran < m_running.size()) {
            Work work = std::move(m_running[ran++]);
            work();
        }
        return ran;
    }

private:
    std::mutex m_mutex;
    std::vector<Work> m_arrived;
    std::vector<Work> m_running;
};

} // namespace patrol
