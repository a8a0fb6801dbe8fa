#pragma once

#include <glm/vec3.hpp>
#include <limits>

namespace patrol {

// Critically damped smoothing: eases `current` towards `target` without overshooting it, like a
// spring damped just enough not to swing. `velocity` (units per second) carries the motion from one
// call to the next and belongs to the caller. `smoothTime` is roughly the seconds it takes to get
// there (below 0.0001 counts as 0.0001, which gets there within a frame); `maxSpeed` caps the speed (units
// per second). A `deltaTime` of 0 or less, or NaN, leaves both unchanged.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = std::numeric_limits<float>::infinity());
glm::vec3 smoothDamp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime,
                     float deltaTime, float maxSpeed = std::numeric_limits<float>::infinity());

// `current` moved towards `target` by at most `maxDelta`, never past it.
float moveTowards(float current, float target, float maxDelta);

} // namespace patrol
