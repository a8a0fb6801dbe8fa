/*
 * Describes the camera's field of view, clip distances and depth under the names they are
 * registered by; the description is built on the first call and shared by later ones.
 */
#include "platform/components/Camera.h"

#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& Camera::componentType() {
    static const ComponentType type =
        TypeBuilder<Camera>("Camera")
            .summary("A view of the scene: field of view, clip distances, and its "
                     "depth among cameras (the shown camera of highest depth is live).")
            .field("fieldOfView", &Camera::fieldOfView)
            .field("nearClip", &Camera::nearClip)
            .field("farClip", &Camera::farClip)
            .field("depth", &Camera::depth)
            .build();
    return type;
}

} // namespace patrol
