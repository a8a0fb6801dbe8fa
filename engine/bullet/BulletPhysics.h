#pragma once

#include "engine/PhysicsBackend.h"

#include <memory>
#include <vector>

namespace patrol {

class Log;
class SceneObject;

// The physics world on Bullet. Every collider and body enabled in an active object has a place in
// it; the world steps it once a frame.
//
// Each solid collider of a body's object and of its children (down to the next object with a body)
// is a child of that body's compound shape. Solid colliders without a body are static objects,
// trigger volumes are ghost objects of their own (also those under a body), and meshes are static
// only. Static, trigger and kinematic placements follow their objects before every step.
//
// Contacts and trigger entries are tracked per pair of colliders: a pair enters when the two
// overlap or touch, and counts as entered until they separate (or either is disabled). Only
// bodies make pairs: a dynamic body with anything, a kinematic one with dynamic bodies and trigger
// volumes; static colliders and triggers never pair with each other, nor does a trigger with a
// collider of the body it rides on.
class BulletPhysics final : public PhysicsBackend {
public:
    explicit BulletPhysics(Log& log);
    ~BulletPhysics() override;
    BulletPhysics(const BulletPhysics&) = delete;
    BulletPhysics& operator=(const BulletPhysics&) = delete;

    // Takes the objects' placements and the bodies' settings, runs one step of exactly `seconds`
    // (none when it is not positive), writes the dynamic bodies back, and returns the pairs that
    // entered in it. For each pair, in the order the colliders were enabled, each side's collider
    // object and then its body's object (when that is another) is told of the other side's collider
    // object; an entry repeated within the step is given once.
    std::vector<Entry> step(float seconds) override;

    // Physics
    std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                      std::int32_t layerMask = allLayers,
                                      const Rigidbody* ignoredBody = nullptr,
                                      const ColliderFilter* passOver = nullptr) override;
    using Physics::raycastAll;
    void raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance, std::int32_t layerMask,
                    std::vector<RaycastHit>& hits) override;
    std::optional<RaycastHit> sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                         float maxDistance, std::int32_t layerMask = allLayers,
                                         const Rigidbody* ignoredBody = nullptr,
                                         const ColliderFilter* passOver = nullptr) override;
    bool segmentBlocked(glm::vec3 from, glm::vec3 to, std::int32_t layerMask = allLayers) override;
    void ignoreCollision(Collider& a, Collider& b, bool ignore = true) override;

protected:
    void colliderEnabled(Collider& collider) override;
    void colliderDisabled(Collider& collider) override;
    void bodyEnabled(Rigidbody& body) override;
    void bodyDisabled(Rigidbody& body) override;

public:
    class Scene; // Bullet's side, known to this folder's sources only

private:
    std::unique_ptr<Scene> m_scene;
};

} // namespace patrol
