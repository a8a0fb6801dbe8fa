#pragma once

#include "platform/components/Collider.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace patrol {

// A triangle mesh for level geometry: `triangles` holds three indices into `vertices` per triangle.
// Meshes are static only: one under an object with a body takes no part in physics (that is logged),
// and the mesh data is read when the collider becomes enabled. Triangles naming a vertex that does
// not exist are left out, with one error line.
class MeshCollider : public Collider {
public:
    static const ComponentType& componentType();
    Shape shape() const override { return Shape::Mesh; }

    std::vector<glm::vec3> vertices;
    std::vector<std::int32_t> triangles;
};

} // namespace patrol
