#pragma once

#include <functional>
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

    std::size_t runAll() {
        {
            std::lock_guard lock(m_mutex);
            m_running.swap(m_arrived);
        }
        for (Work& work : m_running)
            work();
        const std::size_t ran = m_running.size();
        m_running.clear(); // keeps its capacity for the next frame
        return ran;
    }

private:
    std::mutex m_mutex;
    std::vector<Work> m_arrived;
    std::vector<Work> m_running;
};

} // namespace patrol
