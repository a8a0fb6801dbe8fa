#pragma once

#include "platform/object/Handle.h"
#include "platform/object/ProcessState.h"

#include <memory>
#include <mutex>
#include <vector>

namespace patrol {

// A slot's fallback: the callbacks to run when the slot's request fails. The same callback may be
// in the list several times; subscribing appends, unsubscribing removes the most recent
// occurrence, invoking runs them in subscription order. Each change replaces the whole list at
// once, under a lock, so two changes made at once do not lose each other and a reader sees only
// whole lists. Not `std::atomic<std::shared_ptr>`: GCC 12's ends each read with a relaxed unlock,
// so a read races with the next change (ThreadSanitizer reports it; weakly ordered processors may
// pair the new list with the old one's count).
template <class T> class FallbackHook {
public:
    struct Callback {
        Handle<T> target; // a callback whose target is gone is skipped, never called
        void (T::*operation)() = nullptr;
        friend bool operator==(const Callback& a, const Callback& b) {
            return a.target == b.target && a.operation == b.operation;
        }
    };
    using List = std::vector<Callback>;

    // Process state: empty again at every ProcessState::reset().
    FallbackHook() : m_list(std::make_shared<const List>()) {
        ProcessState::enrol(this, [](void* self) { static_cast<FallbackHook*>(self)->clear(); });
    }
    FallbackHook(const FallbackHook&) = delete;
    FallbackHook& operator=(const FallbackHook&) = delete;
    ~FallbackHook() { ProcessState::withdraw(this); }

    void subscribe(const Callback& callback) {
        replace([&](List& list) { list.push_back(callback); });
    }
    void unsubscribe(const Callback& callback) {
        replace([&](List& list) {
            for (auto it = list.rbegin(); it != list.rend(); ++it)
                if (*it == callback) {
                    list.erase(std::next(it).base());
                    return;
                }
        });
    }
    // Runs the list as it is now, outside the lock; what the callbacks subscribe meanwhile waits
    // for the next call.
    void invoke() const {
        const std::shared_ptr<const List> list = callbacks();
        for (const Callback& callback : *list)
            if (T* target = callback.target.get()) (target->*callback.operation)();
    }
    std::shared_ptr<const List> callbacks() const {
        const std::lock_guard lock(m_mutex);
        return m_list;
    }
    bool empty() const { return callbacks()->empty(); }
    void clear() {
        replace([](List& list) { list.clear(); });
    }

private:
    template <class Change> void replace(Change change) {
        auto next = std::make_shared<List>();
        const std::lock_guard lock(m_mutex);
        *next = *m_list;
        change(*next);
        m_list = std::move(next);
    }

    mutable std::mutex m_mutex;
    std::shared_ptr<const List> m_list;
};

} // namespace patrol
