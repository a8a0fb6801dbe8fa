/*
 * Turns its object by the same step on every frame update, so it spins twice as fast at 60 frames
 * a second as at 30.
 */
#include "gameplay/ObjectRotation.h"

#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& ObjectRotation::componentType() {
    static const ComponentType type =
        TypeBuilder<ObjectRotation>("ObjectRotation")
            .summary("Spins its object about its own x axis by a fixed angle per frame.")
            .build();
    return type;
}

void ObjectRotation::onFrameUpdate() {
    object().rotateLocal({1, 0, 0}, 10.0f);
}

} // namespace patrol
