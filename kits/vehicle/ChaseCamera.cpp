#include "kits/vehicle/ChaseCamera.h"

#include "platform/components/BoxCollider.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

namespace patrol {

namespace {

// The share of the way to go that a follower at `rate` per second covers in `seconds`.
float followShare(float rate, float seconds) {
    // The exponential makes the result independent of the frame rate: two steps of 1/60 s cover as
    // much as one of 1/30 s. At rate 3, half a second covers about 78% of the way.
    return rate > 0.0f ? 1.0f - std::exp(-rate * seconds) : 1.0f;
}

// Brings an angle into -pi to pi, so that a turn takes the short way: from 170 to -170 degrees the
// difference of -340 becomes 20.
float wrapAngle(float radians) {
    return std::remainder(radians, glm::two_pi<float>());
}

// How far the car reaches behind its origin and above it: its box collider's back and top.
struct Reach {
    float back = 0.0f;
    float top = 0.0f;
};
Reach reachOf(const SceneObject& car) {
    const BoxCollider* box = car.getComponent<BoxCollider>();
    if (!box) return {};
    return {box->size.z * 0.5f - box->center.z, box->center.y + box->size.y * 0.5f};
}

} // namespace

const ComponentType& ChaseCamera::componentType() {
    static const ComponentType type = TypeBuilder<ChaseCamera>("ChaseCamera")
                                          .summary("The vehicle package's chase camera: follows the shown "
                                                   "target car at `distance` behind its back and `height` "
                                                   "above its top.")
                                          .field("targets", &ChaseCamera::targets)
                                          .atLeast(1)
                                          .field("distance", &ChaseCamera::distance)
                                          .field("height", &ChaseCamera::height)
                                          .field("lookHeight", &ChaseCamera::lookHeight)
                                          .field("rotationDamping", &ChaseCamera::rotationDamping)
                                          .field("heightDamping", &ChaseCamera::heightDamping)
                                          .build();
    return type;
}

SceneObject* ChaseCamera::following() const {
    for (const Handle<SceneObject>& target : targets)
        if (SceneObject* car = target.get(); car && car->activeInHierarchy()) return car;
    return nullptr;
}

void ChaseCamera::onLateFrameUpdate() {
    if (targets.empty()) {
        at(targets, 0); // reports the scene's missing car once
        return;
    }
    SceneObject* car = following();
    if (!car) return;

    const glm::vec3 carPosition = car->position();
    const glm::vec3 heading = car->forward();
    // A car pointing straight up or down has no heading on the level: keep the last one.
    const bool hasHeading = heading.x * heading.x + heading.z * heading.z > 1e-6f;
    const float carYaw = hasHeading ? std::atan2(heading.x, heading.z) : m_yaw;
    const Reach reach = reachOf(*car);
    const float wantedHeight = carPosition.y + reach.top + height;
    if (!m_placed) {
        m_yaw = carYaw;
        m_height = wantedHeight;
        m_placed = true;
    } else {
        const float seconds = time().deltaTime;
        m_yaw = wrapAngle(m_yaw + wrapAngle(carYaw - m_yaw) * followShare(rotationDamping, seconds));
        m_height += (wantedHeight - m_height) * followShare(heightDamping, seconds);
    }

    const glm::vec3 facing(std::sin(m_yaw), 0.0f, std::cos(m_yaw));
    glm::vec3 position = carPosition - facing * (reach.back + distance);
    position.y = m_height;
    object().setPosition(position);

    const glm::vec3 look = carPosition + glm::vec3(0.0f, lookHeight, 0.0f) - position;
    const float length = glm::length(look);
    if (!(length > 1e-4f)) return;
    const glm::vec3 direction = look / length;
    // Forward is +z: yaw about y, then pitch about x (positive looks down).
    const float yaw = std::atan2(direction.x, direction.z);
    const float pitch = std::asin(std::clamp(-direction.y, -1.0f, 1.0f));
    object().setRotation(glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)) *
                         glm::angleAxis(pitch, glm::vec3(1.0f, 0.0f, 0.0f)));
}

} // namespace patrol
