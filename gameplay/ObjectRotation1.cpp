/*
 * Applies one constant y-axis step per frame update without scaling by frame time, so a drop from
 * 60 to 30 frames a second halves the spin.
 */
#include "gameplay/ObjectRotation1.h"

#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& ObjectRotation1::componentType() {
    static const ComponentType type =
        TypeBuilder<ObjectRotation1>("ObjectRotation1")
            .summary("Spins its object about its own y axis by a fixed angle per frame.")
            .build();
    return type;
}

void ObjectRotation1::onFrameUpdate() {
    object().rotateLocal({0, 1, 0}, 10.0f);
}

} // namespace patrol
