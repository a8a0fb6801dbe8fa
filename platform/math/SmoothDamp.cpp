/*
 * Eases values towards a target in closed-form steps, so one call per frame is enough and no
 * smaller steps are taken inside. The scalar and vector versions run the same formula and keep
 * their state in the caller's velocity, which must be passed back unchanged between calls.
 */
#include "platform/math/SmoothDamp.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace patrol {

namespace {

constexpr float shortestSmoothTime = 0.0001f;

// The decay of a critically damped spring over one step, exp(-omega × dt), by its cubic
// approximation, which stays stable for any step.
float decay(float omega, float deltaTime) {
    const float x = omega * deltaTime;
    return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

} // namespace

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    // Negated so that NaN also returns here, before the velocity is touched.
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(shortestSmoothTime, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float exp = decay(omega, deltaTime);
    const float maxChange = maxSpeed * smoothTime;
    const float change = std::clamp(current - target, -maxChange, maxChange);
    // When the distance is capped, the spring pulls towards this nearer point instead of the
    // target. With smoothTime 0.5 and maxSpeed 10 it lies at most 5 units away.
    const float goal = current - change;
    const float carried = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * carried) * exp;
    // From 0 to 10 at rest, with smoothTime 1 and a step of 0.5: omega is 2, exp about 0.368,
    // change and carried are both -10, so the result is about 2.63 and the velocity about 7.37.
    float result = goal + (change + carried) * exp;
    // Arrived: no swinging past the target.
    if ((target - current > 0.0f) == (result > target)) {
        result = target;
        velocity = 0.0f;
    }
    return result;
}

glm::vec3 smoothDamp(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime,
                     float deltaTime, float maxSpeed) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(shortestSmoothTime, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float exp = decay(omega, deltaTime);
    glm::vec3 change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    const float length = glm::length(change);
    // Scales the whole vector, so the cap keeps its direction; clamping each axis would bend the
    // path.
    if (length > maxChange) change *= maxChange / length;
    const glm::vec3 goal = current - change;
    const glm::vec3 carried = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * carried) * exp;
    glm::vec3 result = goal + (change + carried) * exp;
    // Arrived: no swinging past the target.
    if (glm::dot(target - current, result - target) > 0.0f) {
        result = target;
        velocity = glm::vec3(0.0f);
    }
    return result;
}

float moveTowards(float current, float target, float maxDelta) {
    // Returns the target itself, so repeated calls end exactly on it: 0 towards 1 by 0.4 gives
    // 0.4, 0.8, 1.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + std::copysign(maxDelta, target - current);
}

} // namespace patrol
