#pragma once

#include <vector>

namespace patrol {

class Collider;
class Runtime;

// The triangles a navigation mesh is made from, in world space: the ground of mesh colliders, and
// the obstacles of the other solid colliders, which are never walked on.
struct WalkableGeometry {
    std::vector<float> vertices;         // x, y, z of each vertex
    std::vector<int> triangles;          // three vertex indices each
    std::vector<unsigned char> obstacle; // per triangle: 1 for an obstacle's

    bool operator==(const WalkableGeometry&) const = default;
};

// Whether the collider is part of the mesh's geometry: solid, and on no object (or below one)
// carrying a rigid body or a navigation-mesh agent, enabled or not, since those move.
bool shapesNavigation(const Collider& collider);

// The colliders that shape the mesh, in creation order: those enabled on shown objects (an object
// and its parents set active), so that they include the scene being loaded, whose colliders are
// enabled after its first agents may ask.
std::vector<const Collider*> navigationColliders(Runtime& runtime);

// The geometry of the colliders, in their order, as they stand now. Spheres and capsules are
// outlined by the octagonal prism around them; mesh triangles naming a vertex that does not exist
// are left out.
WalkableGeometry gatherGeometry(const std::vector<const Collider*>& colliders);

} // namespace patrol
