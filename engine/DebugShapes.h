#pragma once

#include "platform/services/DebugDraw.h"

#include <string>
#include <utility>
#include <vector>

namespace patrol {

// The headless debug drawing: the shapes of the drawing passes since they were last taken, in the
// order they were drawn.
class DebugShapes final : public DebugDraw {
public:
    struct Shape {
        enum class Kind { Sphere, Line };
        Kind kind;
        glm::vec3 from; // a sphere's centre
        glm::vec3 to;   // a sphere's centre again
        float radius;   // 0 for a line
        glm::vec4 colour;
    };

    void sphere(glm::vec3 centre, float radius, glm::vec4 colour) override {
        m_shapes.push_back({Shape::Kind::Sphere, centre, centre, radius, colour});
    }
    void line(glm::vec3 from, glm::vec3 to, glm::vec4 colour) override {
        m_shapes.push_back({Shape::Kind::Line, from, to, 0.0f, colour});
    }

    const std::vector<Shape>& shapes() const { return m_shapes; }
    // Hands the recorded shapes over and starts an empty record.
    std::vector<Shape> take() { return std::exchange(m_shapes, {}); }

    // "sphere (1, 0.4, 2) r 0.2 colour (0, 1, 0, 1)", "line (1, 0.4, 2) to (3, 0.4, 2) colour (...)":
    // a shape as the timeline shows it.
    static std::string describe(const Shape& shape);

private:
    std::vector<Shape> m_shapes;
};

} // namespace patrol
