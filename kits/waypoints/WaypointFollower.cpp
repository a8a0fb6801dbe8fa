/*
 * Moves an object along its markers by spending a distance budget each frame, carrying what is
 * left at one marker over to the next. The index of the next marker is the only progress kept
 * between frames, so changing the list midway changes where the figure heads.
 */
#include "kits/waypoints/WaypointFollower.h"

#include "platform/object/TypeBuilder.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace patrol {

const ComponentType& WaypointFollower::componentType() {
    static const ComponentType type =
        TypeBuilder<WaypointFollower>("WaypointFollower")
            .summary("Walks its figure along a path of markers at `speed` while enabled.")
            .field("waypoints", &WaypointFollower::waypoints)
            .atLeast(1)
            .field("speed", &WaypointFollower::speed)
            .field("faceTheWay", &WaypointFollower::faceTheWay)
            .build();
    return type;
}

void WaypointFollower::onFrameUpdate() {
    if (waypoints.empty()) {
        at(waypoints, 0); // reports the scene's missing path once
        return;
    }
    SceneObject& figure = object();
    glm::vec3 position = figure.position();
    const glm::vec3 start = position;
    float budget = speed * time().deltaTime;
    while (budget > 0.0f && m_next < waypoints.size()) {
        SceneObject* marker = at(waypoints, static_cast<int>(m_next));
        // An unset marker ends the walk for this frame without being skipped, so the same entry is
        // tried again next frame.
        if (!marker) break;
        const glm::vec3 toMarker = marker->position() - position;
        const float left = glm::length(toMarker);
        // With 0.15 m to spend and a marker 0.05 m off, 0.10 m goes towards the following one. A
        // marker at zero distance is passed here, before the division below.
        if (left <= budget) {
            position = marker->position();
            budget -= left;
            ++m_next;
        } else {
            position += toMarker * (budget / left);
            budget = 0.0f;
        }
    }
    if (position == start) return;
    figure.setPosition(position);
    const glm::vec3 walked = position - start;
    // A purely vertical move has no heading, so the old rotation stays.
    if (faceTheWay && walked.x * walked.x + walked.z * walked.z > 1e-10f)
        figure.setRotation(glm::angleAxis(std::atan2(walked.x, walked.z), glm::vec3(0.0f, 1.0f, 0.0f)));
}

} // namespace patrol
