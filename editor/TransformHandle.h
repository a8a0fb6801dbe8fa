#pragma once

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string_view>
#include <vector>

namespace patrol {

class SceneObject;

// The view a window shows, for what its pixels mean in the world.
struct ScreenView {
    glm::mat4 viewProjection{1.0f}; // from the world to clip space
    glm::vec2 size{1280, 720};      // the view in pixels
    glm::vec3 eye{0.0f};            // where it is seen from

    // Where `point` is drawn, in pixels from the top-left corner; nothing when it is behind the eye.
    std::optional<glm::vec2> project(glm::vec3 point) const;
    // The ray through a pixel: from the near plane, `direction` reaching the far plane.
    void ray(glm::vec2 pixel, glm::vec3& origin, glm::vec3& direction) const;
    // How many pixels a metre at `point` takes across the screen.
    float pixelsPerMetre(glm::vec3 point) const;
};

// The handles that move, turn and scale the picked object in the view, one per axis, and what a
// drag of one makes of the object's own values. Moving goes along the parent's axes and turning
// changes one of the rotation's three angles (the rings are its axes: y of the parent, x once
// turned about y, z once turned about both), so that each drag changes one number of the file;
// scaling goes along the object's own axes.
class TransformHandle {
public:
    enum class Mode { Move, Rotate, Scale };
    // How long the handles are drawn, and how near the pointer must come to grab one, in pixels.
    static constexpr float screenLength = 110.0f;
    static constexpr float grabDistance = 8.0f;

    // The scene file's key a mode changes: "position", "rotation" or "scale".
    static std::string_view key(Mode mode);
    // The lines of each axis's handle on the screen (x, y, z), to draw and to grab. `value` is the
    // object's value of the mode (the rotation in degrees, as the file gives it).
    static std::array<std::vector<glm::vec2>, 3> lines(Mode mode, const SceneObject& object, glm::vec3 value,
                                                       const ScreenView& view);
    // The axis whose handle passes nearest `pointer`, within grabDistance.
    static std::optional<int> axisAt(Mode mode, const SceneObject& object, glm::vec3 value,
                                     const ScreenView& view, glm::vec2 pointer);

    // A drag of the handle of `axis` from `pointer`, the object's value being `value`. `snap` is the
    // step the changed number keeps to: metres, degrees, or a factor of scale (0: none).
    TransformHandle(Mode mode, int axis, const SceneObject& object, glm::vec3 value, const ScreenView& view,
                    glm::vec2 pointer, float snap);

    Mode mode() const { return m_mode; }
    int axis() const { return m_axis; }
    glm::vec3 startValue() const { return m_start; }
    // The object's value with the pointer at `pointer`.
    glm::vec3 valueAt(glm::vec2 pointer) const;

private:
    // The handle's axis in the world, and its centre.
    struct Frame {
        glm::vec3 centre;
        std::array<glm::vec3, 3> axes; // Move: the parent's axes, unit of its scale; else unit length
    };
    static Frame frameOf(Mode mode, const SceneObject& object, glm::vec3 value);
    // Along the handle's axis (Move, Scale) or round it (Rotate): the pointer's place as a number.
    std::optional<float> reading(glm::vec2 pointer) const;

    Mode m_mode;
    int m_axis;
    glm::vec3 m_start;
    ScreenView m_view;
    Frame m_frame;
    float m_snap;
    float m_startReading = 0;
};

} // namespace patrol
