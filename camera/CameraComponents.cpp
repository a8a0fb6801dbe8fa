/*
 * Adds the camera's component type to the registry the caller passes in.
 */
#include "camera/CameraComponents.h"

#include "camera/CameraControl.h"
#include "platform/object/ComponentType.h"

namespace patrol {

void registerCameraComponents(ComponentRegistry& registry) {
    registry.add<CameraControl>();
}

} // namespace patrol
