#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace patrol {

// Angles are in degrees. Euler angles are (pitch about x, yaw about y, roll about z), applied roll
// first, then pitch, then yaw, as scene files and transforms give them: a positive pitch turns the
// view down, a positive yaw to the right.

// The remainder of `angle` divided by 360 (keeping its sign), then held within [min, max]; with
// `min` above `max` the result is `max`.
float clampAngle(float angle, float min, float max);

// The angle wrapped into (-180, 180].
float signedAngle(float angle);

// The euler angles of a rotation, each in [0, 360).
glm::vec3 eulerDegrees(const glm::quat& rotation);
glm::quat rotationFromEuler(glm::vec3 degrees);

// Spherical interpolation from `from` towards `to` the short way round, by `fraction` held within
// [0, 1] (NaN counts as 0).
glm::quat slerpClamped(const glm::quat& from, const glm::quat& to, float fraction);

} // namespace patrol
