/*
 * Describes the collider types with the limits on their sizes, and ties colliders to the services
 * that use them. As a collider is enabled or disabled, physics and navigation are both told, so
 * the two keep the same set. The body a collider belongs to is not stored but looked up through
 * the object's parents at each call, so it follows changes in the tree and in which bodies are
 * enabled.
 */
#include "platform/components/Collider.h"

#include "platform/components/BoxCollider.h"
#include "platform/components/CapsuleCollider.h"
#include "platform/components/MeshCollider.h"
#include "platform/components/Rigidbody.h"
#include "platform/components/SphereCollider.h"
#include "platform/object/Runtime.h"
#include "platform/services/Navigation.h"
#include "platform/services/Physics.h"

namespace patrol {

namespace {
// Sizes and offsets in metres. A level spans a few kilometres; nothing in one is larger than this,
// and a body 20 km tall would only stall the physics queries that sweep it.
constexpr double farthest = 10000;
// Bounds radii and capsule heights; the edges of a box may go up to `farthest`.
constexpr double largest = 1000;
} // namespace

// Only a name, without fields: the class is abstract, and each concrete type takes the shared
// fields into its own description through `sharedFields`.
const ComponentType& Collider::componentType() {
    static const ComponentType type("Collider");
    return type;
}

// Goes by the object tree and not by the attached body, so colliders below the owner are passed
// over even if they belong to a body of their own.
bool OwnColliders::passesOver(const Collider& collider) const {
    return collider.object().isWithin(m_owner);
}

void Collider::onEnabled() {
    runtime().physics().colliderEnabled(*this);
    runtime().navigation().colliderEnabled(*this);
}

void Collider::onDisabled() {
    runtime().physics().colliderDisabled(*this);
    runtime().navigation().colliderDisabled(*this);
}

// The test includes whether the body is active and enabled, so a disabled one does not end the
// search: a collider under a disabled body that sits below an enabled one belongs to the enabled
// one.
Rigidbody* Collider::attachedRigidbody() const {
    const SceneObject* carrier = object().enclosingWhere([](const SceneObject& at) {
        const Rigidbody* body = at.getComponent<Rigidbody>();
        return body && body->isActiveAndEnabled();
    });
    // The search yields the object, so the body is fetched from it again.
    return carrier ? carrier->getComponent<Rigidbody>() : nullptr;
}

const ComponentType& BoxCollider::componentType() {
    // Built in a lambda run once, because `sharedFields` needs a named builder to add to before
    // the type's own fields follow. Each `within` limits the field named just before it.
    static const ComponentType type = [] {
        TypeBuilder<BoxCollider> builder("BoxCollider");
        builder.summary("A box collider of `size` (full edge lengths) centred on `center`, in the object's "
                        "axes; a trigger volume with `isTrigger`.");
        sharedFields(builder)
            .field("center", &BoxCollider::center)
            .within(-farthest, farthest)
            .field("size", &BoxCollider::size)
            .within(0, farthest);
        return builder.build();
    }();
    return type;
}

const ComponentType& SphereCollider::componentType() {
    static const ComponentType type = [] {
        TypeBuilder<SphereCollider> builder("SphereCollider");
        builder.summary("A sphere collider of `radius` centred on `center`.");
        sharedFields(builder)
            .field("center", &SphereCollider::center)
            .within(-farthest, farthest)
            .field("radius", &SphereCollider::radius)
            .within(0, largest);
        return builder.build();
    }();
    return type;
}

// `direction` is held to 0, 1 or 2, the three axes it can stand for. `height` is not tied to
// `radius`, since a height below twice the radius is allowed and leaves a sphere.
const ComponentType& CapsuleCollider::componentType() {
    static const ComponentType type = [] {
        TypeBuilder<CapsuleCollider> builder("CapsuleCollider");
        builder.summary("A capsule collider along one of the object's axes; `height` is its whole length, "
                        "caps included.");
        sharedFields(builder)
            .field("center", &CapsuleCollider::center)
            .within(-farthest, farthest)
            .field("radius", &CapsuleCollider::radius)
            .within(0, largest)
            .field("height", &CapsuleCollider::height)
            .within(0, largest)
            .field("direction", &CapsuleCollider::direction)
            .within(0, 2);
        return builder.build();
    }();
    return type;
}

const ComponentType& MeshCollider::componentType() {
    static const ComponentType type = [] {
        TypeBuilder<MeshCollider> builder("MeshCollider");
        builder.summary("A static triangle mesh collider for level geometry.");
        sharedFields(builder)
            .field("vertices", &MeshCollider::vertices)
            .within(-farthest, farthest)
            .field("triangles", &MeshCollider::triangles);
        return builder.build();
    }();
    return type;
}

} // namespace patrol
