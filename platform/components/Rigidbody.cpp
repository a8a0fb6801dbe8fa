/*
 * Publishes the body's settings to scene data and tells the physics service when the component
 * comes into and goes out of use; no motion is computed here.
 */
#include "platform/components/Rigidbody.h"

#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"
#include "platform/services/Physics.h"

namespace patrol {

const ComponentType& Rigidbody::componentType() {
    // Built on the first call and reused by later ones. The two velocities are not registered, so
    // they start at zero.
    static const ComponentType type =
        TypeBuilder<Rigidbody>("Rigidbody")
            .summary("A physics body: dynamic (gravity, contacts, drag) or kinematic (follows its object).")
            .field("mass", &Rigidbody::mass)
            .field("drag", &Rigidbody::drag)
            .field("angularDrag", &Rigidbody::angularDrag)
            .field("useGravity", &Rigidbody::useGravity)
            .field("isKinematic", &Rigidbody::isKinematic)
            .build();
    return type;
}

void Rigidbody::onEnabled() {
    runtime().physics().bodyEnabled(*this);
}

void Rigidbody::onDisabled() {
    runtime().physics().bodyDisabled(*this);
}

} // namespace patrol
