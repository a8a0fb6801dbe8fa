/*
 * Holds the camera as an eye point, two angles and a lens; view() rebuilds the axes from them, and
 * fly() moves along those axes.
 */
#include "desktop/FreeCamera.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace patrol {

namespace {

// Short of straight up or down, where turning about the vertical would spin the view.
constexpr float steepest = 89.0f;

} // namespace

void FreeCamera::placeAt(const View& view) {
    m_eye = view.eye;
    m_lens = view;
    const glm::vec3 forward = glm::normalize(view.forward);
    // Rounding can push y just past 1, where asin gives NaN.
    m_pitch = glm::degrees(std::asin(std::clamp(forward.y, -1.0f, 1.0f)));
    m_yaw = glm::degrees(std::atan2(forward.x, forward.z));
}

void FreeCamera::turn(glm::vec2 pixels) {
    // Wraps to -180 to 180: 170 plus 100 pixels (20 degrees) becomes -170.
    m_yaw = std::remainder(m_yaw + pixels.x * degreesPerPixel, 360.0f);
    m_pitch = std::clamp(m_pitch - pixels.y * degreesPerPixel, -steepest, steepest);
}

void FreeCamera::fly(glm::vec3 held, bool fast, float seconds) {
    const View now = view();
    const glm::vec3 way = held.x * now.right + held.y * glm::vec3(0, 1, 0) + held.z * now.forward;
    m_eye += way * m_speed * (fast ? 4.0f : 1.0f) * seconds;
}

void FreeCamera::changeSpeed(float notches) {
    // Notches multiply, so opposite ones cancel inside the limits: 12 up to 15, then back to 12.
    m_speed = std::clamp(m_speed * std::pow(1.25f, notches), slowest, fastest);
}

View FreeCamera::view() const {
    View view = m_lens;
    const float yaw = glm::radians(m_yaw), pitch = glm::radians(m_pitch);
    view.eye = m_eye;
    view.forward = {std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    view.right = {std::cos(yaw), 0.0f, -std::sin(yaw)};
    // Forward comes first: +z cross +x gives +y; swapped, up would point down.
    view.up = glm::cross(view.forward, view.right);
    return view;
}

} // namespace patrol
