#pragma once

// The Bullet side of BulletPhysics, shared by its source files only.

#include "engine/bullet/BulletPhysics.h"
#include "platform/components/Collider.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>
#include <compare>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

namespace patrol {

class Log;

namespace bullet {

// What a collision object's user pointer leads to, told by its user index.
enum ObjectKind : int { BodyObject = 1, ColliderObject = 2 };

// Broadphase groups. Only bodies pair: kinematic ones with dynamic bodies and trigger volumes.
enum Group : int { DynamicGroup = 1, StaticGroup = 2, KinematicGroup = 4, TriggerGroup = 16 };
inline constexpr int dynamicMask = DynamicGroup | StaticGroup | KinematicGroup | TriggerGroup;
inline constexpr int kinematicMask = DynamicGroup | TriggerGroup;
inline constexpr int staticMask = DynamicGroup;
inline constexpr int triggerMask = DynamicGroup | KinematicGroup;

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool operator==(const Pose&) const = default;
};

Pose poseOf(const SceneObject& object);
btTransform toBullet(const Pose& pose);
btVector3 toBullet(glm::vec3 v);
glm::vec3 toGlm(const btVector3& v);

// What a collider's shape is built from; a change rebuilds the shape. Mesh data is read once.
struct ShapeParams {
    Collider::Shape shape = Collider::Shape::Box;
    bool trigger = false;
    glm::vec3 center{0.0f};
    glm::vec3 size{0.0f};
    float radius = 0.0f;
    float height = 0.0f;
    std::int32_t direction = 1;
    glm::vec3 scale{1.0f}; // the object's scale in the world, every factor positive
    bool operator==(const ShapeParams&) const = default;
};

// The collider's params, its object's world scale given (worldScale: the product of the local scales
// up its parents, which a record keeps until the object's transform changes).
ShapeParams readParams(const Collider& collider, glm::vec3 scale);
glm::vec3 worldScale(const SceneObject& object);

// A transform version no object has yet: the placement is taken at the next step.
inline constexpr std::uint64_t unread = ~std::uint64_t{0};

struct BodyRecord;

struct ColliderRecord {
    std::uint64_t serial = 0; // enabling order; pairs and entries are ordered by it
    Collider* collider = nullptr;
    ShapeParams params;
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionShape> shape; // null: the collider takes no part (a mesh without triangles)
    BodyRecord* owner = nullptr;             // the body of this object or the nearest parent with one
    bool inCompound = false;                 // a child of the owner's compound shape
    std::unique_ptr<btCollisionObject> standalone; // static colliders, trigger volumes
    Pose pose; // of the shape: in the world when standalone, in the owner's frame in the compound
    std::uint64_t poseVersion = unread; // the object's transform version `pose` was taken at
    glm::vec3 scale{1.0f};               // the object's world scale,
    std::uint64_t scaleVersion = unread; // as it was at this transform version
    bool reportedMeshOnBody = false;
    std::vector<std::uint64_t> ignored; // serials, sorted

    bool ignores(const ColliderRecord& other) const;
};

// Builds the shape for the record's params; a mesh keeps its triangles in `record.mesh`.
std::unique_ptr<btCollisionShape> buildShape(ColliderRecord& record, Log& log);

struct BodyRecord {
    std::uint64_t serial = 0;
    Rigidbody* rigidbody = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRecord*> parts; // the compound's children, by child index
    bool dirty = true;                  // the compound must be rebuilt from the parts
    // The settings as applied to Bullet.
    bool kinematic = false;
    float mass = 1.0f;
    bool useGravity = true;
    Pose placed; // the object's placement as last taken or written back
    std::uint64_t placedVersion = unread;
    // The velocities as last written back (metres and degrees per second); code that sets others
    // wakes a resting body.
    glm::vec3 writtenVelocity{0.0f};
    glm::vec3 writtenSpin{0.0f};
    bool restWritten = false; // resting, and written back since it came to rest
};

struct PairKey {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    auto operator<=>(const PairKey&) const = default;
};

} // namespace bullet

class BulletPhysics::Scene {
public:
    explicit Scene(Log& log);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    void colliderEnabled(Collider& collider);
    void colliderDisabled(Collider& collider);
    void bodyEnabled(Rigidbody& body);
    void bodyDisabled(Rigidbody& body);
    void ignore(Collider& a, Collider& b, bool ignore);
    std::vector<Entry> step(float seconds);

    // Queries (BulletQueries.cpp).
    std::optional<RaycastHit> raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                      std::int32_t layerMask, const Rigidbody* ignoredBody,
                                      const ColliderFilter* passOver);
    void raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance, std::int32_t layerMask,
                    std::vector<RaycastHit>& hits);
    std::optional<RaycastHit> sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                         float maxDistance, std::int32_t layerMask,
                                         const Rigidbody* ignoredBody, const ColliderFilter* passOver);
    bool segmentBlocked(glm::vec3 from, glm::vec3 to, std::int32_t layerMask);

    // The collider a contact or hit on `object` names; `childIndex` picks a part of a body.
    bullet::ColliderRecord* colliderAt(const btCollisionObject* object, int childIndex) const;

private:
    static btDefaultCollisionConstructionInfo poolSizes();
    void flush();
    void assign(bullet::ColliderRecord& record);
    void rebuild(bullet::BodyRecord& body);
    void configure(bullet::BodyRecord& body);
    void addBody(bullet::BodyRecord& body);
    void addStandalone(bullet::ColliderRecord& record);
    void removeStandalone(bullet::ColliderRecord& record);
    void retireShape(bullet::ColliderRecord& record);
    void reinsert(btCollisionObject* object);
    void refreshShapes();
    void takePlacements(float seconds);
    void writeBack();
    std::vector<Entry> collectEntries();
    bullet::BodyRecord* nearestBody(const SceneObject& object) const;
    bullet::ColliderRecord* find(const Collider& collider) const;
    bullet::ColliderRecord* findSerial(std::uint64_t serial) const;
    bullet::Pose standalonePose(const bullet::ColliderRecord& record) const;
    bullet::Pose partPose(const bullet::ColliderRecord& record, const bullet::BodyRecord& body) const;

    Log& m_log;
    btDefaultCollisionConfiguration m_configuration{poolSizes()};
    btCollisionDispatcher m_dispatcher{&m_configuration};
    btDbvtBroadphase m_broadphase;
    btSequentialImpulseConstraintSolver m_solver;
    btDiscreteDynamicsWorld m_world{&m_dispatcher, &m_broadphase, &m_solver, &m_configuration};

    // Something that resting bodies may lie on or in changed: a collider or body came or went, was
    // reshaped, moved by code or stopped ignoring another. Every body is woken before the next step.
    bool m_restDisturbed = false;
    std::uint64_t m_nextSerial = 1;
    std::vector<std::unique_ptr<bullet::ColliderRecord>> m_colliders; // by serial
    std::vector<std::unique_ptr<bullet::BodyRecord>> m_bodies;        // by serial
    std::unordered_map<const Collider*, bullet::ColliderRecord*> m_colliderIndex;
    std::unordered_map<const SceneObject*, bullet::BodyRecord*> m_bodyByObject;
    bool m_assignmentDirty = false;
    // Shapes of colliders that left a compound, kept until the compound is rebuilt without them.
    std::vector<std::unique_ptr<btCollisionShape>> m_retiredShapes;
    std::vector<std::unique_ptr<btTriangleMesh>> m_retiredMeshes;
    std::vector<bullet::PairKey> m_touching; // sorted
    // Kept from step to step so that a frame with contacts allocates nothing.
    struct Touch {
        bullet::PairKey key;
        bullet::ColliderRecord* low;
        bullet::ColliderRecord* high;
        float nearest;
    };
    std::vector<Touch> m_touches;
    std::vector<bullet::PairKey> m_stillTouching;
};

} // namespace patrol
