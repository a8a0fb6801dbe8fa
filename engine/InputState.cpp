/*
 * Keeps two sides of each control: setAxis and setHeld write what the host sets, and beforeFrame
 * copies it to the values that axis, held, pressed and released read. A setter call therefore
 * shows only after the next beforeFrame. A control that was never set reads as 0 or as not held.
 */
#include "engine/InputState.h"

namespace patrol {

namespace {
bool countsPerFrame(std::string_view axis) {
    return axis == "Mouse X" || axis == "Mouse Y" || axis == "Mouse Scroll Wheel";
}
} // namespace

void InputState::setAxis(std::string_view name, float value) {
    auto found = m_axes.find(name);
    if (found == m_axes.end()) found = m_axes.emplace(std::string(name), Axis{}).first;
    if (countsPerFrame(name))
        found->second.set += value;
    else
        found->second.set = value;
}

void InputState::setHeld(std::string_view button, bool held) {
    auto found = m_buttons.find(button);
    if (found == m_buttons.end()) found = m_buttons.emplace(std::string(button), Button{}).first;
    // Latched on the change from up to down, so setting a button that is already down again
    // records no new press.
    if (held && !found->second.set) found->second.wentDown = true;
    found->second.set = held;
}

float InputState::axis(std::string_view name) const {
    auto found = m_axes.find(name);
    return found == m_axes.end() ? 0.0f : found->second.read;
}

bool InputState::held(std::string_view button) const {
    auto found = m_buttons.find(button);
    return found != m_buttons.end() && found->second.held;
}

bool InputState::pressed(std::string_view button) const {
    auto found = m_buttons.find(button);
    return found != m_buttons.end() && found->second.held && !found->second.was;
}

bool InputState::released(std::string_view button) const {
    auto found = m_buttons.find(button);
    return found != m_buttons.end() && !found->second.held && found->second.was;
}

void InputState::beforeFrame() {
    for (auto& [name, axis] : m_axes) {
        axis.read = axis.set;
        if (countsPerFrame(name)) axis.set = 0;
    }
    for (auto& [name, button] : m_buttons) {
        // Saved before `held` is overwritten, since pressed and released compare the two. A tap
        // between frames gives held = true through wentDown, then false one frame later, when
        // released reports it.
        button.was = button.held;
        button.held = button.set || button.wentDown;
        button.wentDown = false;
    }
}

} // namespace patrol
