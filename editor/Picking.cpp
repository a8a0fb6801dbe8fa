/*
 * Finds what a view ray hits by listing the solids an object shows and intersecting the ray with
 * them. drawnSolids turns colliders and look shapes into DrawnSolid records, pickAlong asks for
 * them object by object and keeps the nearest entry, and boxAround reduces one record to a box for
 * outlines. A record's placement leads from the shape's own axes to the world, so the ray is
 * carried back through its inverse. The direction is not normalised on the way, which keeps the
 * ray parameter the same number in either set of axes.
 */
#include "editor/Picking.h"

#include "engine/Looks.h"
#include "engine/ModelFile.h"
#include "platform/components/BoxCollider.h"
#include "platform/components/CapsuleCollider.h"
#include "platform/components/Layout.h"
#include "platform/components/MeshCollider.h"
#include "platform/components/Renderer.h"
#include "platform/components/SphereCollider.h"
#include "platform/object/Runtime.h"
#include "platform/object/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <limits>

namespace patrol {

namespace {

using Kind = DrawnSolid::Kind;

// Where the ray meets a triangle in front of its origin (Moeller and Trumbore's test).
std::optional<float> triangle(glm::vec3 o, glm::vec3 d, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    const glm::vec3 ab = b - a, ac = c - a;
    const glm::vec3 p = glm::cross(d, ac);
    const float determinant = glm::dot(ab, p);
    // Near zero, the ray runs along the triangle's plane or the triangle has no area, and the
    // divisions below would blow up. The sign is not tested, so both faces can be hit.
    if (std::abs(determinant) < 1e-12f) return std::nullopt;
    const glm::vec3 s = o - a;
    const float u = glm::dot(s, p) / determinant;
    const glm::vec3 q = glm::cross(s, ab);
    const float v = glm::dot(d, q) / determinant;
    const float t = glm::dot(ac, q) / determinant;
    // u and v are the weights of b and c. For a (0,0,0), b (1,0,0), c (0,1,0) and a ray from
    // (0.25,0.25,-1) along +Z, the determinant is -1 and u = v = 0.25, t = 1: a hit.
    if (u < 0.0f || v < 0.0f || u + v > 1.0f || t < 0.0f) return std::nullopt;
    return t;
}

// A miss leaves `nearest` alone, and of two equal hits the earlier one stays.
void nearer(std::optional<float>& nearest, std::optional<float> t) {
    if (t && (!nearest || *t < *nearest)) nearest = t;
}

// Where the ray first enters the unit shape placed by `placement`, as the ray's own parameter (a
// point is origin + t * direction); nothing if it misses, or starts inside.
std::optional<float> entry(const DrawnSolid& solid, glm::vec3 origin, glm::vec3 direction) {
    const glm::mat4 toShape = glm::inverse(solid.placement);
    // The w of 1 lets the placement's translation move the origin; the w of 0 keeps it out of the
    // direction.
    const glm::vec3 o(toShape * glm::vec4(origin, 1.0f));
    const glm::vec3 d(toShape * glm::vec4(direction, 0.0f));
    if (solid.kind == Kind::Box) {
        float near = -std::numeric_limits<float>::infinity(), far = std::numeric_limits<float>::infinity();
        // Cuts the ray to the stretch between each pair of faces. From (0,0,-2) along +Z, X and Y
        // set no limit and Z gives 1.5 to 2.5, so the entry is 1.5.
        for (int axis = 0; axis < 3; ++axis) {
            if (std::abs(d[axis]) < 1e-12f) {
                if (std::abs(o[axis]) > 0.5f) return std::nullopt;
                continue;
            }
            float t0 = (-0.5f - o[axis]) / d[axis], t1 = (0.5f - o[axis]) / d[axis];
            if (t0 > t1) std::swap(t0, t1);
            near = std::max(near, t0);
            far = std::min(far, t1);
        }
        // A negative `near` means that the box is behind the origin or around it.
        if (near > far || near < 0.0f) return std::nullopt;
        return near;
    }
    if (solid.kind == Kind::Sphere) {
        // Solves |o + t d|^2 = 0.5^2. From (0,0,-2) along +Z: a = 1, b = -4, c = 3.75,
        // discriminant 1, and the smaller root (4 - 1) / 2 = 1.5 is the entry.
        const float a = glm::dot(d, d), b = 2.0f * glm::dot(o, d), c = glm::dot(o, o) - 0.25f;
        const float discriminant = b * b - 4.0f * a * c;
        if (a <= 0.0f || discriminant < 0.0f) return std::nullopt;
        const float t = (-b - std::sqrt(discriminant)) / (2.0f * a);
        if (t < 0.0f) return std::nullopt;
        return t;
    }
    if (solid.kind == Kind::Mesh) {
        std::optional<float> nearest;
        const std::vector<glm::vec3>& points = solid.mesh->vertices;
        const std::vector<std::int32_t>& indices = solid.mesh->triangles;
        // A triangle with an index outside the vertex list is skipped, and the rest of the mesh
        // still counts.
        auto valid = [&](std::int32_t index) { return index >= 0 && static_cast<std::size_t>(index) < points.size(); };
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
            if (valid(indices[i]) && valid(indices[i + 1]) && valid(indices[i + 2]))
                nearer(nearest, triangle(o, d, points[static_cast<std::size_t>(indices[i])],
                                         points[static_cast<std::size_t>(indices[i + 1])],
                                         points[static_cast<std::size_t>(indices[i + 2])]));
        return nearest;
    }
    // A model: each part's triangles in its own axes at rest.
    std::optional<float> nearest;
    std::vector<glm::mat4> pose;
    solid.model->pose(nullptr, 0.0f, pose);
    for (std::size_t node = 0; node < solid.model->nodes.size() && node < pose.size(); ++node) {
        // A second change of axes, from the model's to the node's; t still means the same, so hits
        // on different nodes compare directly.
        const glm::mat4 toPart = glm::inverse(pose[node]);
        const glm::vec3 po(toPart * glm::vec4(o, 1.0f)), pd(toPart * glm::vec4(d, 0.0f));
        for (const MeshModel::Primitive& part : solid.model->nodes[node].primitives)
            for (std::size_t i = 0; i + 2 < part.indices.size(); i += 3)
                nearer(nearest, triangle(po, pd, part.positions[part.indices[i]], part.positions[part.indices[i + 1]],
                                         part.positions[part.indices[i + 2]]));
    }
    return nearest;
}

void addShapes(const std::vector<VisualShape>& shapes, const glm::mat4& model, std::vector<DrawnSolid>& out) {
    for (const VisualShape& shape : shapes) {
        const glm::vec3 angles = glm::radians(shape.rotation);
        const glm::mat4 placed =
            glm::translate(model, shape.center) * glm::eulerAngleYXZ(angles.y, angles.x, angles.z);
        switch (shape.shape) {
        case VisualShape::Kind::Box:
            out.push_back({Kind::Box, glm::scale(placed, shape.size)});
            break;
        case VisualShape::Kind::Sphere:
            // The x size alone is used, as the diameter.
            out.push_back({Kind::Sphere, glm::scale(placed, glm::vec3(shape.size.x))});
            break;
        case VisualShape::Kind::Capsule:
        case VisualShape::Kind::Cylinder:
            out.push_back({Kind::Box, glm::scale(placed, glm::vec3(shape.size.x, shape.size.y, shape.size.x))});
            break;
        }
    }
}

} // namespace

std::vector<DrawnSolid> drawnSolids(const SceneObject& object, const Looks& looks, bool forOutline) {
    std::vector<DrawnSolid> solids;
    if ((!object.activeInHierarchy() && !forOutline) || (object.getComponent<Layout>() && canvasOf(object)))
        return solids;
    const Renderer* renderer = object.getComponent<Renderer>();
    // This comes before `forOutline` is looked at, so a disabled renderer hides the colliders from
    // outlines too.
    if (renderer && !renderer->enabled()) return solids;
    const glm::mat4& model = object.worldMatrix();
    if (!renderer || renderer->drawColliders || forOutline)
        for (const Component* component : object.components()) {
            const auto* collider = dynamic_cast<const Collider*>(component);
            if (!collider || !collider->enabled() || (collider->isTrigger && !forOutline)) continue;
            if (const auto* box = dynamic_cast<const BoxCollider*>(collider)) {
                solids.push_back({Kind::Box, glm::scale(glm::translate(model, box->center), box->size), nullptr, nullptr,
                                  collider->isTrigger});
            } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(collider)) {
                solids.push_back(
                    {Kind::Sphere, glm::scale(glm::translate(model, sphere->center), glm::vec3(2.0f * sphere->radius))});
            } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(collider)) {
                glm::vec3 size(2.0f * capsule->radius);
                // The height includes the round ends, so it is never less than the diameter:
                // radius 0.5 and height 0.8 give a length of 1. The clamp keeps the axis index
                // within the vector.
                size[std::clamp(capsule->direction, 0, 2)] = std::max(capsule->height, 2.0f * capsule->radius);
                solids.push_back({Kind::Box, glm::scale(glm::translate(model, capsule->center), size)});
            } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(collider)) {
                solids.push_back({Kind::Mesh, model, mesh});
            }
        }
    if (!renderer) return solids;
    if (!renderer->model.empty()) {
        if (const std::vector<VisualShape>* shapes = looks.model(renderer->model)) addShapes(*shapes, model, solids);
        if (const MeshModel* mesh = looks.meshModel(renderer->model))
            solids.push_back({Kind::Model, model, nullptr, mesh});
    }
    addShapes(renderer->shapes, model, solids);
    return solids;
}

glm::mat4 boxAround(const DrawnSolid& solid) {
    // A sphere of diameter 1 fills the unit box, so its placement already serves as the box's.
    if (solid.kind == Kind::Box || solid.kind == Kind::Sphere) return solid.placement;
    // The corners start inside out, so the first point taken sets both.
    glm::vec3 low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
    auto take = [&](glm::vec3 point) {
        low = glm::min(low, point);
        high = glm::max(high, point);
    };
    if (solid.kind == Kind::Mesh) {
        for (const glm::vec3& point : solid.mesh->vertices)
            take(point);
    } else {
        std::vector<glm::mat4> pose;
        solid.model->pose(nullptr, 0.0f, pose);
        for (std::size_t node = 0; node < solid.model->nodes.size() && node < pose.size(); ++node)
            for (const MeshModel::Primitive& part : solid.model->nodes[node].primitives)
                for (const glm::vec3& point : part.positions)
                    take(glm::vec3(pose[node] * glm::vec4(point, 1.0f)));
    }
    // Still inside out means no point was taken; the box collapses to nothing at the object's
    // origin.
    if (!(low.x <= high.x)) return glm::scale(solid.placement, glm::vec3(0.0f));
    // The minimum edge gives flat geometry some thickness: corners (-1,0,-1) and (1,0,1) make a
    // box of 2 by 0.01 by 2.
    return glm::scale(glm::translate(solid.placement, (low + high) * 0.5f), glm::max(high - low, glm::vec3(0.01f)));
}

std::optional<Pick> pickAlong(Runtime& world, const Looks& looks, glm::vec3 origin, glm::vec3 direction) {
    std::optional<Pick> nearest;
    world.forEachObject([&](SceneObject& object) {
        // `forOutline` stays false here, so triggers and inactive objects cannot be picked.
        // Multiplying by the direction's length turns t into a distance: t = 3 with a direction of
        // length 2 is 6.
        for (const DrawnSolid& solid : drawnSolids(object, looks))
            if (const std::optional<float> t = entry(solid, origin, direction);
                t && (!nearest || *t * glm::length(direction) < nearest->distance))
                nearest = Pick{&object, *t * glm::length(direction)};
    });
    return nearest;
}

} // namespace patrol
