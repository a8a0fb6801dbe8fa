#include "engine/detour/DetourNavigation.h"

#include "engine/detour/NavMeshBuilder.h"
#include "engine/detour/NavMeshCache.h"
#include "engine/detour/WalkableGeometry.h"
#include "platform/components/Collider.h"
#include "platform/components/NavMeshAgent.h"
#include "platform/object/Runtime.h"
#include "platform/object/SceneObject.h"
#include "platform/services/Log.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>
#include <limits>
#include <unordered_map>
#include <vector>

namespace patrol {

namespace {

constexpr float onMeshRange = 1.0f;
constexpr float destinationRange = 4.0f;
constexpr float arrivalDistance = 0.1f;
// Below this speed an agent keeps its heading, so that it does not spin while it settles.
constexpr float turningSpeed = 0.1f;
constexpr int queryNodes = 2048;
constexpr int firstCrowdCapacity = 64;
// The crowd finds an agent's neighbours in a grid of cells three times this across. Sized as the
// agents (0.5 m), a walker's search for neighbours 12 radii round it looks at 49 cells; at 1.6 m, 9.
constexpr float neighbourGridRadius = 1.6f;
constexpr int longestStraightPath = 256;

// Detour objects come from the library's own allocator, so they have to go back through its
// matching free functions and not through delete.
struct DetourDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};
template <class T> using Owned = std::unique_ptr<T, DetourDeleter>;

glm::vec3 toGlm(const float* v) {
    return {v[0], v[1], v[2]};
}

bool finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Infinity and NaN become 0 as well, so an infinite speed makes an agent stand still instead of
// putting a non-finite number into the crowd.
float atLeastZero(float value) {
    return std::isfinite(value) ? std::max(value, 0.0f) : 0.0f;
}

// The settings an agent walks with, as handed to the crowd.
struct Walk {
    float speed = 0.0f;
    float acceleration = 0.0f;
    float radius = 0.0f;
    bool standing = false; // held, or with nowhere to go
    bool operator==(const Walk&) const = default;
};

Walk walkOf(const NavMeshAgent& agent) {
    return {agent.isStopped ? 0.0f : atLeastZero(agent.speed), atLeastZero(agent.acceleration),
            std::max(atLeastZero(agent.radius), 0.01f), agent.isStopped || !agent.destination()};
}

dtCrowdAgentParams crowdParams(const Walk& walk) {
    dtCrowdAgentParams params{};
    params.radius = walk.radius;
    params.height = bake::agentHeight;
    params.maxAcceleration = walk.acceleration;
    params.maxSpeed = walk.speed;
    params.pathOptimizationRange = walk.radius * 30.0f;
    params.separationWeight = 2.0f;
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = 0;
    if (walk.standing) {
        // A standing agent plans no steps and looks for no neighbours: it brakes to a stand and holds
        // its place, and those who walk steer round it and keep clear of it. Many NPCs stand much of
        // the time, and steering and the search for neighbours are most of what the crowd costs.
        params.collisionQueryRange = 0.0f;
        params.updateFlags = 0;
    } else {
        params.collisionQueryRange = walk.radius * 12.0f;
        params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                             DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    }
    return params;
}

// Turns the object about the vertical towards its horizontal velocity, by at most `degrees`.
void turnTowards(SceneObject& object, glm::vec3 velocity, float degrees) {
    if (velocity.x * velocity.x + velocity.z * velocity.z < turningSpeed * turningSpeed) return;
    const glm::vec3 forward = object.forward();
    const float current = glm::degrees(std::atan2(forward.x, forward.z));
    const float wanted = glm::degrees(std::atan2(velocity.x, velocity.z));
    // The remainder lies between -180 and 180, which picks the shorter way round: from 170 to -170
    // the plain difference is -340, and the turn becomes 20.
    float turn = std::remainder(wanted - current, 360.0f);
    turn = std::clamp(turn, -degrees, degrees);
    // The rotation is made anew from the heading alone, so any pitch or roll the object had is
    // dropped.
    object.setRotation(glm::angleAxis(glm::radians(current + turn), glm::vec3(0.0f, 1.0f, 0.0f)));
}

} // namespace

struct AgentRecord {
    std::uint64_t serial = 0; // enabling order: the order agents join the crowd and move in
    NavMeshAgent* agent = nullptr;
    int crowdIndex = -1;    // -1: not in the crowd, as it is not on the mesh
    glm::vec3 placed{0.0f}; // where the object stood after the last move, to tell moves by code
    float lift = 0.0f;      // the object's height over the mesh where it joined: at most one cell below
    Walk walk;              // as last handed to the crowd
    bool hasPath = false;
    // Keeps the off-mesh error to one per record and mesh: join sets it, and install clears it for
    // the next mesh.
    bool reportedOffMesh = false;
};

class DetourNavigation::Scene {
public:
    Scene(Log& log, Runtime& runtime, const std::filesystem::path& cacheFolder)
        : m_log(log), m_runtime(runtime) {
        if (!cacheFolder.empty()) m_cache.emplace(cacheFolder, log);
    }

    void geometryChanged(const Collider& collider) {
        if (shapesNavigation(collider)) m_geometryChanged = true;
    }
    void areasChanged() { m_geometryChanged = true; }

    void agentEnabled(NavMeshAgent& agent) {
        if (m_agentIndex.contains(&agent)) return;
        // This has to come before the record is listed: install joins the listed agents, and the
        // join below would then add this one to the crowd a second time.
        ensureMesh();
        auto record = std::make_unique<AgentRecord>();
        record->serial = m_nextSerial++;
        record->agent = &agent;
        m_agentIndex.emplace(&agent, record.get());
        m_agents.push_back(std::move(record));
        join(*m_agents.back());
    }

    // Leaves the crowd while the record still exists, then destroys the record. The index entry
    // goes last, because the search through m_agents reads the record's address from it.
    void agentDisabled(NavMeshAgent& agent) {
        auto found = m_agentIndex.find(&agent);
        if (found == m_agentIndex.end()) return;
        leave(*found->second);
        std::erase_if(m_agents, [&](const auto& record) { return record.get() == found->second; });
        m_agentIndex.erase(found);
    }

    std::optional<glm::vec3> nearestPoint(glm::vec3 point, float range) {
        dtPolyRef ref = 0;
        return nearest(point, range, ref);
    }

    bool onMesh(const NavMeshAgent& agent) {
        return nearestPoint(agent.object().position(), onMeshRange).has_value();
    }

    std::optional<glm::vec3> destinationPoint(glm::vec3 point) {
        return nearestPoint(point, destinationRange);
    }

    // An agent that is not enabled or not in the crowd needs nothing here, as join reads the
    // destination when it gets in. Clearing the destination drops hasPath at once; with a new one
    // it keeps its value until the next step looks at the crowd's state.
    void destinationChanged(NavMeshAgent& agent) {
        auto found = m_agentIndex.find(&agent);
        if (found == m_agentIndex.end()) return;
        if (!agent.destination()) found->second->hasPath = false;
        request(*found->second);
    }

    // Adds up the legs between the corners of the straightened corridor, measured to the
    // corridor's target and not to the agent's destination. Corners at (0,0,0), (3,0,0) and
    // (3,0,4), with the agent on the first, give 0 + 3 + 4 = 7. It is 0 for an agent outside the
    // crowd.
    float remainingDistance(const NavMeshAgent& agent) {
        auto found = m_agentIndex.find(&agent);
        if (found == m_agentIndex.end() || found->second->crowdIndex < 0 || !m_crowd) return 0.0f;
        const dtCrowdAgent& crowdAgent = *m_crowd->getAgent(found->second->crowdIndex);
        const dtPathCorridor& corridor = crowdAgent.corridor;
        if (corridor.getPathCount() == 0) return 0.0f;
        std::array<float, 3 * longestStraightPath> points{};
        std::array<unsigned char, longestStraightPath> flags{};
        std::array<dtPolyRef, longestStraightPath> refs{};
        // Stays 0 when no straight path is found; the loop is then skipped and the straight line
        // from agent to target is the answer.
        int count = 0;
        m_query->findStraightPath(crowdAgent.npos, corridor.getTarget(), corridor.getPath(),
                                  corridor.getPathCount(), points.data(), flags.data(), refs.data(), &count,
                                  longestStraightPath);
        float distance = 0.0f;
        const float* from = crowdAgent.npos;
        for (int i = 0; i < count; ++i) {
            distance += dtVdist(from, &points[3 * static_cast<std::size_t>(i)]);
            from = &points[3 * static_cast<std::size_t>(i)];
        }
        // A path longer than the buffer: the rest as the crow flies.
        if (count == 0 || !(flags[static_cast<std::size_t>(count - 1)] & DT_STRAIGHTPATH_END))
            distance += dtVdist(from, corridor.getTarget());
        return distance;
    }

    void step(float seconds) {
        // The negated comparison turns away NaN along with zero and negative times. With no agents
        // the mesh is not even brought up to date; that waits for a call that needs it.
        if (m_agents.empty() || !(seconds > 0.0f) || !ensureMesh()) return;
        // All agents are brought up to date before the crowd moves, so that they avoid each other
        // by their present places and settings.
        for (const auto& record : m_agents)
            follow(*record);
        m_crowd->update(seconds, nullptr);
        for (const auto& record : m_agents)
            if (record->crowdIndex >= 0) moved(*record, seconds);
    }

    Stats stats;

private:
    // Brings the mesh up to date with the geometry; false when there is none.
    bool ensureMesh() {
        if (std::exchange(m_geometryChanged, false)) {
            WalkableGeometry geometry = gatherGeometry(m_runtime);
            if (!m_meshFrom || geometry != *m_meshFrom) {
                std::optional<NavMeshData> kept = m_cache ? m_cache->load(geometry) : std::nullopt;
                if (kept) ++stats.loads;
                const NavMeshData data = kept ? std::move(*kept) : build(geometry);
                if (data.tiles.empty())
                    m_log.error(
                        "navigation: nothing loaded has walkable ground (a mesh collider with triangles "
                        "sloping by at most 45 degrees and 2 m of room above them); agents stay where they "
                        "are");
                m_meshFrom = std::move(geometry);
                install(data);
            }
        }
        return m_crowd != nullptr;
    }

    // An empty result is not stored, so the cache holds no entry for geometry without walkable
    // ground from here.
    NavMeshData build(const WalkableGeometry& geometry) {
        NavMeshData data = buildNavMesh(geometry, m_log);
        ++stats.builds;
        if (m_cache && !data.tiles.empty()) m_cache->store(geometry, data);
        return data;
    }

    void install(const NavMeshData& data) {
        // The indices point into the crowd that is about to be freed, so they are void from here
        // on; the joins at the end hand out new ones.
        for (const auto& record : m_agents) {
            record->crowdIndex = -1;
            record->reportedOffMesh = false;
        }
        // The crowd and the query both hold pointers to the mesh, so they go before it.
        m_crowd.reset();
        m_query.reset();
        m_mesh.reset();
        m_cellHeight = data.cellHeight;
        // Leaving here, or at a failure below, keeps m_crowd null, which ensureMesh reports as
        // having no mesh.
        if (data.tiles.empty()) return;

        dtNavMeshParams params{};
        dtVcopy(params.orig, &data.origin.x);
        params.tileWidth = data.tileWidth;
        params.tileHeight = data.tileWidth;
        params.maxTiles = data.maxTiles;
        params.maxPolys = data.maxPolygons;
        Owned<dtNavMesh> mesh(dtAllocNavMesh());
        if (!mesh || dtStatusFailed(mesh->init(&params))) {
            m_log.error("navigation: the mesh could not be set up");
            return;
        }
        for (const std::vector<unsigned char>& tile : data.tiles) {
            // DT_TILE_FREE_DATA makes the mesh the owner of the buffer, to be released with
            // dtFree. It therefore needs a copy from dtAlloc and cannot be given the vector's
            // memory.
            auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
            if (!copy) continue;
            std::memcpy(copy, tile.data(), tile.size());
            if (dtStatusFailed(
                    mesh->addTile(copy, static_cast<int>(tile.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
                // A tile that was refused has not changed owner, so the copy is still ours to
                // free. The remaining tiles are added all the same.
                dtFree(copy);
                m_log.error("navigation: a tile of the mesh could not be added");
            }
        }
        Owned<dtNavMeshQuery> query(dtAllocNavMeshQuery());
        if (!query || dtStatusFailed(query->init(mesh.get(), queryNodes))) {
            m_log.error("navigation: the mesh query could not be set up");
            return;
        }
        // Moving the owning pointer leaves the mesh at its address, so the pointer the query took
        // in init stays good.
        m_mesh = std::move(mesh);
        m_query = std::move(query);
        // Room for every listed agent, as a power of two: 10 agents get 64 places and 100 get 128,
        // so the joins below need not grow the crowd.
        makeCrowd(std::max<int>(firstCrowdCapacity, static_cast<int>(std::bit_ceil(m_agents.size()))));
        for (const auto& record : m_agents)
            join(*record);
    }

    bool makeCrowd(int capacity) {
        Owned<dtCrowd> crowd(dtAllocCrowd());
        if (!crowd || !crowd->init(capacity, neighbourGridRadius, m_mesh.get())) {
            m_log.error("navigation: the crowd of " + std::to_string(capacity) +
                        " agents could not be set up");
            return false;
        }
        // The lightest steering under which the range's and the levels' NPCs still go where they went
        // with finer steering: five directions on one ring, refined three times, so 18 velocities
        // tried for each walking agent a frame (45 at 7, 2 and 3). With fewer refinements an agent
        // sent to an end by an edge or inside an obstacle stops short of it.
        dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
        avoidance.velBias = 0.5f;
        avoidance.adaptiveDivs = 5;
        avoidance.adaptiveRings = 1;
        avoidance.adaptiveDepth = 3;
        crowd->setObstacleAvoidanceParams(0, &avoidance);
        m_crowd = std::move(crowd);
        m_crowdCapacity = capacity;
        return true;
    }

    // A crowd twice the size, with every agent where it was, at the speed it had.
    bool growCrowd() {
        // Places and velocities are copied out first, because makeCrowd frees the old crowd and
        // its agents with it.
        std::vector<std::pair<AgentRecord*, std::array<float, 6>>> kept;
        for (const auto& record : m_agents)
            if (record->crowdIndex >= 0) {
                const dtCrowdAgent& crowdAgent = *m_crowd->getAgent(record->crowdIndex);
                kept.push_back({record.get(),
                                {crowdAgent.npos[0], crowdAgent.npos[1], crowdAgent.npos[2],
                                 crowdAgent.vel[0], crowdAgent.vel[1], crowdAgent.vel[2]}});
            }
        if (!makeCrowd(m_crowdCapacity * 2)) return false;
        for (auto& [record, state] : kept) {
            const dtCrowdAgentParams params = crowdParams(record->walk);
            // The new crowd gives out its own index, and starts the agent at rest and without a
            // target. Hence the velocity is written back and the destination requested again; an
            // agent it refuses is left out with a negative index.
            record->crowdIndex = m_crowd->addAgent(state.data(), &params);
            if (record->crowdIndex < 0) continue;
            dtVcopy(m_crowd->getEditableAgent(record->crowdIndex)->vel, state.data() + 3);
            request(*record);
        }
        return true;
    }

    // The range is half the side of a box and not a radius: with a range of 1, ground 0.9 away
    // along both x and z is still found, though it is about 1.27 off. On success `ref` names the
    // polygon the point lies on; otherwise it is 0.
    std::optional<glm::vec3> nearest(glm::vec3 point, float range, dtPolyRef& ref) {
        ref = 0;
        if (!ensureMesh() || !finite(point) || !(range >= 0.0f)) return std::nullopt;
        const float extents[3] = {range, range, range};
        float found[3];
        // Detour reports success even when the box holds no polygon, leaving `ref` at 0 and
        // `found` unset, so both have to be tested.
        if (dtStatusFailed(m_query->findNearestPoly(&point.x, extents, &m_filter, &ref, found)) || !ref)
            return std::nullopt;
        return toGlm(found);
    }

    // Expects a record that is not in the crowd, or the agent would be added twice.
    void join(AgentRecord& record) {
        const glm::vec3 position = record.agent->object().position();
        // Noted even if joining fails, so that follow does not search again each step: the next
        // try comes when the object is moved or a new mesh is installed.
        record.placed = position;
        dtPolyRef ref = 0;
        const std::optional<glm::vec3> point = m_crowd ? nearest(position, onMeshRange, ref) : std::nullopt;
        if (!point) {
            if (m_crowd && !std::exchange(record.reportedOffMesh, true))
                m_log.error(
                    "\"" + record.agent->object().path() +
                    "\": NavMeshAgent is not on the navigation mesh (none within 1 m); it stays where it is "
                    "until it is moved onto it");
            return;
        }
        const auto inCrowd =
            std::count_if(m_agents.begin(), m_agents.end(), [](const auto& r) { return r->crowdIndex >= 0; });
        // The joining agent still has index -1 here, so growCrowd does not carry it over and it is
        // added just once below. With 64 of 64 places taken, the 65th agent doubles the crowd to
        // 128.
        if (inCrowd >= m_crowdCapacity && !growCrowd()) return;
        record.walk = walkOf(*record.agent);
        const dtCrowdAgentParams params = crowdParams(record.walk);
        record.crowdIndex = m_crowd->addAgent(&point->x, &params);
        // With cells 0.2 high, an object 0.05 below the mesh keeps its -0.05, one 0.5 below gets
        // -0.2, and one 0.5 above gets 0 and so comes down onto the mesh.
        record.lift = std::clamp(position.y - point->y, -m_cellHeight, 0.0f);
        request(record);
    }

    void leave(AgentRecord& record) {
        if (record.crowdIndex >= 0 && m_crowd) m_crowd->removeAgent(record.crowdIndex);
        record.crowdIndex = -1;
    }

    // The target is the mesh point nearest to the destination. With no destination, or none within
    // reach of the mesh, the old target is dropped, so that the agent does not walk on to a place
    // it was no longer sent to.
    void request(AgentRecord& record) {
        if (record.crowdIndex < 0) return;
        const std::optional<glm::vec3> destination = record.agent->destination();
        dtPolyRef ref = 0;
        const std::optional<glm::vec3> point =
            destination ? nearest(*destination, destinationRange, ref) : std::nullopt;
        if (point)
            m_crowd->requestMoveTarget(record.crowdIndex, ref, &point->x);
        else
            m_crowd->resetMoveTarget(record.crowdIndex);
    }

    // Takes up what changed of the agent since the last move: a move by code, its settings.
    void follow(AgentRecord& record) {
        // An exact comparison works because `placed` holds what the object itself returned.
        // Joining afresh starts the agent at rest from its new place, and is also how an agent
        // gets in that was off the mesh before.
        if (record.agent->object().position() != record.placed) {
            leave(record);
            join(record);
        }
        if (record.crowdIndex < 0) return;
        const Walk walk = walkOf(*record.agent);
        // Settings go to the crowd just when they differ. An agent outside it was passed over
        // above, as join reads them anew.
        if (walk == record.walk) return;
        record.walk = walk;
        const dtCrowdAgentParams params = crowdParams(walk);
        m_crowd->updateAgentParameters(record.crowdIndex, &params);
    }

    // Puts the object where the crowd took the agent, and reports the walk.
    void moved(AgentRecord& record, float seconds) {
        const dtCrowdAgent& crowdAgent = *m_crowd->getAgent(record.crowdIndex);
        NavMeshAgent& agent = *record.agent;
        SceneObject& object = agent.object();
        const glm::vec3 position = toGlm(crowdAgent.npos) + glm::vec3(0.0f, record.lift, 0.0f);
        if (position != record.placed) {
            object.setPosition(position);
            // Read back from the object and not taken from `position`: if the object returned a
            // slightly rounded value, follow would take the difference for a move by code and
            // rejoin the agent every step.
            record.placed = object.position();
        }
        const glm::vec3 velocity = toGlm(crowdAgent.vel);
        // The angular speed is in degrees per second: 120 over a step of 0.02 s allows a turn of
        // 2.4 degrees.
        turnTowards(object, velocity, atLeastZero(agent.angularSpeed) * seconds);

        switch (crowdAgent.targetState) {
        case DT_CROWDAGENT_TARGET_VALID:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
            record.hasPath = true;
            break;
        case DT_CROWDAGENT_TARGET_REQUESTING:
            break; // the last path, if any, is followed until the new one is planned
        default:
            record.hasPath = false;
        }
        // The crowd keeps agents a little off the mesh's edges, so an end by an edge is reached once the
        // agent has all but stopped short of it.
        const float toEnd = dtVdist(crowdAgent.npos, crowdAgent.corridor.getTarget());
        // With a radius of 0.5 and a speed of 3, the agent has arrived within 0.1 of the end at
        // any speed, or within 0.5 once slower than 0.3. A stopped agent has a walk speed of 0,
        // which no velocity is below, so only the first test can hold for it.
        const bool arrived = record.hasPath && crowdAgent.targetState == DT_CROWDAGENT_TARGET_VALID &&
                             (toEnd <= arrivalDistance || (toEnd <= record.walk.radius &&
                                                           glm::length(velocity) < 0.1f * record.walk.speed));
        if (arrived) {
            // Without a target the next step finds no path, so one request does not report its
            // arrival twice.
            m_crowd->resetMoveTarget(record.crowdIndex);
            record.hasPath = false;
        }
        reportWalk(agent, record.hasPath, arrived, velocity);
    }

    Log& m_log;
    Runtime& m_runtime;
    std::optional<NavMeshCache> m_cache;
    // Starts out true so that the first call needing the mesh gathers the geometry.
    bool m_geometryChanged = true;
    std::optional<WalkableGeometry> m_meshFrom; // the geometry the mesh was last built from
    float m_cellHeight = bake::leastCellHeight;
    // The order of these three matters: members are destroyed last to first, so the crowd and the
    // query go before the mesh they point to.
    Owned<dtNavMesh> m_mesh;
    Owned<dtNavMeshQuery> m_query;
    Owned<dtCrowd> m_crowd;
    int m_crowdCapacity = 0;
    dtQueryFilter m_filter;
    std::uint64_t m_nextSerial = 1;
    // Records are held by pointer so that their addresses, which m_agentIndex keeps, survive when
    // the vector grows or closes a gap.
    std::vector<std::unique_ptr<AgentRecord>> m_agents; // by serial
    std::unordered_map<const NavMeshAgent*, AgentRecord*> m_agentIndex;
};

DetourNavigation::DetourNavigation(Log& log, Runtime& runtime, const std::filesystem::path& cacheFolder)
    : m_scene(std::make_unique<Scene>(log, runtime, cacheFolder)) {}

// Defined here, where Scene is a complete type, as the unique_ptr needs that to delete it.
DetourNavigation::~DetourNavigation() = default;

void DetourNavigation::step(float seconds) {
    m_scene->step(seconds);
}

const DetourNavigation::Stats& DetourNavigation::stats() const {
    return m_scene->stats;
}

std::optional<glm::vec3> DetourNavigation::nearestPoint(glm::vec3 point, float range) {
    return m_scene->nearestPoint(point, range);
}

void DetourNavigation::colliderEnabled(Collider& collider) {
    m_scene->geometryChanged(collider);
}

// Handled just like enabling: either way the geometry is gathered whole again, so which collider
// changed does not matter.
void DetourNavigation::colliderDisabled(Collider& collider) {
    m_scene->geometryChanged(collider);
}

void DetourNavigation::walkableAreaChanged(WalkableArea&) {
    m_scene->areasChanged();
}

void DetourNavigation::agentEnabled(NavMeshAgent& agent) {
    m_scene->agentEnabled(agent);
}

void DetourNavigation::agentDisabled(NavMeshAgent& agent) {
    m_scene->agentDisabled(agent);
}

bool DetourNavigation::onMesh(const NavMeshAgent& agent) {
    return m_scene->onMesh(agent);
}

std::optional<glm::vec3> DetourNavigation::destinationPoint(glm::vec3 point) {
    return m_scene->destinationPoint(point);
}

void DetourNavigation::destinationChanged(NavMeshAgent& agent) {
    m_scene->destinationChanged(agent);
}

float DetourNavigation::remainingDistance(const NavMeshAgent& agent) {
    return m_scene->remainingDistance(agent);
}

} // namespace patrol
