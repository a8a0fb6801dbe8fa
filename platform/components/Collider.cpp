/*
 * Connects colliders to the physics and navigation services and describes the four concrete
 * shapes. Enabling or disabling a collider tells both services, so the two keep the same view of
 * which colliders take part. The body a collider belongs to is not stored but looked up through
 * the parents on each call.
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

const ComponentType& Collider::componentType() {
    // Made from a name alone, without a builder or fields; the concrete types add the shared
    // fields themselves.
    static const ComponentType type("Collider");
    return type;
}

// Final in the header, so a shape cannot override it and miss either service. Calls here need
// their counterpart in onDisabled.
void Collider::onEnabled() {
    runtime().physics().colliderEnabled(*this);
    runtime().navigation().colliderEnabled(*this);
}

void Collider::onDisabled() {
    runtime().physics().colliderDisabled(*this);
    runtime().navigation().colliderDisabled(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // Starts at the collider's own object. A disabled body does not end the search: with one on
    // the parent and an enabled one on the grandparent, the grandparent's is returned.
    for (SceneObject* at = &object(); at; at = at->parent())
        if (Rigidbody* body = at->getComponent<Rigidbody>(); body && body->isActiveAndEnabled()) return body;
    return nullptr;
}

const ComponentType& BoxCollider::componentType() {
    // sharedFields takes the builder by non-const reference, so it needs a named builder and not a
    // temporary; the lambda keeps that inside the one-time initialisation.
    static const ComponentType type = [] {
        TypeBuilder<BoxCollider> builder("BoxCollider");
        builder.summary("A box collider of `size` (full edge lengths) centred on `center`, in the object's "
                        "axes; a trigger volume with `isTrigger`.");
        sharedFields(builder).field("center", &BoxCollider::center).field("size", &BoxCollider::size);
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
            .field("radius", &SphereCollider::radius);
        return builder.build();
    }();
    return type;
}

const ComponentType& CapsuleCollider::componentType() {
    static const ComponentType type = [] {
        TypeBuilder<CapsuleCollider> builder("CapsuleCollider");
        builder.summary("A capsule collider along one of the object's axes; `height` is its whole length, "
                        "caps included.");
        sharedFields(builder)
            .field("center", &CapsuleCollider::center)
            .field("radius", &CapsuleCollider::radius)
            .field("height", &CapsuleCollider::height)
            .field("direction", &CapsuleCollider::direction);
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
            .field("triangles", &MeshCollider::triangles);
        return builder.build();
    }();
    return type;
}

} // namespace patrol
