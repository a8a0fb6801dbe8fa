/*
 * Converts between quaternions and euler degrees, and wraps, clamps and blends angles, keeping no
 * state between calls.
 */
#include "platform/math/Angles.h"

#include <algorithm>
#include <cmath>
#include <glm/gtx/euler_angles.hpp>

namespace patrol {

float clampAngle(float angle, float min, float max) {
    // The remainder is not wrapped to the nearest turn before clamping: with limits -60 and 60,
    // 370 gives 10 but -350 gives -60.
    return std::min(std::max(std::fmod(angle, 360.0f), min), max);
}

float signedAngle(float angle) {
    const float wrapped = std::fmod(angle, 360.0f);
    // 270 becomes -90, and -180 becomes 180, so a half turn has a single form.
    if (wrapped > 180.0f) return wrapped - 360.0f;
    if (wrapped <= -180.0f) return wrapped + 360.0f;
    return wrapped;
}

glm::vec3 eulerDegrees(const glm::quat& rotation) {
    float yaw = 0, pitch = 0, roll = 0;
    glm::extractEulerAngleYXZ(glm::mat4_cast(rotation), yaw, pitch, roll);
    auto wrap = [](float radians) {
        const float degrees = glm::degrees(radians);
        const float positive = degrees < 0 ? degrees + 360.0f : degrees;
        return positive < 360.0f ? positive : 0.0f; // a hair below 0 rounds up to 360
    };
    return {wrap(pitch), wrap(yaw), wrap(roll)};
}

glm::quat rotationFromEuler(glm::vec3 degrees) {
    const glm::vec3 radians = glm::radians(degrees);
    return glm::quat_cast(glm::eulerAngleYXZ(radians.y, radians.x, radians.z));
}

glm::quat slerpClamped(const glm::quat& from, const glm::quat& to, float fraction) {
    // NaN fails the comparison and takes the 0 branch; std::min alone would pass it on to slerp.
    const float t = fraction > 0.0f ? std::min(fraction, 1.0f) : 0.0f;
    return glm::slerp(from, to, t);
}

} // namespace patrol
