#include "gameplay/ObjectRotation.h"

#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& ObjectRotation::componentType() {
    static const ComponentType type = TypeBuilder<ObjectRotation>("ObjectRotation").build();
    return type;
}

void ObjectRotation::onFrameUpdate() {
    object().rotateLocal({1, 0, 0}, 10.0f);
}

} // namespace patrol
