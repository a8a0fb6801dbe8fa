#pragma once

#include "platform/components/Collider.h"

#include <glm/vec3.hpp>

namespace patrol {

// A sphere; under a non-uniform scale its radius follows the largest axis.
class SphereCollider : public Collider {
public:
    static const ComponentType& componentType();
    Shape shape() const override { return Shape::Sphere; }

    glm::vec3 center{0.0f};
    float radius = 0.5f;
};

} // namespace patrol
