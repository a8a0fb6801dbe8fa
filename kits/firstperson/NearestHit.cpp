/*
 * Takes every hit along the ray and keeps the closest one whose collider is not attached to `own`,
 * without relying on the order of the hits.
 */
#include "kits/firstperson/NearestHit.h"

#include "platform/components/Collider.h"

namespace patrol {

std::optional<RaycastHit> nearestHit(Physics& physics, glm::vec3 origin, glm::vec3 direction,
                                     float maxDistance, std::int32_t layerMask, const Rigidbody* own) {
    std::optional<RaycastHit> nearest;
    // A null `own` leaves nothing out.
    for (const RaycastHit& hit : physics.raycastAll(origin, direction, maxDistance, layerMask))
        if ((!own || hit.collider->attachedRigidbody() != own) &&
            (!nearest || hit.distance < nearest->distance))
            nearest = hit;
    return nearest;
}

} // namespace patrol
