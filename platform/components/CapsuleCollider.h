#pragma once

#include "platform/components/Collider.h"

#include <cstdint>
#include <glm/vec3.hpp>

namespace patrol {

// A capsule along one of the object's axes: `height` is its whole length, caps included, so a height
// below twice the radius leaves a sphere.
class CapsuleCollider : public Collider {
public:
    static const ComponentType& componentType();
    Shape shape() const override { return Shape::Capsule; }

    glm::vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    std::int32_t direction = 1; // 0 along x, 1 along y, 2 along z
};

} // namespace patrol
