#pragma once

#include "platform/object/Handle.h"
#include "platform/object/ProcessState.h"

namespace patrol {

// A controller's process-wide instance: the first live component to claim it keeps it, and it reads
// empty once that component is destroyed (its scene unloaded), so a later one can claim it. Empty
// again at every ProcessState::reset().
template <class T> class SingleInstance {
public:
    SingleInstance() {
        ProcessState::enrol(this, [](void* self) { static_cast<SingleInstance*>(self)->m_holder = {}; });
    }
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance() { ProcessState::withdraw(this); }

    T* get() const { return m_holder.get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Claims the instance for `candidate` when it is empty or already refers to it; returns
    // whether `candidate` holds it now.
    bool claim(T& candidate) {
        if (!m_holder.get()) m_holder = Handle<T>(&candidate);
        return m_holder.get() == &candidate;
    }

private:
    Handle<T> m_holder;
};

} // namespace patrol
