#include "engine/bullet/BulletScene.h"
#include "platform/object/SceneObject.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace patrol {

using namespace bullet;

namespace {
// Far enough for any level, near enough for Bullet's single precision.
constexpr float longestQuery = 100000.0f;

// The range test has to come before the shift, because shifting by a negative amount or by 32 and
// more is undefined. The mask is shifted as unsigned so that bit 31 works like the others. A mask
// of 5 (binary 101) takes layers 0 and 2 but not 1.
bool inMask(const Collider& collider, std::int32_t layerMask) {
    const int layer = collider.object().layer();
    return layer >= 0 && layer < 32 && ((static_cast<std::uint32_t>(layerMask) >> layer) & 1u) != 0;
}

// The unit direction and the length of a query, or nothing when it cannot find anything.
struct Reach {
    glm::vec3 direction;
    float distance;
};
bool finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The comparisons are written negated so that NaN fails them too: a NaN length is not greater than
// zero and is refused. An infinite maxDistance is accepted and cut to longestQuery. Direction (0,
// 3, 4) with maxDistance 10 gives the unit direction (0, 0.6, 0.8) and distance 10.
std::optional<Reach> reach(glm::vec3 origin, glm::vec3 direction, float maxDistance) {
    const float length = glm::length(direction);
    if (!finite(origin) || !(length > 0.0f) || !std::isfinite(length) || !(maxDistance > 0.0f))
        return std::nullopt;
    return Reach{direction / length, std::min(maxDistance, longestQuery)};
}

// Passes over trigger volumes (ghost objects), colliders outside the mask or that the caller's
// filter passes over, bodies with no part inside it and the ignored body, before Bullet tests their
// shapes: a walker's sweeps start inside its own capsule, and testing that one would cost a
// penetration solve each time. Which part of a body was hit is told only when Bullet reports it, so
// the part's layer and the filter are checked again there.
template <class Callback> class SolidOnly : public Callback {
public:
    template <class... Args>
    SolidOnly(const BulletPhysics::Scene& scene, std::int32_t layerMask, const Rigidbody* ignoredBody,
              const ColliderFilter* passOver, Args&&... args)
        : Callback(std::forward<Args>(args)...), m_scene(scene), m_layerMask(layerMask),
          m_ignoredBody(ignoredBody), m_passOver(passOver) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object->getInternalType() == btCollisionObject::CO_GHOST_OBJECT) return false;
        if (object->getUserIndex() == ColliderObject) {
            const auto* record = static_cast<const ColliderRecord*>(object->getUserPointer());
            return !ignored(record->owner) && taken(*record->collider);
        }
        if (object->getUserIndex() == BodyObject) {
            const auto* body = static_cast<const BodyRecord*>(object->getUserPointer());
            return !ignored(body) &&
                   std::any_of(body->parts.begin(), body->parts.end(), [this](const ColliderRecord* part) {
                       return part && inMask(*part->collider, m_layerMask);
                   });
        }
        return true;
    }

protected:
    // The collider hit, when the query takes it.
    const ColliderRecord* accepted(const btCollisionObject* object,
                                   const btCollisionWorld::LocalShapeInfo* shapeInfo) const {
        const ColliderRecord* record =
            m_scene.colliderAt(object, shapeInfo ? shapeInfo->m_triangleIndex : -1);
        return record && !record->params.trigger && taken(*record->collider) ? record : nullptr;
    }

private:
    bool ignored(const BodyRecord* body) const {
        return m_ignoredBody && body && body->rigidbody == m_ignoredBody;
    }
    bool taken(const Collider& collider) const {
        return inMask(collider, m_layerMask) && !(m_passOver && m_passOver->passesOver(collider));
    }

    const BulletPhysics::Scene& m_scene;
    std::int32_t m_layerMask;
    const Rigidbody* m_ignoredBody;
    const ColliderFilter* m_passOver;
};

// Bullet's default ray test against rounded shapes is off by millimetres near their rims; the GJK cast
// is not.
constexpr unsigned preciseRays = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

// A hit's normal, of unit length. Where Bullet gives none (a triangle with its corners in a line, or
// so far out that its arithmetic runs out of range) the hit faces back along the query instead.
glm::vec3 worldNormal(const btCollisionObject* object, const btVector3& normal, bool inWorldSpace,
                      glm::vec3 queryDirection) {
    const glm::vec3 world = toGlm(inWorldSpace ? normal : object->getWorldTransform().getBasis() * normal);
    const float length = glm::length(world);
    return length > 0.0f && std::isfinite(length) ? world / length : -queryDirection;
}

// The nearest collider on the ray. Bullet reports only hits nearer than the nearest so far, and skips
// a mesh's triangles beyond it.
class NearestHit : public SolidOnly<btCollisionWorld::RayResultCallback> {
public:
    NearestHit(const BulletPhysics::Scene& scene, std::int32_t layerMask, const Rigidbody* ignoredBody,
               const ColliderFilter* passOver, glm::vec3 origin, glm::vec3 direction, float distance)
        : SolidOnly(scene, layerMask, ignoredBody, passOver), m_origin(origin), m_direction(direction),
          m_distance(distance) {
        m_flags = preciseRays;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const ColliderRecord* record = accepted(result.m_collisionObject, result.m_localShapeInfo);
        if (!record || !(result.m_hitFraction < m_closestHitFraction)) return m_closestHitFraction;
        m_collisionObject = result.m_collisionObject;
        m_closestHitFraction = result.m_hitFraction;
        const float distance = result.m_hitFraction * m_distance;
        m_hit = RaycastHit{
            record->collider, m_origin + m_direction * distance,
            worldNormal(result.m_collisionObject, result.m_hitNormalLocal, normalInWorldSpace, m_direction),
            distance};
        return m_closestHitFraction;
    }

    std::optional<RaycastHit> m_hit;

private:
    glm::vec3 m_origin;
    glm::vec3 m_direction;
    float m_distance;
};

// Every collider on the ray, each with its nearest hit (a mesh reports one per triangle crossed), into
// the caller's `hits`.
class AllHits : public SolidOnly<btCollisionWorld::RayResultCallback> {
public:
    AllHits(const BulletPhysics::Scene& scene, std::int32_t layerMask, glm::vec3 origin, glm::vec3 direction,
            float distance, std::vector<RaycastHit>& hits)
        : SolidOnly(scene, layerMask, nullptr, nullptr), m_hits(hits), m_origin(origin),
          m_direction(direction), m_distance(distance) {
        m_flags = preciseRays;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const ColliderRecord* record = accepted(result.m_collisionObject, result.m_localShapeInfo);
        if (!record) return m_closestHitFraction;
        m_collisionObject = result.m_collisionObject;
        const float distance = result.m_hitFraction * m_distance;
        auto same = std::find_if(m_hits.begin(), m_hits.end(), [record](const RaycastHit& hit) {
            return hit.collider == record->collider;
        });
        if (same != m_hits.end() && same->distance <= distance) return m_closestHitFraction;
        RaycastHit hit{
            record->collider, m_origin + m_direction * distance,
            worldNormal(result.m_collisionObject, result.m_hitNormalLocal, normalInWorldSpace, m_direction),
            distance};
        if (same != m_hits.end())
            *same = hit;
        else
            m_hits.push_back(hit);
        return m_closestHitFraction; // keep going: every hit counts
    }

private:
    std::vector<RaycastHit>& m_hits;
    glm::vec3 m_origin;
    glm::vec3 m_direction;
    float m_distance;
};

// Stops at the first collider found.
class AnyHit : public SolidOnly<btCollisionWorld::RayResultCallback> {
public:
    AnyHit(const BulletPhysics::Scene& scene, std::int32_t layerMask)
        : SolidOnly(scene, layerMask, nullptr, nullptr) {
        m_flags = preciseRays;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool) override {
        if (!accepted(result.m_collisionObject, result.m_localShapeInfo)) return m_closestHitFraction;
        // hasHit() looks at this pointer, so setting it is what makes segmentBlocked() return
        // true.
        m_collisionObject = result.m_collisionObject;
        // With the fraction at zero nothing can be nearer, and Bullet ends its walk through the
        // remaining objects.
        m_closestHitFraction = 0.0f;
        return 0.0f;
    }
};

// The nearest collider the swept sphere touches, not counting those it overlaps where it starts.
class FirstSweepHit : public SolidOnly<btCollisionWorld::ConvexResultCallback> {
public:
    FirstSweepHit(const BulletPhysics::Scene& scene, std::int32_t layerMask, const Rigidbody* ignoredBody,
                  const ColliderFilter* passOver, glm::vec3 direction, float distance)
        : SolidOnly(scene, layerMask, ignoredBody, passOver), m_direction(direction), m_distance(distance) {}

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const ColliderRecord* record = accepted(result.m_hitCollisionObject, result.m_localShapeInfo);
        if (!record || !(result.m_hitFraction > 0.0f)) return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_hit = RaycastHit{record->collider, toGlm(result.m_hitPointLocal),
                           worldNormal(result.m_hitCollisionObject, result.m_hitNormalLocal,
                                       normalInWorldSpace, m_direction),
                           result.m_hitFraction * m_distance};
        return m_closestHitFraction;
    }

    std::optional<RaycastHit> m_hit;

private:
    glm::vec3 m_direction;
    float m_distance;
};
} // namespace

std::optional<RaycastHit> BulletPhysics::Scene::raycast(glm::vec3 origin, glm::vec3 direction,
                                                        float maxDistance, std::int32_t layerMask,
                                                        const Rigidbody* ignoredBody,
                                                        const ColliderFilter* passOver) {
    flush();
    const std::optional<Reach> ray = reach(origin, direction, maxDistance);
    if (!ray) return std::nullopt;
    NearestHit hit(*this, layerMask, ignoredBody, passOver, origin, ray->direction, ray->distance);
    m_world.rayTest(toBullet(origin), toBullet(origin + ray->direction * ray->distance), hit);
    return hit.m_hit;
}

void BulletPhysics::Scene::raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                      std::int32_t layerMask, std::vector<RaycastHit>& hits) {
    hits.clear();
    flush();
    const std::optional<Reach> ray = reach(origin, direction, maxDistance);
    if (!ray) return;
    AllHits all(*this, layerMask, origin, ray->direction, ray->distance, hits);
    m_world.rayTest(toBullet(origin), toBullet(origin + ray->direction * ray->distance), all);
}

std::optional<RaycastHit> BulletPhysics::Scene::sphereCast(glm::vec3 origin, float radius,
                                                           glm::vec3 direction, float maxDistance,
                                                           std::int32_t layerMask,
                                                           const Rigidbody* ignoredBody,
                                                           const ColliderFilter* passOver) {
    flush();
    const std::optional<Reach> sweep = reach(origin, direction, maxDistance);
    if (!sweep || !(radius > 0.0f) || !std::isfinite(radius)) return std::nullopt;
    const btSphereShape sphere(radius);
    FirstSweepHit hit(*this, layerMask, ignoredBody, passOver, sweep->direction, sweep->distance);
    const btTransform from(btQuaternion::getIdentity(), toBullet(origin));
    const btTransform to(btQuaternion::getIdentity(), toBullet(origin + sweep->direction * sweep->distance));
    m_world.convexSweepTest(&sphere, from, to, hit);
    return hit.m_hit;
}

// Uses both end points as given, without the longestQuery limit. A segment with a non-finite end
// or without length counts as not blocked.
bool BulletPhysics::Scene::segmentBlocked(glm::vec3 from, glm::vec3 to, std::int32_t layerMask) {
    flush();
    if (!finite(from) || !finite(to) || !(glm::length(to - from) > 0.0f)) return false;
    AnyHit hit(*this, layerMask);
    m_world.rayTest(toBullet(from), toBullet(to), hit);
    return hit.hasHit();
}

} // namespace patrol
