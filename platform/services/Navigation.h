#pragma once

#include <glm/vec3.hpp>
#include <optional>

namespace patrol {

class Collider;
class NavMeshAgent;
class WalkableArea;

// The navigation mesh and the agents that walk on it. Distances are in metres, times in seconds.
//
// The mesh is made from the walkable geometry of what is loaded: the triangles of every mesh
// collider enabled in an active object are ground where they slope by at most 45 degrees, and every
// other solid collider that belongs to no rigid body and no agent (on its object or a parent, enabled
// or not) is an obstacle. Where the scene shows walkable areas, it is made only over the tiles that
// reach into one of them. It is made for agents 0.5 m wide of centre and 2 m tall that step up at
// most 0.4 m, so it keeps 0.5 m clear of obstacles and of its own edges. It is brought up to date
// when an agent or a query needs it after colliders or walkable areas were enabled or disabled;
// those moved later do not change it. The same geometry always gives the same mesh.
//
// Agents are moved once a frame, after the timed sequences and delayed calls: along their paths,
// around each other, at most at their speed, and turned towards where they go.
class Navigation {
public:
    virtual ~Navigation() = default;

    // The point of the mesh nearest to `point` within `range` metres across and up or down, or
    // nothing (also when there is no mesh, or the range is negative or NaN).
    virtual std::optional<glm::vec3> nearestPoint(glm::vec3 point, float range) = 0;

protected:
    // Colliders, walkable areas and agents announce themselves while they are enabled in an active
    // object.
    friend class Collider;
    friend class NavMeshAgent;
    friend class WalkableArea;
    virtual void colliderEnabled(Collider& collider) = 0;
    virtual void colliderDisabled(Collider& collider) = 0;
    virtual void walkableAreaChanged(WalkableArea& area) = 0;
    virtual void agentEnabled(NavMeshAgent& agent) = 0;
    virtual void agentDisabled(NavMeshAgent& agent) = 0;

    // What an agent asks of the mesh and of its walk (see NavMeshAgent).
    virtual bool onMesh(const NavMeshAgent& agent) = 0;
    virtual std::optional<glm::vec3> destinationPoint(glm::vec3 point) = 0;
    virtual void destinationChanged(NavMeshAgent& agent) = 0;
    virtual float remainingDistance(const NavMeshAgent& agent) = 0;

    // What a move left of an agent's walk, for the backend to hand over; arriving ends the walk.
    static void reportWalk(NavMeshAgent& agent, bool hasPath, bool arrived, glm::vec3 velocity);
};

} // namespace patrol
