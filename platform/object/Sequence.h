#pragma once

#include "platform/object/StandardLibrary.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace patrol {

class Component;
class SequenceScheduler;
struct SequenceRecord;

// A timed sequence: a coroutine owned by its component. It is started with
// `Component::startSequence`, which runs it at once up to its first wait, and it ends when it
// returns, when it is stopped, or when its object is deactivated or destroyed.
//
// Inside a sequence:
//   co_await waitSeconds(2.0);   // resumes in the first frame at or past 2 s of scaled time
//   co_await waitFrame();        // resumes in the next frame
//   co_await other();            // runs another sequence at once; resumes when it ends
//
// A sequence runs on after the call that made it has returned, so it takes its parameters by
// value: what a reference parameter refers to may be gone by the time a wait ends.
class [[nodiscard]] Sequence {
public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle finished) const noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        SequenceScheduler* scheduler = nullptr; // set when the sequence starts
        SequenceRecord* record = nullptr;       // the top-level sequence this one runs under
        Handle waiter;                          // the sequence waiting for this one to end
        std::uint64_t awaitedInRun = 0;         // the scheduler run in which `waiter` began waiting
        std::int32_t waitQueue = -1;            // the scheduler's queue holding its wait; -1: not waiting
        std::uint64_t waitPosition = 0;         // the wait's position in that queue

        Sequence get_return_object() noexcept { return Sequence(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        // The game's paths never throw; an exception escaping a sequence is a programming error.
        void unhandled_exception() const noexcept { std::terminate(); }
        ~promise_type();
        // Frames come from memory that ended sequences gave back (SequenceMemory.h).
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };

    Sequence() = default;
    Sequence(Sequence&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            release();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { release(); }

    bool done() const { return !m_handle || m_handle.done(); }
    Handle handle() const { return m_handle; }

    // Awaiting a sequence runs it from the awaiting side, through the scheduler's trampoline, so a
    // chain of nested sequences never grows the native stack.
    bool await_ready() const noexcept { return !m_handle; }
    void await_suspend(Handle waiter) const noexcept;
    void await_resume() const noexcept {}

private:
    explicit Sequence(Handle handle) : m_handle(handle) {}
    void release() {
        if (m_handle) std::exchange(m_handle, {}).destroy();
    }

    Handle m_handle;
};

// A top-level sequence as its component holds it.
struct SequenceRecord {
    Component* owner = nullptr;
    SequenceRecord* next = nullptr; // the owner's sequence started after it
    std::string name;               // empty for sequences started without a name
    Sequence sequence;
    bool stopped = false;
    bool finished = false;
    bool stopAsked = false; // by a stop under way, which releases it in its turn

    static void* operator new(std::size_t size);
    static void operator delete(void* record, std::size_t size) noexcept;
};

struct WaitSeconds {
    double seconds; // scaled game time; 0 or less waits one frame
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle waiting) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle waiting) const noexcept;
    void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(double seconds) {
    return {seconds};
}
inline WaitFrame waitFrame() {
    return {};
}

} // namespace patrol
