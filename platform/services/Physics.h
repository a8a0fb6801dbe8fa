#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

namespace patrol {

class Collider;
class Rigidbody;
class SceneObject;

// Every layer: the mask queries use when the caller names none.
inline constexpr std::int32_t allLayers = -1;

// Where a query met a collider. `distance` runs from the query's origin along its direction (for
// a sphere cast, how far the sphere travelled); `point` is on the collider's surface and `normal`
// faces back towards the query.
struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

// Colliders a query passes over as if they were not there: the camera's obstacle cast passes over
// props it may stand in front of and meets the wall behind them.
class ColliderFilter {
public:
    virtual bool passesOver(const Collider& collider) const = 0;

protected:
    ~ColliderFilter() = default;
};

// Passes over the colliders of one object and of every object below it: a shot or a look from the
// eyes of a figure inside its own capsule.
class OwnColliders final : public ColliderFilter {
public:
    explicit OwnColliders(const SceneObject& owner) : m_owner(owner) {}
    bool passesOver(const Collider& collider) const override;

private:
    const SceneObject& m_owner;
};

// The physics world as the game queries it. Distances are in metres.
//
// Queries see solid colliders only: trigger volumes are never hit, so that the NPCs' sight rays and
// the orbit camera's obstacle cast pass through them. A collider is considered when bit
// `object().layer()` of the mask is set. A query starting inside a collider does not hit that
// collider. Queries see the colliders where the last physics step left them, or where they were
// when they became enabled: objects moved by code since then are seen at their new place from the
// next frame's step on. A zero direction, a negative or NaN distance finds nothing.
class Physics {
public:
    virtual ~Physics() = default;

    // The nearest collider the ray meets within `maxDistance`, or nothing. The colliders of
    // `ignoredBody` (those of its object and its children, down to the next object with a body of its
    // own) are passed over: a wheel or foot ray cast from inside its own body finds the ground; so are
    // those `passOver` passes over (an NPC's shot from inside its own capsule). It allocates nothing,
    // so it suits rays cast every frame.
    virtual std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                              std::int32_t layerMask = allLayers,
                                              const Rigidbody* ignoredBody = nullptr,
                                              const ColliderFilter* passOver = nullptr) = 0;
    // One hit (its nearest) for every collider the ray meets within `maxDistance`, in `hits`, which is
    // cleared first and grows only when it must: a ray cast every few frames allocates nothing once
    // its buffer has room. The order is not by distance, nor otherwise defined: sort the hits when the
    // nearest matters, or ask `raycast` when only the nearest does.
    virtual void raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance, std::int32_t layerMask,
                            std::vector<RaycastHit>& hits) = 0;
    // The same, in a new vector.
    std::vector<RaycastHit> raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                       std::int32_t layerMask = allLayers) {
        std::vector<RaycastHit> hits;
        raycastAll(origin, direction, maxDistance, layerMask, hits);
        return hits;
    }
    // The first collider a sphere of `radius` (metres, above 0) swept from `origin` along `direction`
    // touches within `maxDistance`, or nothing; the colliders of `ignoredBody` are passed over as
    // `raycast` does, and so are those `passOver` passes over: the sweep goes on to the nearest other.
    virtual std::optional<RaycastHit> sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                 float maxDistance, std::int32_t layerMask = allLayers,
                                                 const Rigidbody* ignoredBody = nullptr,
                                                 const ColliderFilter* passOver = nullptr) = 0;
    // Whether any collider lies on the segment between the two points.
    virtual bool segmentBlocked(glm::vec3 from, glm::vec3 to, std::int32_t layerMask = allLayers) = 0;
    // Stops (or, with false, restores) contacts and trigger entries between two colliders; queries are
    // not affected. Both must be enabled in an active object, and the setting ends when either is
    // disabled.
    virtual void ignoreCollision(Collider& a, Collider& b, bool ignore = true) = 0;

protected:
    // Colliders and bodies announce themselves while they are enabled in an active object.
    friend class Collider;
    friend class Rigidbody;
    virtual void colliderEnabled(Collider& collider) = 0;
    virtual void colliderDisabled(Collider& collider) = 0;
    virtual void bodyEnabled(Rigidbody& body) = 0;
    virtual void bodyDisabled(Rigidbody& body) = 0;
};

} // namespace patrol
