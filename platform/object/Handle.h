#pragma once

#include <memory>

namespace patrol {

// Shared by an object and every handle to it; ended when the object is destroyed, after which
// the handles read as empty.
class Lifetime {
public:
    Lifetime() : m_token(std::make_shared<char>()) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    void end() { m_token.reset(); }
    bool ended() const { return !m_token; }
    std::weak_ptr<char> watch() const { return m_token; }

private:
    std::shared_ptr<char> m_token;
};

// A weak reference to a scene object or component. `get()` returns null once the target has been
// destroyed, so a handle kept across frames or scene loads never dangles.
template <class T> class Handle {
public:
    Handle() = default;
    Handle(T* target) : m_target(target) {
        if (target) m_alive = target->lifetime().watch();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
        : Handle(static_cast<T*>(other.get())) {}

    T* get() const { return m_alive.expired() ? nullptr : m_target; }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }

private:
    T* m_target = nullptr;
    std::weak_ptr<char> m_alive;
};

} // namespace patrol
