#pragma once

#include "platform/object/Handle.h"
#include "platform/object/ProcessState.h"

#include <atomic>
#include <memory>
#include <vector>

namespace patrol {

// A slot's fallback: the callbacks to run when the slot's request fails. The same callback may be
// in the list several times; subscribing appends, unsubscribing removes the most recent
// occurrence, invoking runs them in subscription order. Each change replaces the whole list by
// compare and swap, so two changes made at once do not lose each other.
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
    // Runs the list as it is now; what the callbacks subscribe meanwhile waits for the next call.
    void invoke() const {
        const std::shared_ptr<const List> list = m_list.load();
        for (const Callback& callback : *list)
            if (T* target = callback.target.get()) (target->*callback.operation)();
    }
    std::shared_ptr<const List> callbacks() const { return m_list.load(); }
    bool empty() const { return m_list.load()->empty(); }
    void clear() { m_list.store(std::make_shared<const List>()); }

private:
    template <class Change> void replace(Change change) {
        std::shared_ptr<const List> seen = m_list.load();
        for (;;) {
            auto next = std::make_shared<List>(*seen);
            change(*next);
            if (m_list.compare_exchange_weak(seen, std::shared_ptr<const List>(std::move(next)))) return;
        }
    }

    std::atomic<std::shared_ptr<const List>> m_list;
};

} // namespace patrol
