#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace patrol {

// Shapes drawn over the scene to show what a component sees and aims at: a component draws them in
// its debug-drawing hook, which the host runs for each frame it draws. A window draws them as wire
// outlines over the frame; headless they are recorded (DebugShapes). Positions are world positions
// in metres; a colour is red, green, blue and alpha, each 0 to 1.
class DebugDraw {
public:
    virtual ~DebugDraw() = default;

    // The outline of a sphere of `radius` metres around `centre`.
    virtual void sphere(glm::vec3 centre, float radius, glm::vec4 colour) = 0;
    virtual void line(glm::vec3 from, glm::vec3 to, glm::vec4 colour) = 0;
};

} // namespace patrol
