#include "gameplay/ObjectRotation1.h"

#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& ObjectRotation1::componentType() {
    static const ComponentType type = TypeBuilder<ObjectRotation1>("ObjectRotation1").build();
    return type;
}

void ObjectRotation1::onFrameUpdate() {
    object().rotateLocal({0, 1, 0}, 10.0f);
}

} // namespace patrol
