#pragma once

#include <vector>

namespace patrol {

class Collider;
class Runtime;

// A walkable area as the mesh is made for it: a rectangle across the world's x and z axes, in metres.
struct WalkableRectangle {
    float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;
    bool operator==(const WalkableRectangle&) const = default;
};

// What a navigation mesh is made from, in world space: the ground of mesh colliders and the
// obstacles of the other solid colliders, which are never walked on, as triangles; and where the
// scene's walkable areas say agents go (none: wherever there is ground).
struct WalkableGeometry {
    std::vector<float> vertices;         // x, y, z of each vertex
    std::vector<int> triangles;          // three vertex indices each
    std::vector<unsigned char> obstacle; // per triangle: 1 for an obstacle's
    std::vector<WalkableRectangle> areas;

    bool operator==(const WalkableGeometry&) const = default;
};

// Whether the collider is part of the mesh's geometry: solid, and on no object (or below one)
// carrying a rigid body or a navigation-mesh agent, enabled or not, since those move.
bool shapesNavigation(const Collider& collider);

// The geometry of the runtime's objects as they stand now: the colliders that shape the mesh and the
// walkable areas, each enabled on a shown object (it and its parents set active), so that they
// include the scene being loaded, whose components are enabled after its first agents may ask; in
// creation order. Spheres and capsules are outlined by the octagonal prism around them; mesh
// triangles naming a vertex that does not exist are left out.
WalkableGeometry gatherGeometry(Runtime& runtime);

} // namespace patrol
