#pragma once

#include "platform/components/Collider.h"

#include <glm/vec3.hpp>

namespace patrol {

// A box of `size` (full edge lengths) centred on `center`, in the object's axes.
class BoxCollider : public Collider {
public:
    static const ComponentType& componentType();
    Shape shape() const override { return Shape::Box; }

    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
};

} // namespace patrol
