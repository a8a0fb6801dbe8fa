/*
 * Turns the scene's still, solid colliders into one list of world-space triangles, and its
 * walkable areas into rectangles. gatherGeometry walks the objects once, noting the colliders that
 * count and writing the areas straight away; it then hands each collider to a Collector, which
 * appends to the geometry's shared lists. Mesh colliders become ground, while boxes, spheres and
 * capsules become closed obstacle shapes. The lists only grow, so a vertex index stays good once
 * it is given out.
 */
#include "engine/detour/WalkableGeometry.h"

#include "platform/components/BoxCollider.h"
#include "platform/components/CapsuleCollider.h"
#include "platform/components/MeshCollider.h"
#include "platform/components/NavMeshAgent.h"
#include "platform/components/Rigidbody.h"
#include "platform/components/SphereCollider.h"
#include "platform/components/WalkableArea.h"
#include "platform/object/Runtime.h"
#include "platform/object/SceneObject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/common.hpp>
#include <numbers>

namespace patrol {

namespace {

// Appends to a geometry it does not own, which must outlive it. Triangles go in through
// triangle(), so that `obstacle` keeps one entry for every three indices.
class Collector {
public:
    explicit Collector(WalkableGeometry& geometry) : m_geometry(geometry) {}

    int vertex(glm::vec3 point) {
        m_geometry.vertices.insert(m_geometry.vertices.end(), {point.x, point.y, point.z});
        // The list is flat, three floats to a vertex: after the third vertex it holds 9, and 9 / 3
        // - 1 gives index 2.
        return static_cast<int>(m_geometry.vertices.size() / 3 - 1);
    }
    void triangle(int a, int b, int c, bool obstacle) {
        m_geometry.triangles.insert(m_geometry.triangles.end(), {a, b, c});
        m_geometry.obstacle.push_back(obstacle ? 1 : 0);
    }

    void mesh(const MeshCollider& collider) {
        const SceneObject& object = collider.object();
        // Taken before the vertices are added, to shift the collider's own indices: with 10
        // vertices already there, its index 4 becomes 14. Every vertex is added, even one no
        // triangle uses, or the shift would not hold.
        const int first = static_cast<int>(m_geometry.vertices.size() / 3);
        for (glm::vec3 local : collider.vertices)
            vertex(object.transformPoint(local));
        const auto count = static_cast<std::int64_t>(collider.vertices.size());
        const auto valid = [count](std::int32_t index) { return index >= 0 && index < count; };
        const std::vector<std::int32_t>& indices = collider.triangles;
        // One or two indices left over at the end are ignored: 7 indices give two triangles.
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
            if (valid(indices[i]) && valid(indices[i + 1]) && valid(indices[i + 2]))
                triangle(first + indices[i], first + indices[i + 1], first + indices[i + 2], false);
    }

    void box(const BoxCollider& collider) {
        const SceneObject& object = collider.object();
        const glm::vec3 half = collider.size * 0.5f;
        std::array<int, 8> corner{};
        for (int i = 0; i < 8; ++i) {
            // The bits of i choose the side on x, y and z: corner 5 (binary 101) is at +x, -y, +z.
            // The face table below relies on this numbering.
            const glm::vec3 sign((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
            corner[static_cast<std::size_t>(i)] =
                vertex(object.transformPoint(collider.center + sign * half));
        }
        // Two triangles for each face; an obstacle's winding does not matter.
        static constexpr std::array<std::array<int, 4>, 6> faces{
            {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}}};
        // Each face lists its corners in order around the edge, so both triangles share the
        // diagonal from the first to the third: face 0, 1, 3, 2 gives 0, 1, 3 and 0, 3, 2.
        for (const auto& face : faces) {
            const auto at = [&](int k) {
                return corner[static_cast<std::size_t>(face[static_cast<std::size_t>(k)])];
            };
            triangle(at(0), at(1), at(2), true);
            triangle(at(0), at(2), at(3), true);
        }
    }

    // An octagonal prism enclosing a round shape whose axis is the object's `axis`, in its own axes.
    void prism(const SceneObject& object, glm::vec3 center, int axis, float radius, float halfLength) {
        constexpr int sides = 8;
        // The octagon's sides touch the circle, so its corners lie a little further out.
        const float corner = radius / std::cos(std::numbers::pi_v<float> / sides);
        // Puts a length along the axis and two offsets across it into x, y, z order, wrapping
        // round: for axis 1 (y), u goes to z and v to x.
        const auto along = [axis](float a, float u, float v) {
            glm::vec3 p{0.0f};
            p[axis] = a;
            p[(axis + 1) % 3] = u;
            p[(axis + 2) % 3] = v;
            return p;
        };
        // Entries 0 to 7 are the ring at the negative end and 8 to 15 the one at the positive end;
        // i and i + sides lie opposite each other.
        std::array<int, 2 * sides> ring{};
        for (int i = 0; i < sides; ++i) {
            const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / sides;
            // A radius of 1 puts the corners at 1 / cos(22.5°), about 1.082.
            const float u = corner * std::cos(angle), v = corner * std::sin(angle);
            ring[static_cast<std::size_t>(i)] =
                vertex(object.transformPoint(center + along(-halfLength, u, v)));
            ring[static_cast<std::size_t>(i + sides)] =
                vertex(object.transformPoint(center + along(halfLength, u, v)));
        }
        for (int i = 0; i < sides; ++i) {
            const auto r = [&](int k) { return ring[static_cast<std::size_t>(k)]; };
            // Wraps from 7 to 0 to close the ring.
            const int next = (i + 1) % sides;
            triangle(r(i), r(next), r(next + sides), true);
            triangle(r(i), r(next + sides), r(i + sides), true);
            // The ends are fans from corner 0, which has a triangle to give only from the third
            // corner on: six for each end, so 28 triangles with the 16 of the sides.
            if (i >= 2) {
                triangle(r(0), r(i - 1), r(i), true);
                triangle(r(sides), r(sides + i), r(sides + i - 1), true);
            }
        }
    }

private:
    WalkableGeometry& m_geometry;
};

bool moves(const SceneObject& object) {
    return object.enclosing<Rigidbody>() || object.enclosing<NavMeshAgent>();
}

bool shown(const SceneObject& object) {
    // One inactive object on the way up is enough to hide it.
    return !object.enclosingWhere([](const SceneObject& at) { return !at.activeSelf(); });
}

} // namespace

bool shapesNavigation(const Collider& collider) {
    // Does not ask whether the collider is enabled; gatherGeometry tests that separately.
    return !collider.isTrigger && !moves(collider.object());
}

WalkableGeometry gatherGeometry(Runtime& runtime) {
    WalkableGeometry geometry;
    std::vector<const Collider*> colliders;
    runtime.forEachObject([&](SceneObject& object) {
        if (!shown(object)) return;
        for (const auto& component : object.components()) {
            if (const auto* collider = dynamic_cast<const Collider*>(component)) {
                if (collider->enabled() && shapesNavigation(*collider)) colliders.push_back(collider);
            } else if (const auto* area = dynamic_cast<const WalkableArea*>(component);
                       area && area->enabled()) {
                const glm::vec3 centre = object.position();
                // size.y is the extent along z, and a negative size counts as zero. Only the
                // object's position is used, not its rotation or scale: a 4 by 6 area at x 10, z
                // 20 covers x 8 to 12 and z 17 to 23.
                const glm::vec2 half = glm::max(area->size, glm::vec2(0.0f)) * 0.5f;
                geometry.areas.push_back(
                    {centre.x - half.x, centre.z - half.y, centre.x + half.x, centre.z + half.y});
            }
        }
    });
    Collector collect(geometry);
    for (const Collider* collider : colliders) {
        // The static_casts rest on shape() agreeing with the collider's actual class.
        switch (collider->shape()) {
        case Collider::Shape::Mesh:
            collect.mesh(static_cast<const MeshCollider&>(*collider));
            break;
        case Collider::Shape::Box:
            collect.box(static_cast<const BoxCollider&>(*collider));
            break;
        case Collider::Shape::Sphere: {
            const auto& sphere = static_cast<const SphereCollider&>(*collider);
            // Upright in the object's own axes, as long as it is wide: radius 0.5 reaches 0.5
            // either way along y.
            collect.prism(sphere.object(), sphere.center, 1, sphere.radius, sphere.radius);
            break;
        }
        case Collider::Shape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(*collider);
            // A direction other than 0, 1 or 2 falls back to y, since prism() uses the axis as a
            // vector index.
            const int axis = capsule.direction >= 0 && capsule.direction <= 2 ? capsule.direction : 1;
            // The height includes the round ends, and a capsule shorter than its width counts as a
            // sphere: with radius 0.5, height 2 gives a half length of 1 and height 0.6 gives 0.5,
            // not 0.3.
            collect.prism(capsule.object(), capsule.center, axis, capsule.radius,
                          std::max(capsule.height * 0.5f, capsule.radius));
            break;
        }
        }
    }
    return geometry;
}

} // namespace patrol
