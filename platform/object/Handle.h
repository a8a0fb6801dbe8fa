#pragma once

#include "platform/object/Identity.h"

#include <type_traits>

namespace patrol {

class Component;

// A weak reference to a scene object or component, by its identity in its world. `get()` returns
// null once the target has been destroyed (or its world has ended), so a handle kept across frames
// or scene loads never dangles.
template <class T> class Handle {
public:
    Handle() = default;
    Handle(T* target) {
        if (target) m_identity = target->identity();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
        : Handle(static_cast<T*>(other.get())) {}

    T* get() const {
        void* found = m_identity.find();
        if (!found) return nullptr;
        // Components are entered in the table by their base, everything else as itself.
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(static_cast<Component*>(found));
        else
            return static_cast<T*>(found);
    }
    explicit operator bool() const { return m_identity.find() != nullptr; }
    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    // The target's id, also after it is gone.
    Id id() const { return m_identity.id; }

private:
    Identity m_identity;
};

} // namespace patrol
