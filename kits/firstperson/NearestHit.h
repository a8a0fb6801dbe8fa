#pragma once

#include "platform/services/Physics.h"

#include <optional>

namespace patrol {

// The nearest solid collider a ray meets within `maxDistance` that is not part of `own` (a body's
// object and its children), or nothing.
std::optional<RaycastHit> nearestHit(Physics& physics, glm::vec3 origin, glm::vec3 direction,
                                     float maxDistance, std::int32_t layerMask, const Rigidbody* own);

} // namespace patrol
