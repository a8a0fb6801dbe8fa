#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

namespace patrol {

class Looks;
class MeshCollider;
struct MeshModel;
class Runtime;
class SceneObject;

// A solid the window draws for an object, in the world: a unit shape placed by a matrix (a box of
// edge 1 or a sphere of diameter 1 about its centre), a collider's triangles in the object's axes, or
// a mesh model's triangles at rest. Capsules and cylinders count as the boxes around them, which is
// near enough to click.
struct DrawnSolid {
    enum class Kind { Box, Sphere, Mesh, Model };
    Kind kind = Kind::Box;
    glm::mat4 placement{1.0f};
    const MeshCollider* mesh = nullptr; // Mesh only
    const MeshModel* model = nullptr;   // Model only
    bool trigger = false;               // a trigger volume's box, drawn only in outlines
};

// The box round a mesh collider's or a model's triangles, as a unit box's placement in the world (an
// outline draws it); a box or a sphere as it is.
glm::mat4 boxAround(const DrawnSolid& solid);

// What the window draws of `object`: its renderer's model and shapes and its solid colliders (a
// collider without a renderer is drawn grey); nothing for an object of the interface, an inactive
// one or one whose renderer is off. An outline shows more: `forOutline` adds trigger volumes, and
// the solids of a hidden object, which the window does not draw.
std::vector<DrawnSolid> drawnSolids(const SceneObject& object, const Looks& looks, bool forOutline = false);

struct Pick {
    SceneObject* object = nullptr;
    float distance = 0; // along the ray, in metres
};

// The shown object whose drawn solid the ray from `origin` along `direction` (of any length) meets
// first. A solid the ray starts inside (the eye in a head) is passed over.
std::optional<Pick> pickAlong(Runtime& world, const Looks& looks, glm::vec3 origin, glm::vec3 direction);

} // namespace patrol
