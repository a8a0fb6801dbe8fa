/*
 * Turns colliders and object transforms into what Bullet needs: shapes, vectors and transforms.
 * The world scale of an object goes into readParams, which copies a collider's settings into a
 * comparable ShapeParams, and buildShape works from that copy. Only a mesh goes back to the
 * collider, for its vertices and triangles. Sizes are forced positive and finite on the way, so
 * odd input ends in a tiny shape instead of an invalid one.
 */
#include "engine/bullet/BulletScene.h"
#include "platform/components/BoxCollider.h"
#include "platform/components/CapsuleCollider.h"
#include "platform/components/MeshCollider.h"
#include "platform/components/SphereCollider.h"
#include "platform/object/SceneObject.h"
#include "platform/services/Log.h"

#include <algorithm>
#include <cmath>

namespace patrol::bullet {

namespace {
// Bullet cannot collide a shape without extent.
constexpr float smallest = 1e-4f;

// The sign is dropped and the result has a floor: -2 gives 2, while 0, NaN and infinity give
// 0.0001.
float extent(float value) {
    return std::isfinite(value) ? std::max(std::fabs(value), smallest) : smallest;
}

} // namespace

// Multiplies axis by axis and ignores rotations between parents. The floor is applied to the
// finished product, not to each factor: 2 under a parent of -0.5 gives 1.
glm::vec3 worldScale(const SceneObject& object) {
    glm::vec3 scale = object.localScale();
    for (const SceneObject* at = object.parent(); at; at = at->parent())
        scale *= at->localScale();
    return {extent(scale.x), extent(scale.y), extent(scale.z)};
}

Pose poseOf(const SceneObject& object) {
    return {object.position(), object.rotation()};
}

btVector3 toBullet(glm::vec3 v) {
    return {v.x, v.y, v.z};
}

glm::vec3 toGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// Bullet's quaternion takes w last, whereas glm's constructor takes it first.
btTransform toBullet(const Pose& pose) {
    const glm::quat q = glm::normalize(pose.rotation);
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), toBullet(pose.position));
}

// The binary search needs `ignored` to stay sorted. Only this record's list is consulted, not the
// other's.
bool ColliderRecord::ignores(const ColliderRecord& other) const {
    return std::binary_search(ignored.begin(), ignored.end(), other.serial);
}

// Fields a shape has no use for keep their defaults, so they cannot make two params differ. The
// casts rely on shape() matching the collider's real class.
ShapeParams readParams(const Collider& collider, glm::vec3 scale) {
    ShapeParams params;
    params.shape = collider.shape();
    params.trigger = collider.isTrigger;
    params.scale = scale;
    switch (params.shape) {
    case Collider::Shape::Box: {
        const auto& box = static_cast<const BoxCollider&>(collider);
        params.center = box.center;
        params.size = box.size;
        break;
    }
    case Collider::Shape::Sphere: {
        const auto& sphere = static_cast<const SphereCollider&>(collider);
        params.center = sphere.center;
        params.radius = sphere.radius;
        break;
    }
    case Collider::Shape::Capsule: {
        const auto& capsule = static_cast<const CapsuleCollider&>(collider);
        params.center = capsule.center;
        params.radius = capsule.radius;
        params.height = capsule.height;
        // buildShape indexes the scale with this, so anything outside 0 to 2 becomes 1, the y
        // axis.
        params.direction = capsule.direction >= 0 && capsule.direction <= 2 ? capsule.direction : 1;
        break;
    }
    case Collider::Shape::Mesh:
        break;
    }
    return params;
}

namespace {
std::unique_ptr<btCollisionShape> buildMesh(ColliderRecord& record, Log& log) {
    const auto& source = static_cast<const MeshCollider&>(*record.collider);
    auto mesh = std::make_unique<btTriangleMesh>();
    const auto vertexCount = static_cast<std::int64_t>(source.vertices.size());
    const auto valid = [vertexCount](std::int32_t index) { return index >= 0 && index < vertexCount; };
    // Indices left over after the last whole triangle count as skipped: 8 indices make two
    // triangles and leave 2.
    std::size_t skipped = source.triangles.size() % 3;
    for (std::size_t i = 0; i + 2 < source.triangles.size(); i += 3) {
        const std::int32_t a = source.triangles[i], b = source.triangles[i + 1], c = source.triangles[i + 2];
        if (!valid(a) || !valid(b) || !valid(c)) {
            skipped += 3;
            continue;
        }
        mesh->addTriangle(toBullet(source.vertices[static_cast<std::size_t>(a)]),
                          toBullet(source.vertices[static_cast<std::size_t>(b)]),
                          toBullet(source.vertices[static_cast<std::size_t>(c)]));
    }
    if (skipped > 0)
        log.error("MeshCollider on \"" + record.collider->object().path() + "\": " + std::to_string(skipped) +
                  " triangle indices name no vertex (or do not make a whole triangle); they were left out");
    // Returns before record.mesh is touched, so a mesh left from an earlier build stays there.
    if (mesh->getNumTriangles() == 0) return nullptr;
    // The shape refers to the triangle mesh without owning it. Scaling is set on the shape, so the
    // stored vertices stay unscaled.
    auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
    shape->setLocalScaling(toBullet(record.params.scale));
    // Moving the pointer leaves the mesh at the address the shape holds. Any mesh the record held
    // before is freed here.
    record.mesh = std::move(mesh);
    return shape;
}
} // namespace

// The collider's center is not built in; it has to reach Bullet through the pose. Null comes back
// only for a mesh without a usable triangle.
std::unique_ptr<btCollisionShape> buildShape(ColliderRecord& record, Log& log) {
    const ShapeParams& p = record.params;
    std::unique_ptr<btCollisionShape> shape;
    switch (p.shape) {
    case Collider::Shape::Box: {
        // btBoxShape takes half extents. The floor applies to the full scaled size, so a side of 0
        // gives a half of 0.00005.
        const glm::vec3 half{extent(p.size.x * p.scale.x) * 0.5f, extent(p.size.y * p.scale.y) * 0.5f,
                             extent(p.size.z * p.scale.z) * 0.5f};
        auto box = std::make_unique<btBoxShape>(toBullet(half));
        // The margin lies inside the box; a thin box needs a thinner one.
        box->setMargin(std::min(box->getMargin(), 0.5f * std::min({half.x, half.y, half.z})));
        shape = std::move(box);
        break;
    }
    case Collider::Shape::Sphere:
        // A sphere cannot be stretched, so the largest factor wins: radius 0.5 at scale (1, 2, 3)
        // gives 1.5.
        shape =
            std::make_unique<btSphereShape>(extent(p.radius) * std::max({p.scale.x, p.scale.y, p.scale.z}));
        break;
    case Collider::Shape::Capsule: {
        const int axis = p.direction;
        // The modulo picks the two axes across the capsule: for axis 2 they are 0 and 1.
        const float across = std::max(p.scale[(axis + 1) % 3], p.scale[(axis + 2) % 3]);
        const float radius = extent(p.radius) * across;
        // Full length, caps included: height 2 with radius 0.5 at scale 1 leaves 1 between the
        // centres. A height below the diameter leaves 0, which is a sphere.
        const float length = std::isfinite(p.height) ? std::fabs(p.height) * p.scale[axis] : 0.0f;
        // Bullet's capsule height is the distance between the caps' centres.
        const float between = std::max(0.0f, length - 2.0f * radius);
        if (axis == 0)
            shape = std::make_unique<btCapsuleShapeX>(radius, between);
        else if (axis == 2)
            shape = std::make_unique<btCapsuleShapeZ>(radius, between);
        else
            shape = std::make_unique<btCapsuleShape>(radius, between);
        break;
    }
    case Collider::Shape::Mesh:
        shape = buildMesh(record, log);
        break;
    }
    // Leads from a shape back to its record, so the record must stay at this address while the
    // pointer is in use.
    if (shape) shape->setUserPointer(&record);
    return shape;
}

} // namespace patrol::bullet
