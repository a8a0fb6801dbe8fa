/*
 * Keeps what the host sets apart from what the game reads, and carries the one over to the other
 * in beforeFrame, so a control reads the same for a whole frame. Reads of values also stamp the
 * control with the frame's number, which readLastFrame and everRead consult without stamping.
 */
#include "engine/InputState.h"

namespace patrol {

namespace {
bool countsPerFrame(std::string_view axis) {
    return axis == Input::Names::lookSideways || axis == Input::Names::lookUp ||
           axis == Input::Names::scrollWheel;
}
} // namespace

InputState::Control& InputState::control(std::string_view name) const {
    Seen& seen = m_seen[(reinterpret_cast<std::uintptr_t>(name.data()) >> 3) % seenSlots];
    if (seen.text == name.data() && seen.entry && seen.entry->first == name) return seen.entry->second;
    auto found = m_controls.find(name);
    if (found == m_controls.end()) {
        found = m_controls.emplace(std::string(name), Control{}).first;
        found->second.perFrame = countsPerFrame(name);
    }
    // Growth of the map rehashes but does not move its entries, so the pointer stays good. Names
    // that share a slot merely replace each other.
    seen = {name.data(), &*found};
    return found->second;
}

const InputState::Control& InputState::read(std::string_view name) const {
    Control& read = control(name);
    read.lastRead = m_frame;
    return read;
}

void InputState::setAxis(std::string_view name, float value) {
    Control& set = control(name);
    if (set.perFrame)
        set.axis.set += value;
    else
        set.axis.set = value;
}

void InputState::setHeld(std::string_view button, bool held) {
    Button& set = control(button).button;
    // Only a change from up to down counts, so repeating a held button is no new press.
    if (held && !set.set) set.wentDown = true;
    set.set = held;
}

bool InputState::readLastFrame(std::string_view name) const {
    auto found = m_controls.find(name);
    // Before the first frame the number is 0, which would match controls never read.
    return found != m_controls.end() && found->second.lastRead == m_frame && m_frame > 0;
}

bool InputState::everRead(std::string_view name) const {
    auto found = m_controls.find(name);
    return found != m_controls.end() && found->second.lastRead > 0;
}

float InputState::axis(std::string_view name) const {
    return read(name).axis.read;
}

bool InputState::held(std::string_view button) const {
    return read(button).button.held;
}

bool InputState::pressed(std::string_view button) const {
    const Button& state = read(button).button;
    return state.held && !state.was;
}

bool InputState::released(std::string_view button) const {
    const Button& state = read(button).button;
    return !state.held && state.was;
}

void InputState::beforeFrame() {
    ++m_frame;
    for (auto& [name, control] : m_controls) {
        control.axis.read = control.axis.set;
        if (control.perFrame) control.axis.set = 0;
        Button& button = control.button;
        button.was = button.held;
        // A tap has `set` false but `wentDown` true: it is held now and released next frame. `was`
        // must be copied before `held` changes.
        button.held = button.set || button.wentDown;
        button.wentDown = false;
    }
}

} // namespace patrol
