#pragma once

#include "platform/object/Component.h"

#include <glm/vec3.hpp>
#include <optional>

namespace patrol {

// Walks its object over the navigation mesh to a destination: along the shortest path, around the
// other agents, never faster than `speed`, speeding up and braking at `acceleration`, and turned
// about the vertical towards where it goes at `angularSpeed`. The navigation service moves it once
// a frame (platform/services/Navigation.h); the settings are read before every move, so a change
// takes effect at the next one. Moving the object by code puts the agent where it was put.
//
// Give its object no dynamic rigid body: the body and the agent would both move it. Its own
// colliders and those of its children are never obstacles of the mesh.
class NavMeshAgent : public Component {
public:
    static const ComponentType& componentType();

    float speed = 3.5f;          // m/s, the most it moves; 0 holds it where it is
    float acceleration = 8.0f;   // m/s², also how hard it brakes
    float angularSpeed = 120.0f; // degrees/s
    float radius = 0.5f;         // m, how far the other agents keep from its centre
    // Holds the agent (braking at `acceleration`) and keeps its path; false walks on.
    bool isStopped = false;

    // Whether the mesh lies within 1 m across and up or down of the object's position. An agent
    // that is not on the mesh stays where it is until it is moved onto it.
    bool isOnNavMesh() const;
    // Sends the agent to the point of the mesh nearest `target` within 4 m; false (and nothing
    // changed) when there is none. A destination that cannot be reached takes the agent as near as
    // the mesh goes. An agent that is disabled, or not on the mesh, sets off once it is enabled on it.
    bool setDestination(glm::vec3 target);
    // Drops the destination and the path; the agent brakes to a stand.
    void resetPath();
    // The point the agent walks to, as placed on the mesh, until it arrives or the path is reset.
    std::optional<glm::vec3> destination() const { return m_destination; }

    // True from the first move after a destination was set, when its path was planned, until the
    // agent arrives, the path is reset or the agent disabled. It arrives within 0.1 m of the end of
    // the path, or within its radius once it has slowed to a tenth of its speed (an end by an edge or
    // a wall that it cannot quite reach). A new destination keeps the path of the last one until it
    // is planned.
    bool hasPath() const { return m_hasPath; }
    // Along the path to its end, in metres; 0 without a path.
    float remainingDistance() const;
    // Where the last move took it, in metres per second.
    glm::vec3 velocity() const { return m_velocity; }

protected:
    void onEnabled() final;
    void onDisabled() final;

private:
    friend class Navigation;

    std::optional<glm::vec3> m_destination;
    bool m_hasPath = false;
    glm::vec3 m_velocity{0.0f};
};

} // namespace patrol
