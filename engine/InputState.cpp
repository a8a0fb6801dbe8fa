#include "engine/InputState.h"

namespace patrol {

namespace {
bool countsPerFrame(std::string_view axis) {
    return axis == Input::Names::lookSideways || axis == Input::Names::lookUp ||
           axis == Input::Names::scrollWheel;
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
    if (held && !found->second.set) found->second.wentDown = true;
    found->second.set = held;
}

void InputState::noteRead(std::string_view name) const {
    auto found = m_lastRead.find(name);
    if (found == m_lastRead.end()) found = m_lastRead.emplace(std::string(name), 0).first;
    found->second = m_frame;
}

bool InputState::readLastFrame(std::string_view name) const {
    auto found = m_lastRead.find(name);
    return found != m_lastRead.end() && found->second == m_frame && m_frame > 0;
}

bool InputState::everRead(std::string_view name) const {
    auto found = m_lastRead.find(name);
    return found != m_lastRead.end() && found->second > 0;
}

float InputState::axis(std::string_view name) const {
    noteRead(name);
    auto found = m_axes.find(name);
    return found == m_axes.end() ? 0.0f : found->second.read;
}

bool InputState::held(std::string_view button) const {
    noteRead(button);
    auto found = m_buttons.find(button);
    return found != m_buttons.end() && found->second.held;
}

bool InputState::pressed(std::string_view button) const {
    noteRead(button);
    auto found = m_buttons.find(button);
    return found != m_buttons.end() && found->second.held && !found->second.was;
}

bool InputState::released(std::string_view button) const {
    noteRead(button);
    auto found = m_buttons.find(button);
    return found != m_buttons.end() && !found->second.held && found->second.was;
}

void InputState::beforeFrame() {
    ++m_frame;
    for (auto& [name, axis] : m_axes) {
        axis.read = axis.set;
        if (countsPerFrame(name)) axis.set = 0;
    }
    for (auto& [name, button] : m_buttons) {
        button.was = button.held;
        button.held = button.set || button.wentDown;
        button.wentDown = false;
    }
}

} // namespace patrol
