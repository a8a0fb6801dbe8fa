/*
 * Turns a pointer on the screen into a change of one number of an object's position, rotation or
 * scale. Drawing and picking share a path: frameOf gives the centre and axes in the world, lines
 * projects them to pixels, and axisAt measures the pointer against those same pixels. A drag keeps
 * the view and frame it began with, and valueAt compares the pointer's reading with the first one,
 * so nothing accumulates from one pointer move to the next.
 */
#include "editor/TransformHandle.h"

#include "platform/object/SceneObject.h"

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <limits>

namespace patrol {

namespace {

// The points of a ring handle round its axis.
constexpr int ringPoints = 48;
// Rings are drawn a little inside the length of the arrows, so that the two kinds read apart.
constexpr float ringShare = 0.8f;

// Two directions across `axis` and at right angles to each other, turning with the right hand.
void across(glm::vec3 axis, glm::vec3& u, glm::vec3& v) {
    // A helper nearly parallel to the axis would give a cross product near zero, which cannot be
    // normalised, so steep axes take X instead. The axis must be of unit length for v to be.
    const glm::vec3 other = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    u = glm::normalize(glm::cross(other, axis));
    v = glm::cross(axis, u);
}

float distanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float length = glm::dot(ab, ab);
    // `length` is the squared length, which makes t the fraction of the way from a to b. The clamp
    // keeps the nearest point on the segment, and a segment of no length counts as the point a.
    const float t = length > 0.0f ? std::clamp(glm::dot(p - a, ab) / length, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + t * ab));
}

float snapped(double value, float step) {
    if (step <= 0.0f) return static_cast<float>(value);
    const double steps = std::round(value / step);
    // Snapping applies to the value, not to the change: 1.7 with step 0.5 is 3.4 steps, rounded to
    // 3, giving 1.5. Adding 0.0f turns a negative zero, as from -0.1, into plain 0.
    return static_cast<float>(steps * step) + 0.0f;
}

} // namespace

std::optional<glm::vec2> ScreenView::project(glm::vec3 point) const {
    const glm::vec4 clip = viewProjection * glm::vec4(point, 1.0f);
    // Dividing by a w of zero or less would blow up, or mirror a point behind the eye into the
    // view.
    if (clip.w <= 1e-6f) return std::nullopt;
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return glm::vec2((ndc.x + 1.0f) * 0.5f * size.x, (1.0f - ndc.y) * 0.5f * size.y);
}

void ScreenView::ray(glm::vec2 pixel, glm::vec3& origin, glm::vec3& direction) const {
    const glm::mat4 inverse = glm::inverse(viewProjection);
    const float x = pixel.x / size.x * 2.0f - 1.0f, y = 1.0f - pixel.y / size.y * 2.0f;
    const glm::vec4 near = inverse * glm::vec4(x, y, -1.0f, 1.0f), far = inverse * glm::vec4(x, y, 1.0f, 1.0f);
    origin = glm::vec3(near) / near.w;
    // The direction is not normalised, so what uses it has to allow for its length.
    direction = glm::vec3(far) / far.w - origin;
}

float ScreenView::pixelsPerMetre(glm::vec3 point) const {
    const glm::vec3 sight = point - eye;
    glm::vec3 right = glm::cross(sight, glm::vec3(0, 1, 0));
    // Looking straight up or down leaves no sideways direction from the cross product, so X stands
    // in.
    right = glm::length(right) > 1e-6f ? glm::normalize(right) : glm::vec3(1, 0, 0);
    const std::optional<glm::vec2> a = project(point), b = project(point + right);
    // The fallback of 1 keeps the division in lines finite when either point cannot be projected.
    return a && b && glm::length(*b - *a) > 1e-6f ? glm::length(*b - *a) : 1.0f;
}

std::string_view TransformHandle::key(Mode mode) {
    switch (mode) {
    case Mode::Move:
        return "position";
    case Mode::Rotate:
        return "rotation";
    case Mode::Scale:
        return "scale";
    }
    return "position";
}

TransformHandle::Frame TransformHandle::frameOf(Mode mode, const SceneObject& object, glm::vec3 value) {
    Frame frame{object.position(), {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)}};
    const SceneObject* parent = object.parent();
    if (mode == Mode::Move) {
        // The columns keep the parent's scale, so readings come out in the parent's units: under a
        // parent scaled by 2, a drag of 4 metres changes the position by 2.
        if (parent)
            for (int i = 0; i < 3; ++i)
                frame.axes[static_cast<std::size_t>(i)] = glm::vec3(parent->worldMatrix()[i]);
    } else if (mode == Mode::Rotate) {
        // Each ring's axis is turned only by the angles applied outside its own: yaw by the parent
        // alone, pitch by yaw, roll by both.
        const glm::quat above = parent ? parent->rotation() : glm::quat(1, 0, 0, 0);
        const glm::quat yaw = glm::angleAxis(glm::radians(value.y), glm::vec3(0, 1, 0));
        const glm::quat pitch = glm::angleAxis(glm::radians(value.x), glm::vec3(1, 0, 0));
        frame.axes = {above * yaw * glm::vec3(1, 0, 0), above * glm::vec3(0, 1, 0),
                      above * yaw * pitch * glm::vec3(0, 0, 1)};
    } else {
        for (int i = 0; i < 3; ++i)
            frame.axes[static_cast<std::size_t>(i)] = glm::normalize(glm::vec3(object.worldMatrix()[i]));
    }
    return frame;
}

std::array<std::vector<glm::vec2>, 3> TransformHandle::lines(Mode mode, const SceneObject& object, glm::vec3 value,
                                                             const ScreenView& view) {
    std::array<std::vector<glm::vec2>, 3> lines;
    const Frame frame = frameOf(mode, object, value);
    // The world length shrinks or grows with distance so that the handle keeps about the same size
    // in pixels.
    const float length = screenLength / view.pixelsPerMetre(frame.centre);
    for (std::size_t i = 0; i < 3; ++i) {
        const glm::vec3 axis = glm::normalize(frame.axes[i]);
        std::vector<glm::vec3> points;
        if (mode == Mode::Rotate) {
            glm::vec3 u, v;
            across(axis, u, v);
            // The last point repeats the first, which closes the ring.
            for (int k = 0; k <= ringPoints; ++k) {
                const float angle = glm::two_pi<float>() * static_cast<float>(k) / ringPoints;
                points.push_back(frame.centre + ringShare * length * (std::cos(angle) * u + std::sin(angle) * v));
            }
        } else {
            points = {frame.centre, frame.centre + length * axis};
        }
        for (const glm::vec3& point : points)
            if (const std::optional<glm::vec2> pixel = view.project(point)) lines[i].push_back(*pixel);
    }
    return lines;
}

std::optional<int> TransformHandle::axisAt(Mode mode, const SceneObject& object, glm::vec3 value,
                                           const ScreenView& view, glm::vec2 pointer) {
    std::optional<int> nearest;
    // Starting at the grab distance rules out anything farther, and a tie goes to the later axis.
    float best = grabDistance;
    const auto all = lines(mode, object, value, view);
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t k = 0; k + 1 < all[i].size(); ++k)
            if (const float d = distanceToSegment(pointer, all[i][k], all[i][k + 1]); d <= best) {
                best = d;
                nearest = static_cast<int>(i);
            }
    return nearest;
}

TransformHandle::TransformHandle(Mode mode, int axis, const SceneObject& object, glm::vec3 value,
                                 const ScreenView& view, glm::vec2 pointer, float snap)
    : m_mode(mode), m_axis(std::clamp(axis, 0, 2)), m_start(value), m_view(view),
      m_frame(frameOf(mode, object, value)), m_snap(snap) {
    // reading uses the mode, axis, view and frame, so it can run only once those members are set.
    m_startReading = reading(pointer).value_or(0.0f);
}

std::optional<float> TransformHandle::reading(glm::vec2 pointer) const {
    glm::vec3 origin, direction;
    m_view.ray(pointer, origin, direction);
    const glm::vec3 axis = m_frame.axes[static_cast<std::size_t>(m_axis)];
    if (m_mode == Mode::Rotate) {
        const glm::vec3 normal = glm::normalize(axis);
        const float facing = glm::dot(direction, normal);
        // A ray almost within the ring's plane meets it nowhere useful. The limit scales with the
        // ray's length.
        if (std::abs(facing) < 1e-6f * glm::length(direction)) return std::nullopt;
        const glm::vec3 q = origin + direction * (glm::dot(m_frame.centre - origin, normal) / facing) - m_frame.centre;
        glm::vec3 u, v;
        across(normal, u, v);
        return glm::degrees(std::atan2(glm::dot(q, v), glm::dot(q, u)));
    }
    // The point of the axis's line nearest the pointer's ray, as a multiple of the axis.
    const glm::vec3 w = origin - m_frame.centre;
    const float aa = glm::dot(axis, axis), ad = glm::dot(axis, direction), dd = glm::dot(direction, direction);
    const float aw = glm::dot(axis, w), dw = glm::dot(direction, w);
    const float denominator = aa * dd - ad * ad;
    if (std::abs(denominator) < 1e-9f * aa * dd) return std::nullopt;
    // With axis (2, 0, 0) at the origin and a ray from (3, 0, 5) along (0, 0, -10), this is (6 *
    // 100 - 0) / 400 = 1.5, the point x = 3. The denominator nears zero as ray and axis become
    // parallel.
    return (aw * dd - ad * dw) / denominator;
}

glm::vec3 TransformHandle::valueAt(glm::vec2 pointer) const {
    const std::optional<float> now = reading(pointer);
    // Without a reading the drag gives back its starting value.
    if (!now) return m_start;
    glm::vec3 value = m_start;
    float& changed = value[m_axis];
    switch (m_mode) {
    case Mode::Move:
        changed = snapped(double(m_start[m_axis]) + (*now - m_startReading), m_snap);
        break;
    case Mode::Rotate: {
        double turned = *now - m_startReading;
        // The angle jumps at 180 degrees: going from 170 to -170 reads as -340, which this turns
        // into 20. A drag therefore turns by at most half a circle either way from its start.
        turned -= 360.0 * std::round(turned / 360.0);
        changed = snapped(double(m_start[m_axis]) + turned, m_snap);
        break;
    }
    case Mode::Scale:
        // Scale follows the ratio of the readings: grabbed at 0.5 and now at 0.75, a scale of 2
        // becomes 3. A grab too near the centre would divide by almost zero, so it leaves the
        // scale alone.
        if (std::abs(m_startReading) > 1e-4f)
            changed = snapped(double(m_start[m_axis]) * (*now / m_startReading), m_snap);
        break;
    }
    return value;
}

} // namespace patrol
