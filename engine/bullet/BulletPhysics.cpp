#include "engine/bullet/BulletPhysics.h"

#include "engine/bullet/BulletScene.h"
#include "platform/components/Rigidbody.h"
#include "platform/object/SceneObject.h"
#include "platform/services/Log.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <LinearMath/btQuickprof.h>
#include <algorithm>
#include <cmath>
#include <glm/trigonometric.hpp>

namespace patrol {

using namespace bullet;

namespace {
const btVector3 gravity(0.0f, -9.81f, 0.0f);

// A dynamic body slower than these for Bullet's two seconds comes to rest; anything faster is still
// on its way somewhere (a car rolling out, a ball coming to a stop).
constexpr float restingSpeed = 0.01f; // m/s
constexpr float restingSpin = 0.01f;  // rad/s

// Bullet asks before colliding two parts of compound shapes; every part's user pointer is its
// collider's record, so ignored pairs of colliders never make contact points.
bool partsMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
    // A shape without a record may touch anything. Asking one side is enough, since ignore()
    // writes each pair into both records.
    const auto* first = static_cast<const ColliderRecord*>(a->getUserPointer());
    const auto* second = static_cast<const ColliderRecord*>(b->getUserPointer());
    return !(first && second && first->ignores(*second));
}

// The share of the velocity that survives one step of linear drag.
float dragFactor(float drag, float seconds) {
    // A drag of 2 over 0.1 s keeps 0.8 of the velocity. A drag of 20 would give -1, so the result
    // is clamped to 0 and the body stops instead of reversing.
    return drag > 0.0f ? std::max(0.0f, 1.0f - drag * seconds) : 1.0f;
}

// Bullet's own profiler reads the clock on entering and leaving every part of every step, and keeps
// a tree of timings the game never looks at: its zones are left empty, once for the process.
void noProfileZoneEntered(const char*) {}
void noProfileZoneLeft() {}
void withoutBulletsProfiler() {
    static const bool quiet = [] {
        btSetCustomEnterProfileZoneFunc(noProfileZoneEntered);
        btSetCustomLeaveProfileZoneFunc(noProfileZoneLeft);
        return true;
    }();
    (void)quiet;
}

// Needs the vector sorted by serial, which holds because serials only grow, new records are
// appended and erasing keeps the order. The record must be in the vector, otherwise the result
// points at a different one or at the end.
template <class Record> auto bySerial(std::vector<std::unique_ptr<Record>>& records, const Record& record) {
    return std::lower_bound(
        records.begin(), records.end(), record.serial,
        [](const std::unique_ptr<Record>& r, std::uint64_t serial) { return r->serial < serial; });
}
} // namespace

// Bullet keeps its contact manifolds and pair algorithms in pools it fills when the world is made;
// its defaults (4,096 of each, some 4 MB) cost more to fill than a whole level frame. Our scenes pair
// a handful of bodies at a time; past these counts Bullet takes from the heap.
btDefaultCollisionConstructionInfo BulletPhysics::Scene::poolSizes() {
    btDefaultCollisionConstructionInfo sizes;
    sizes.m_defaultMaxPersistentManifoldPoolSize = 64;
    sizes.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return sizes;
}

BulletPhysics::Scene::Scene(Log& log) : m_log(log) {
    withoutBulletsProfiler();
    gCompoundChildShapePairCallback = partsMayTouch;
    gCompoundCompoundChildShapePairCallback = partsMayTouch;
    // A box on a mesh collider (a parked car on the town's ground) meets one triangle at a time, one
    // contact point each step; with a single point the box rocks on the ground and never comes to
    // rest. Turned a little about the first point, each step finds the others: the box lies flat,
    // is put to sleep like one on a box, and leaves the step alone while nothing comes near it.
    m_configuration.setConvexConvexMultipointIterations(3, 3);
    m_world.setGravity(gravity);
    // Bounding boxes are refreshed for moving objects only; static ones are refreshed where they move.
    m_world.setForceUpdateAllAabbs(false);
}

// Bullet's world holds plain pointers to its objects, so they are taken out here before the
// records that own them are freed.
BulletPhysics::Scene::~Scene() {
    for (const auto& record : m_colliders)
        if (record->standalone) m_world.removeCollisionObject(record->standalone.get());
    for (const auto& body : m_bodies)
        if (body->body->isInWorld()) m_world.removeRigidBody(body->body.get());
}

ColliderRecord* BulletPhysics::Scene::find(const Collider& collider) const {
    auto found = m_colliderIndex.find(&collider);
    return found == m_colliderIndex.end() ? nullptr : found->second;
}

// Gives null when the collider with this serial is gone, so a serial can be kept where a pointer
// to the record would dangle.
ColliderRecord* BulletPhysics::Scene::findSerial(std::uint64_t serial) const {
    auto found = std::lower_bound(m_colliders.begin(), m_colliders.end(), serial,
                                  [](const auto& record, std::uint64_t s) { return record->serial < s; });
    return found != m_colliders.end() && (*found)->serial == serial ? found->get() : nullptr;
}

BodyRecord* BulletPhysics::Scene::nearestBody(const SceneObject& object) const {
    const SceneObject* carrier =
        object.enclosingWhere([this](const SceneObject& at) { return m_bodyByObject.contains(&at); });
    return carrier ? m_bodyByObject.find(carrier)->second : nullptr;
}

// Turns a contact's object and child index back into a collider. The index can be used on `parts`
// directly because rebuild() adds the compound's children in that same order.
ColliderRecord* BulletPhysics::Scene::colliderAt(const btCollisionObject* object, int childIndex) const {
    if (object->getUserIndex() == ColliderObject)
        return static_cast<ColliderRecord*>(object->getUserPointer());
    const auto* body = static_cast<const BodyRecord*>(object->getUserPointer());
    if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < body->parts.size())
        return body->parts[static_cast<std::size_t>(childIndex)];
    // Without a usable index a body with a single part is still unambiguous. With several parts
    // the answer is null, and collectEntries() skips that contact.
    return body->parts.size() == 1 ? body->parts.front() : nullptr;
}

Pose BulletPhysics::Scene::standalonePose(const ColliderRecord& record) const {
    const SceneObject& object = record.collider->object();
    return {object.transformPoint(record.params.center), object.rotation()};
}

// Composed from the local transforms between the part's object and the body's, so that the body's
// own motion leaves it exactly as it is: a part only moves in the compound when something moves it.
Pose BulletPhysics::Scene::partPose(const ColliderRecord& record, const BodyRecord& body) const {
    const SceneObject& object = record.collider->object();
    const SceneObject& bodyObject = body.rigidbody->object();
    Pose pose{record.params.center, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
    const SceneObject* at = &object;
    // Each pass lifts the pose out of one object's space: scale, then rotate, then move. A center
    // of (0, 1, 0) on a child with scale 2, no rotation and local position (3, 0, 0) becomes (3,
    // 2, 0). The loop does not run when the collider sits on the body's own object.
    for (; at && at != &bodyObject; at = at->parent()) {
        pose.position = at->localPosition() + at->localRotation() * (at->localScale() * pose.position);
        pose.rotation = at->localRotation() * pose.rotation;
    }
    if (!at) { // re-parented away from its body since it was assigned: placed by the world transforms
        const glm::quat inverse = glm::inverse(bodyObject.rotation());
        return {inverse * (object.transformPoint(record.params.center) - bodyObject.position()),
                inverse * object.rotation()};
    }
    // A Bullet transform carries no scale, so the scale of the body's object and its parents goes
    // into the offset here. With a body scaled by 2, an offset of (3, 2, 0) becomes (6, 4, 0).
    for (const SceneObject* scaled = &bodyObject; scaled; scaled = scaled->parent())
        pose.position *= scaled->localScale();
    return pose;
}

// --- Colliders and bodies coming and going -------------------------------------------------------

void BulletPhysics::Scene::colliderEnabled(Collider& collider) {
    if (find(collider)) return;
    auto record = std::make_unique<ColliderRecord>();
    record->serial = m_nextSerial++;
    record->collider = &collider;
    record->scale = worldScale(collider.object());
    record->scaleVersion = collider.object().transformVersion();
    record->params = readParams(collider, record->scale);
    record->shape = buildShape(*record, m_log);
    m_colliderIndex.emplace(&collider, record.get());
    m_colliders.push_back(std::move(record));
    m_assignmentDirty = true;
    m_restDisturbed = true;
}

void BulletPhysics::Scene::colliderDisabled(Collider& collider) {
    ColliderRecord* record = find(collider);
    if (!record) return;
    // The standalone object points at the shape, so it leaves the world before the shape is
    // retired. If the collider was part of a body, retireShape() marks that body dirty, and
    // flush() must rebuild it before its part list is read again.
    removeStandalone(*record);
    retireShape(*record);
    // The peers' lists hold this serial, which no later collider gets, so it is taken out of them
    // instead of piling up.
    for (std::uint64_t serial : record->ignored)
        if (ColliderRecord* peer = findSerial(serial)) std::erase(peer->ignored, record->serial);
    m_colliderIndex.erase(&collider);
    m_colliders.erase(bySerial(m_colliders, *record));
    m_restDisturbed = true;
}

void BulletPhysics::Scene::bodyEnabled(Rigidbody& rigidbody) {
    SceneObject& object = rigidbody.object();
    if (m_bodyByObject.contains(&object)) {
        m_log.error("\"" + object.path() + "\" has two rigid bodies; only the first takes part in physics");
        return;
    }
    auto record = std::make_unique<BodyRecord>();
    record->serial = m_nextSerial++;
    record->rigidbody = &rigidbody;
    record->compound = std::make_unique<btCompoundShape>();
    record->placed = poseOf(object);
    // The mass of 1 and the empty compound are starting values; rebuild() puts in the real shape
    // and configure() the real mass.
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, record->compound.get());
    info.m_startWorldTransform = toBullet(record->placed);
    record->body = std::make_unique<btRigidBody>(info);
    record->body->setUserPointer(record.get());
    record->body->setUserIndex(BodyObject);
    // Without this flag, adding the body to the world would overwrite the gravity that configure()
    // sets for each body.
    record->body->setFlags(record->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    record->body->setDamping(0.0f, 0.0f); // drag is applied per step, see takePlacements
    record->body->setSleepingThresholds(restingSpeed, restingSpin);
    m_bodyByObject.emplace(&object, record.get());
    m_bodies.push_back(std::move(record));
    // A new body can claim colliders that stood alone or belonged to a body further up, so all of
    // them are assigned again.
    m_assignmentDirty = true;
}

void BulletPhysics::Scene::bodyDisabled(Rigidbody& rigidbody) {
    // Searched by component and not by object: a second rigid body on the same object has no
    // record, and disabling it must not remove the first one's.
    auto found = std::find_if(m_bodies.begin(), m_bodies.end(),
                              [&](const auto& body) { return body->rigidbody == &rigidbody; });
    if (found == m_bodies.end()) return;
    BodyRecord& body = **found;
    if (body.body->isInWorld()) m_world.removeRigidBody(body.body.get());
    // The owner pointers are cleared before the record is freed. Otherwise the next assign() would
    // follow one of them to mark the old owner dirty.
    for (const auto& record : m_colliders)
        if (record->owner == &body) {
            record->owner = nullptr;
            record->inCompound = false;
        }
    m_bodyByObject.erase(&rigidbody.object());
    m_bodies.erase(found);
    m_assignmentDirty = true;
    m_restDisturbed = true;
}

// Parks the old shape and mesh instead of freeing them, because a compound may still point at the
// shape until flush() has rebuilt its body.
void BulletPhysics::Scene::retireShape(ColliderRecord& record) {
    if (record.inCompound) record.owner->dirty = true;
    record.inCompound = false;
    if (record.shape) m_retiredShapes.push_back(std::move(record.shape));
    if (record.mesh) m_retiredMeshes.push_back(std::move(record.mesh));
}

void BulletPhysics::Scene::addStandalone(ColliderRecord& record) {
    std::unique_ptr<btCollisionObject> object =
        record.params.trigger ? std::make_unique<btGhostObject>() : std::make_unique<btCollisionObject>();
    object->setCollisionShape(record.shape.get());
    // colliderAt() finds its way back through these two values: the index says that the pointer is
    // a collider's record, not a body's. The record must keep its address while the object exists.
    object->setUserPointer(&record);
    object->setUserIndex(ColliderObject);
    // A trigger still gets contact points, which collectEntries() needs, but Bullet pushes nothing
    // apart because of them.
    object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                              (record.params.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    // The version is stored along with the pose, so takePlacements() reacts only to later moves.
    record.poseVersion = record.collider->object().transformVersion();
    record.pose = standalonePose(record);
    object->setWorldTransform(toBullet(record.pose));
    object->setActivationState(ISLAND_SLEEPING); // never simulated: Bullet leaves its bounding box alone
    if (record.params.trigger)
        m_world.addCollisionObject(object.get(), TriggerGroup, triggerMask);
    else
        m_world.addCollisionObject(object.get(), StaticGroup, staticMask);
    record.standalone = std::move(object);
}

void BulletPhysics::Scene::removeStandalone(ColliderRecord& record) {
    if (!record.standalone) return;
    m_world.removeCollisionObject(record.standalone.get());
    record.standalone.reset();
}

// Where each collider belongs follows which bodies are enabled: worked out again, for every collider,
// after any of them came or went.
void BulletPhysics::Scene::assign(ColliderRecord& record) {
    BodyRecord* owner = nearestBody(record.collider->object());
    const bool mesh = record.params.shape == Collider::Shape::Mesh;
    if (mesh && owner && !record.reportedMeshOnBody) {
        record.reportedMeshOnBody = true;
        m_log.error("MeshCollider on \"" + record.collider->object().path() +
                    "\" belongs to a rigid body; meshes are static only, so it takes no part in physics");
    }
    // A collider is a body's part, alone, or neither when it has no shape or is a mesh on a body.
    // A trigger below a body stays alone, yet keeps its owner, so contacts with its own body can
    // be filtered out and the body's object is told of the others.
    const bool part = record.shape && owner && !record.params.trigger && !mesh;
    const bool alone = record.shape && !part && !(mesh && owner);
    // Runs while record.owner is still the old body. A collider that moves from one body to
    // another marks both dirty, so one drops the part and the other takes it in.
    if (record.inCompound && (!part || record.owner != owner)) {
        record.owner->dirty = true;
        record.inCompound = false;
    }
    if (part && !record.inCompound) {
        owner->dirty = true;
        record.inCompound = true;
    }
    record.owner = owner;
    if (!alone) removeStandalone(record);
    if (alone && !record.standalone) addStandalone(record);
}

void BulletPhysics::Scene::configure(BodyRecord& body) {
    const Rigidbody& settings = *body.rigidbody;
    body.kinematic = settings.isKinematic;
    body.mass = settings.mass;
    body.useGravity = settings.useGravity;
    btRigidBody& rigid = *body.body;
    // A kinematic body is moved by its object, so Bullet must never take it for resting.
    rigid.forceActivationState(body.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    rigid.setDeactivationTime(0.0f);
    if (body.kinematic) {
        // Zero mass makes Bullet set the static flag, so the flags are adjusted after this call,
        // not before.
        rigid.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        // A kinematic body must not count as static, or Bullet never derives its velocity from its moves.
        rigid.setCollisionFlags((rigid.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
        rigid.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        rigid.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    } else {
        // Bullet takes a mass of 0 for a static body, so 0 and negative masses become 0.0001. NaN
        // and infinity become 1.
        const float mass = std::isfinite(body.mass) ? std::max(body.mass, 1e-4f) : 1.0f;
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        // A compound without children has no inertia to compute, so a solid ball of radius 0.5 m
        // stands in: 2/5 * m * 0.5 * 0.5 = 0.1 * m.
        if (body.compound->getNumChildShapes() > 0)
            body.compound->calculateLocalInertia(mass, inertia);
        else
            inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass); // a ball of 0.5 m
        rigid.setMassProps(mass, inertia);
        rigid.setCollisionFlags(rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    // Bullet keeps the inverse inertia in world space separately, and it would still reflect the
    // old mass without this.
    rigid.updateInertiaTensor();
    rigid.setGravity(body.useGravity && !body.kinematic ? gravity : btVector3(0.0f, 0.0f, 0.0f));
}

// Picks the collision group from body.kinematic, so configure() has to run first.
void BulletPhysics::Scene::addBody(BodyRecord& body) {
    if (body.kinematic)
        m_world.addRigidBody(body.body.get(), KinematicGroup, kinematicMask);
    else
        m_world.addRigidBody(body.body.get(), DynamicGroup, dynamicMask);
    // Bullet derives a kinematic body's velocity from the distance between these two transforms.
    // Making them equal lets the body join without a false burst of speed.
    body.body->setInterpolationWorldTransform(body.body->getWorldTransform());
}

void BulletPhysics::Scene::rebuild(BodyRecord& body) {
    body.parts.clear();
    // The order of `parts` becomes the order of the compound's children. colliderAt() and
    // takePlacements() use one index for both, so the two must be filled together.
    for (const auto& record : m_colliders)
        if (record->inCompound && record->owner == &body) body.parts.push_back(record.get());
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(body.parts.size()));
    for (ColliderRecord* part : body.parts) {
        part->poseVersion = part->collider->object().transformVersion();
        part->pose = partPose(*part, body);
        compound->addChildShape(toBullet(part->pose), part->shape.get());
    }
    // Out of the world first: its pairs hold collision algorithms made for the old shape.
    if (body.body->isInWorld()) m_world.removeRigidBody(body.body.get());
    body.body->setCollisionShape(compound.get());
    // The old compound is freed only now that the body points at the new one. configure() comes
    // afterwards because it computes the inertia from body.compound.
    body.compound = std::move(compound);
    configure(body);
    addBody(body);
    body.dirty = false;
}

// The order matters: assigning marks bodies dirty, rebuilding drops the old compounds, and only
// then can the retired shapes and meshes be freed. When nothing has changed this costs little more
// than a look at each body's flag.
void BulletPhysics::Scene::flush() {
    if (std::exchange(m_assignmentDirty, false))
        for (const auto& record : m_colliders)
            assign(*record);
    for (const auto& body : m_bodies)
        if (body->dirty) rebuild(*body);
    m_retiredShapes.clear();
    m_retiredMeshes.clear();
}

void BulletPhysics::Scene::reinsert(btCollisionObject* object) {
    // An object without a broadphase handle is not in the world and has no cached pairs to drop.
    if (!object || !object->getBroadphaseHandle()) return;
    // Group and mask are read before the removal, which destroys the handle that holds them.
    const int group = object->getBroadphaseHandle()->m_collisionFilterGroup;
    const int mask = object->getBroadphaseHandle()->m_collisionFilterMask;
    // Rigid bodies go through their own calls because Bullet keeps a separate list of the bodies
    // it simulates.
    if (btRigidBody* rigid = btRigidBody::upcast(object)) {
        m_world.removeRigidBody(rigid);
        m_world.addRigidBody(rigid, group, mask);
    } else {
        m_world.removeCollisionObject(object);
        m_world.addCollisionObject(object, group, mask);
    }
}

void BulletPhysics::Scene::ignore(Collider& a, Collider& b, bool ignore) {
    // Brings pending changes into the world first, so that inCompound, owner and standalone below
    // say where each collider really is.
    flush();
    ColliderRecord* first = find(a);
    ColliderRecord* second = find(b);
    // Also returns when the pair is already in the wanted state, which keeps the serial lists free
    // of duplicates and spares the world a needless re-entry.
    if (!first || !second || first == second || first->ignores(*second) == ignore) return;
    const auto mark = [ignore](ColliderRecord& record, std::uint64_t serial) {
        // Inserting at the lower bound keeps the list sorted by serial.
        if (ignore)
            record.ignored.insert(std::lower_bound(record.ignored.begin(), record.ignored.end(), serial),
                                  serial);
        else
            std::erase(record.ignored, serial);
    };
    mark(*first, second->serial);
    mark(*second, first->serial);
    // Re-entering the world drops the pairs' cached contacts; they are found again at the next step.
    const auto objectOf = [](ColliderRecord& record) -> btCollisionObject* {
        return record.inCompound ? record.owner->body.get() : record.standalone.get();
    };
    btCollisionObject* firstObject = objectOf(*first);
    btCollisionObject* secondObject = objectOf(*second);
    reinsert(firstObject);
    // Two parts of one body share its Bullet object, which needs to re-enter only once.
    if (secondObject != firstObject) reinsert(secondObject);
    m_restDisturbed = true;
}

// --- The step ------------------------------------------------------------------------------------

void BulletPhysics::Scene::refreshShapes() {
    for (const auto& record : m_colliders) {
        const SceneObject& object = record->collider->object();
        if (const std::uint64_t version = object.transformVersion(); version != record->scaleVersion) {
            record->scale = worldScale(object);
            record->scaleVersion = version;
        }
        ShapeParams params = readParams(*record->collider, record->scale);
        if (params == record->params) continue;
        removeStandalone(*record);
        retireShape(*record);
        record->params = params;
        record->shape = buildShape(*record, m_log);
        m_assignmentDirty = true;
        m_restDisturbed = true;
    }
}

void BulletPhysics::Scene::takePlacements(float seconds) {
    for (const auto& body : m_bodies) {
        const Rigidbody& settings = *body->rigidbody;
        btRigidBody& rigid = *body->body;
        if (settings.isKinematic != body->kinematic || !(settings.mass == body->mass) ||
            settings.useGravity != body->useGravity) {
            // Bullet takes the collision group when a body is added, so a switch to or from
            // kinematic means leaving and re-entering the world. A new mass or gravity setting
            // does not.
            const bool regroup = settings.isKinematic != body->kinematic;
            if (regroup) m_world.removeRigidBody(&rigid);
            configure(*body);
            if (regroup) addBody(*body);
            rigid.activate();
        }
        const std::uint64_t version = settings.object().transformVersion();
        // The version is a cheap first test, and the pose comparison then spares a body that ended
        // up where it was. writeBack() stores both values, so the simulation's own moves are not
        // taken for the game's.
        if (version != body->placedVersion) {
            const Pose now = poseOf(settings.object());
            if (now != body->placed) {
                rigid.setWorldTransform(toBullet(now));
                // A dynamic body moved by code jumps there; from a kinematic one's move Bullet takes
                // its velocity.
                if (!body->kinematic) rigid.setInterpolationWorldTransform(rigid.getWorldTransform());
                body->placed = now;
                rigid.activate();
            }
            body->placedVersion = version;
        }
        if (!body->kinematic) {
            // A velocity that differs from what writeBack() last stored was set by game code, so a
            // resting body has to wake for it.
            if (settings.velocity() != body->writtenVelocity ||
                settings.angularVelocity() != body->writtenSpin)
                rigid.activate();
            // Drag goes in before the simulation, also when the velocity is unchanged. Spin is in
            // degrees per second in the game and radians in Bullet: 90 becomes about 1.571, and an
            // angular drag of 0.5 over 0.02 s then keeps 0.99 of it.
            rigid.setLinearVelocity(toBullet(settings.velocity() * dragFactor(settings.drag, seconds)));
            rigid.setAngularVelocity(toBullet(glm::radians(settings.angularVelocity()) *
                                              dragFactor(settings.angularDrag, seconds)));
        }
        bool partsMoved = false;
        for (std::size_t i = 0; i < body->parts.size(); ++i) {
            // The body's object is the part's or one of its parents, so the part's version covers both.
            ColliderRecord& part = *body->parts[i];
            const std::uint64_t partVersion = part.collider->object().transformVersion();
            if (partVersion == part.poseVersion) continue;
            part.poseVersion = partVersion;
            const Pose pose = partPose(part, *body);
            if (pose == part.pose) continue;
            part.pose = pose;
            // The last argument puts off recomputing the compound's bounds, which happens once
            // after the loop however many parts have moved.
            body->compound->updateChildTransform(static_cast<int>(i), toBullet(pose), false);
            partsMoved = true;
        }
        if (partsMoved) {
            body->compound->recalculateLocalAabb();
            rigid.activate();
        }
    }
    for (const auto& record : m_colliders) {
        if (!record->standalone) continue;
        const std::uint64_t version = record->collider->object().transformVersion();
        if (version == record->poseVersion) continue;
        record->poseVersion = version;
        const Pose pose = standalonePose(*record);
        if (pose == record->pose) continue;
        record->pose = pose;
        record->standalone->setWorldTransform(toBullet(pose));
        // The world refreshes boxes of moving objects only, so without this call a moved static
        // collider or trigger would still be looked for at its old place.
        m_world.updateSingleAabb(record->standalone.get());
        m_restDisturbed = true;
    }
    // A resting body does not notice by itself that its surroundings changed. If the platform
    // under a sleeping crate is disabled, waking the crate is what lets it fall.
    if (std::exchange(m_restDisturbed, false))
        for (const auto& body : m_bodies)
            body->body->activate();
}

void BulletPhysics::Scene::writeBack() {
    for (const auto& body : m_bodies) {
        // A kinematic body follows its object, so there is no result to copy back.
        if (body->kinematic) continue;
        btRigidBody& rigid = *body->body;
        // Bullet stops a body that comes to rest where it is and leaves it there, velocities zeroed.
        const bool resting = !rigid.isActive();
        // The pose in which a body came to rest is written once. After that its object is left
        // alone, so its transform version stays put, until the body is active again and line by
        // line results are needed.
        if (resting && body->restWritten) continue;
        body->restWritten = resting;
        const btTransform& transform = rigid.getWorldTransform();
        const btQuaternion q = transform.getRotation();
        SceneObject& object = body->rigidbody->object();
        object.setPosition(toGlm(transform.getOrigin()));
        // glm's constructor takes w first, while Bullet's own order is x, y, z, w.
        object.setRotation(glm::quat(q.w(), q.x(), q.y(), q.z()));
        // Read back rather than kept: through a parent the object may round it differently.
        body->placed = poseOf(object);
        body->placedVersion = object.transformVersion();
        body->rigidbody->setVelocity(toGlm(rigid.getLinearVelocity()));
        body->rigidbody->setAngularVelocity(glm::degrees(toGlm(rigid.getAngularVelocity())));
        // Read through the getters so that the comparison in takePlacements() is exact and a
        // rounded value does not count as a change made by the game.
        body->writtenVelocity = body->rigidbody->velocity();
        body->writtenSpin = body->rigidbody->angularVelocity();
        // Queries until the next step see the body where it now is.
        m_world.updateSingleAabb(&rigid);
    }
}

std::vector<BulletPhysics::Entry> BulletPhysics::Scene::collectEntries() {
    std::vector<Touch>& touches = m_touches;
    touches.clear();
    for (int i = 0; i < m_dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold& manifold = *m_dispatcher.getManifoldByIndexInternal(i);
        for (int j = 0; j < manifold.getNumContacts(); ++j) {
            const btManifoldPoint& point = manifold.getContactPoint(j);
            ColliderRecord* a = colliderAt(manifold.getBody0(), point.m_index0);
            ColliderRecord* b = colliderAt(manifold.getBody1(), point.m_index1);
            // Skips contacts without a clear collider and those between colliders of one body. The
            // next check drops pairs of two triggers and ignored pairs, which can still meet as
            // whole objects when no compound is involved.
            if (!a || !b || a == b || (a->owner && a->owner == b->owner)) continue;
            if ((a->params.trigger && b->params.trigger) || a->ignores(*b)) continue;
            // Ordering by serial gives a pair one key whichever side Bullet lists first: 7 against
            // 3 and 3 against 7 both become {3, 7}.
            if (b->serial < a->serial) std::swap(a, b);
            touches.push_back({{a->serial, b->serial}, a, b, point.getDistance()});
        }
    }
    // Groups the contact points by pair with the smallest distance first, so the first touch of
    // each group decides for the whole pair.
    std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
        return x.key < y.key || (x.key == y.key && x.nearest < y.nearest);
    });

    // A pair enters when its shapes meet, and stays in while Bullet keeps a contact point for it (up to
    // its small breaking distance), so that a resting contact does not flicker in and out.
    std::vector<PairKey>& touching = m_stillTouching;
    touching.clear();
    // These pointers lead into m_touches, which must not change until the entries are built.
    std::vector<const Touch*> entered;
    for (std::size_t i = 0; i < touches.size(); ++i) {
        if (i > 0 && touches[i].key == touches[i - 1].key) continue; // the nearest point came first
        const Touch& touch = touches[i];
        // The binary search works because the previous step filled this list from sorted touches.
        const bool was = std::binary_search(m_touching.begin(), m_touching.end(), touch.key);
        // A new pair with a gap of 0.01 does not count yet. At 0 or below it enters, and if the
        // gap returns to 0.01 while Bullet keeps the point, it stays without entering again.
        if (was || touch.nearest <= 0.0f) touching.push_back(touch.key);
        if (!was && touch.nearest <= 0.0f) entered.push_back(&touch);
    }
    // Swapping keeps both buffers, so their memory is reused in the next step.
    m_touching.swap(touching);

    std::vector<Entry> entries;
    const auto add = [&entries](SceneObject& object, SceneObject& other, bool trigger) {
        // Several colliders on the same two objects can enter in one step; the objects still get
        // one entry for each direction and trigger flag.
        const bool repeated = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
            return e.object.get() == &object && e.other.get() == &other && e.trigger == trigger;
        });
        if (!repeated) entries.push_back({&object, &other, trigger});
    };
    const auto tell = [&add](const ColliderRecord& side, const ColliderRecord& other, bool trigger) {
        SceneObject& object = side.collider->object();
        add(object, other.collider->object(), trigger);
        // The body's object hears of it as well when the collider sits on a child. If a wheel
        // below a car meets a wall, wheel and car are both told of the wall, while the wall is
        // told of the wheel only.
        if (side.owner && &side.owner->rigidbody->object() != &object)
            add(side.owner->rigidbody->object(), other.collider->object(), trigger);
    };
    for (const Touch* touch : entered) {
        const bool trigger = touch->low->params.trigger || touch->high->params.trigger;
        tell(*touch->low, *touch->high, trigger);
        tell(*touch->high, *touch->low, trigger);
    }
    return entries;
}

std::vector<BulletPhysics::Entry> BulletPhysics::Scene::step(float seconds) {
    refreshShapes();
    flush();
    // Zero, negative and NaN times stop here. Shape changes and assignments have already been
    // applied, and the list of touching pairs stays as it was, so a paused frame causes no new
    // entries.
    if (!(seconds > 0.0f)) return {};
    takePlacements(seconds);
    // One step of exactly the frame's time: no sub-steps, no time carried between frames.
    m_world.stepSimulation(seconds, 0, seconds);
    writeBack();
    return collectEntries();
}

// --- The public face -----------------------------------------------------------------------------

BulletPhysics::BulletPhysics(Log& log) : m_scene(std::make_unique<Scene>(log)) {}

// Defined here because destroying the unique_ptr needs the complete Scene type.
BulletPhysics::~BulletPhysics() = default;

std::vector<BulletPhysics::Entry> BulletPhysics::step(float seconds) {
    return m_scene->step(seconds);
}

std::optional<RaycastHit> BulletPhysics::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                 std::int32_t layerMask, const Rigidbody* ignoredBody,
                                                 const ColliderFilter* passOver) {
    return m_scene->raycast(origin, direction, maxDistance, layerMask, ignoredBody, passOver);
}

void BulletPhysics::raycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                               std::int32_t layerMask, std::vector<RaycastHit>& hits) {
    m_scene->raycastAll(origin, direction, maxDistance, layerMask, hits);
}

std::optional<RaycastHit> BulletPhysics::sphereCast(glm::vec3 origin, float radius, glm::vec3 direction,
                                                    float maxDistance, std::int32_t layerMask,
                                                    const Rigidbody* ignoredBody,
                                                    const ColliderFilter* passOver) {
    return m_scene->sphereCast(origin, radius, direction, maxDistance, layerMask, ignoredBody, passOver);
}

bool BulletPhysics::segmentBlocked(glm::vec3 from, glm::vec3 to, std::int32_t layerMask) {
    return m_scene->segmentBlocked(from, to, layerMask);
}

// The order of the two colliders does not matter. The setting lives in their records, so it is
// lost when either one is disabled and has to be made again after enabling.
void BulletPhysics::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    m_scene->ignore(a, b, ignore);
}

void BulletPhysics::colliderEnabled(Collider& collider) {
    m_scene->colliderEnabled(collider);
}
void BulletPhysics::colliderDisabled(Collider& collider) {
    m_scene->colliderDisabled(collider);
}
// Bodies and their colliders can be enabled in either order, since ownership is settled at the
// next flush().
void BulletPhysics::bodyEnabled(Rigidbody& body) {
    m_scene->bodyEnabled(body);
}
// Its colliders stay in physics: at the next flush() they join a body further up or, without one,
// become static obstacles.
void BulletPhysics::bodyDisabled(Rigidbody& body) {
    m_scene->bodyDisabled(body);
}

} // namespace patrol
