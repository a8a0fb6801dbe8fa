/*
 * Keeps an agent's destination, path flag and velocity, while the navigation service does the
 * walking. Requests go from the agent to the service, and the outcome comes back through
 * reportWalk, which writes the agent's state.
 */
#include "platform/components/NavMeshAgent.h"

#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"
#include "platform/services/Navigation.h"

namespace patrol {

const ComponentType& NavMeshAgent::componentType() {
    static const ComponentType type =
        TypeBuilder<NavMeshAgent>("NavMeshAgent")
            .summary("A navigation-mesh agent: walks its object to a destination over the scene's navigation "
                     "mesh, moved by the crowd.")
            .field("speed", &NavMeshAgent::speed)
            .field("acceleration", &NavMeshAgent::acceleration)
            .field("angularSpeed", &NavMeshAgent::angularSpeed)
            .field("radius", &NavMeshAgent::radius)
            .field("isStopped", &NavMeshAgent::isStopped)
            .build();
    return type;
}

bool NavMeshAgent::isOnNavMesh() const {
    return runtime().navigation().onMesh(*this);
}

// A target for which navigation finds no point returns false and leaves the earlier destination in
// force.
bool NavMeshAgent::setDestination(glm::vec3 target) {
    Navigation& navigation = runtime().navigation();
    const std::optional<glm::vec3> point = navigation.destinationPoint(target);
    if (!point) return false;
    // Stored before navigation is told of the change; it holds the point navigation found, not the
    // raw target.
    m_destination = point;
    navigation.destinationChanged(*this);
    return true;
}

void NavMeshAgent::resetPath() {
    m_destination.reset();
    m_hasPath = false;
    runtime().navigation().destinationChanged(*this);
}

// Gives 0 without a path as well as on arrival, so 0 alone does not prove the agent got there.
float NavMeshAgent::remainingDistance() const {
    return m_hasPath ? runtime().navigation().remainingDistance(*this) : 0.0f;
}

void NavMeshAgent::onEnabled() {
    runtime().navigation().agentEnabled(*this);
}

// Clears the walk, so enabling the agent again does not resume the old destination.
void NavMeshAgent::onDisabled() {
    runtime().navigation().agentDisabled(*this);
    m_destination.reset();
    m_hasPath = false;
    m_velocity = glm::vec3(0.0f);
}

// Arrival overrides hasPath: the destination is dropped and the path flag cleared even if a path
// is reported.
void Navigation::reportWalk(NavMeshAgent& agent, bool hasPath, bool arrived, glm::vec3 velocity) {
    if (arrived) agent.m_destination.reset();
    agent.m_hasPath = hasPath && !arrived;
    agent.m_velocity = velocity;
}

} // namespace patrol
