#pragma once

#include "platform/object/Component.h"
#include "platform/object/TypeBuilder.h"

namespace patrol {

class Rigidbody;

// A shape of its object for contacts, trigger volumes and queries. Its layer is its object's layer;
// sizes are in the object's own axes and scale with it. The shape is read before every physics
// step while the collider is enabled in an active object.
//
// A solid collider under an object with a body (`attachedRigidbody`) is part of that body; one
// without is static and stays where its object is. A trigger volume (`isTrigger`) stops nothing:
// colliders of a body entering it send trigger entries; it follows its object, also when that
// object belongs to a body.
class Collider : public Component {
public:
    enum class Shape { Box, Sphere, Capsule, Mesh };

    // Names the base in messages ("reference to a Collider"); scenes name the concrete types.
    static const ComponentType& componentType();

    bool isTrigger = false;

    virtual Shape shape() const = 0;
    // The nearest body on this object or its parents that is enabled in an active object, or null.
    Rigidbody* attachedRigidbody() const;

protected:
    void onEnabled() final;
    void onDisabled() final;

    // The fields every collider type shares, for its registry entry.
    template <class T> static TypeBuilder<T>& sharedFields(TypeBuilder<T>& builder) {
        return builder.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger));
    }
};

} // namespace patrol
