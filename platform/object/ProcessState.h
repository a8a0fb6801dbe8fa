#pragma once

#include <type_traits>
#include <utility>

namespace patrol {

// The values the game keeps for the whole process, whatever scene is loaded: the controllers'
// single instances, the fields that carry choices from one scene to the next, the ad layer's
// statuses and switches, the vehicles' mobile controller type. Each is declared beside the class
// that owns it, as a ProcessWide value (or a type that enrols itself, such as SingleInstance), and
// `reset()` puts every one back as a fresh process has it. The run and tour commands and every
// test fixture reset before they build a world, so no run inherits another's leftovers.
class ProcessState {
public:
    using Reset = void (*)(void* value);

    static void reset();
    // Enrols a value for `reset`; it must be withdrawn before it is destroyed.
    static void enrol(void* value, Reset reset);
    static void withdraw(void* value);
};

// A value kept for the whole process, back to `initial` at every ProcessState::reset(). It reads
// and writes like the value itself: a number, a flag or a choice converts to it; a class value
// (a handle, a callback) is one, with its own members.
template <class T, bool = std::is_class_v<T>> class ProcessWide;

template <class T> class ProcessWide<T, false> {
public:
    ProcessWide() : ProcessWide(T{}) {}
    explicit ProcessWide(T initial) : m_initial(initial), m_value(initial) {
        ProcessState::enrol(this, [](void* self) {
            auto& value = *static_cast<ProcessWide*>(self);
            value.m_value = value.m_initial;
        });
    }
    ProcessWide(const ProcessWide&) = delete;
    ProcessWide& operator=(const ProcessWide&) = delete;
    ~ProcessWide() { ProcessState::withdraw(this); }

    ProcessWide& operator=(T value) {
        m_value = value;
        return *this;
    }
    operator T&() { return m_value; }
    operator const T&() const { return m_value; }

private:
    T m_initial;
    T m_value;
};

template <class T> class ProcessWide<T, true> : public T {
public:
    ProcessWide() : ProcessWide(T{}) {}
    explicit ProcessWide(T initial) : T(initial), m_initial(std::move(initial)) {
        ProcessState::enrol(this, [](void* self) {
            auto& value = *static_cast<ProcessWide*>(self);
            static_cast<T&>(value) = value.m_initial;
        });
    }
    ProcessWide(const ProcessWide&) = delete;
    ProcessWide& operator=(const ProcessWide&) = delete;
    ~ProcessWide() { ProcessState::withdraw(this); }

    ProcessWide& operator=(T value) {
        static_cast<T&>(*this) = std::move(value);
        return *this;
    }
    // The value as its own type, where a copy of it is wanted.
    const T& value() const { return *this; }

private:
    T m_initial;
};

} // namespace patrol
