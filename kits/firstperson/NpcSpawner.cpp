/*
 * Makes NPCs over time and sets each one up in two stages. A sequence, started by enabling or by
 * the officer's entry, calls spawn(), which places a copy of the prefab and queues it in
 * m_joining. The late frame update empties that queue and passes the NPCs that are up to
 * takeOver(), which replaces their patrol settings and spawns them again. m_made ends the
 * sequence; m_npcs serves the count of those still up.
 */
#include "kits/firstperson/NpcSpawner.h"

#include "kits/firstperson/Npc.h"
#include "kits/firstperson/Officer.h"
#include "kits/firstperson/WaypointGroup.h"
#include "platform/object/Runtime.h"
#include "platform/object/SceneObject.h"
#include "platform/object/Text.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace patrol {

namespace {

// A spawner makes at most this many NPCs, far beyond what a level meets; its delays are at most an
// hour (s).
constexpr double mostNpcs = 10000;
constexpr double longest = 3600;

} // namespace

const ComponentType& NpcSpawner::componentType() {
    static const ComponentType type =
        TypeBuilder<NpcSpawner>("NpcSpawner")
            .summary("Brings copies of an NPC prefab into play at its spawn points, "
                     "patrolling its waypoint groups or hunting the officer.")
            .field("npcPrefab", &NpcSpawner::npcPrefab)
            .namesPrefab()
            .field("spawnPoints", &NpcSpawner::spawnPoints)
            .atLeast(1)
            .field("waypointGroups", &NpcSpawner::waypointGroups)
            .field("firstWaypoint", &NpcSpawner::firstWaypoint)
            .within(1, std::numeric_limits<std::int32_t>::max())
            .field("huntPlayer", &NpcSpawner::huntPlayer)
            .field("npcCount", &NpcSpawner::npcCount)
            .within(0, mostNpcs)
            .countsCopies()
            .field("maxAlive", &NpcSpawner::maxAlive)
            .within(0, mostNpcs)
            .field("startDelay", &NpcSpawner::startDelay)
            .within(0, longest)
            .field("spawnInterval", &NpcSpawner::spawnInterval)
            .within(0, longest)
            .field("waitForOfficer", &NpcSpawner::waitForOfficer)
            .operation("spawn", &NpcSpawner::spawn)
            .build();
    return type;
}

std::int32_t NpcSpawner::aliveCount() const {
    return static_cast<std::int32_t>(std::count_if(m_npcs.begin(), m_npcs.end(), [](const Handle<Npc>& npc) {
        const Npc* up = npc.get();
        return up && up->isActiveAndEnabled();
    }));
}

// Stopping first keeps a second loop from running beside one still going. A restart waits out
// startDelay again but keeps m_made: with npcCount 5 and 3 made, 2 more follow.
void NpcSpawner::onEnabled() {
    if (waitForOfficer && !m_begun) return;
    stopSequence("Spawning");
    startSequence("Spawning", spawning());
}

void NpcSpawner::onTriggerEntered(SceneObject& other) {
    // Several colliders of the officer's rig may enter, so m_begun lets only the first start the
    // loop. An entry while disabled leaves it unset, and a later one still counts.
    if (!waitForOfficer || m_begun || !isActiveAndEnabled() || !isOfficer(other)) return;
    m_begun = true;
    startSequence("Spawning", spawning());
}

Sequence NpcSpawner::spawning() {
    if (startDelay > 0.0f) co_await waitSeconds(startDelay);
    while (m_made < npcCount) {
        // At the limit the loop only polls: with maxAlive 2 and both up, it looks again every
        // spawnInterval. A spawn() that makes nothing leaves m_made alone and is retried the same
        // way.
        if (maxAlive <= 0 || aliveCount() < maxAlive) spawn();
        co_await waitSeconds(spawnInterval);
    }
}

void NpcSpawner::spawn() {
    const auto points = static_cast<std::int32_t>(spawnPoints.size());
    // Three points are taken as 0, 1, 2, 0. The turn moves on even when the point is gone, so the
    // next call tries the one after it.
    const std::int32_t index = points > 0 ? std::exchange(m_nextPoint, (m_nextPoint + 1) % points) : 0;
    const SceneObject* point = at(spawnPoints, index);
    if (!point) return;
    SceneObject* body = runtime().instantiate(npcPrefab, point->position(), point->rotation());
    if (!body) return;
    Npc* npc = body->getComponent<Npc>();
    if (!npc) {
        reportSceneFault("NPC of npcPrefab " + inQuotes(npcPrefab));
        runtime().destroy(*body);
        return;
    }
    ++m_made;
    m_npcs.emplace_back(npc);
    m_joining.emplace_back(npc);
}

// A new NPC joins the scene at the set point after the step that made it, and sets itself up there;
// the late frame update comes after every step that spawns.
void NpcSpawner::onLateFrameUpdate() {
    if (m_joining.empty()) return;
    // The queue is swapped for an empty one first, so an NPC queued during a takeover waits for
    // the next late update instead of changing the list being walked.
    for (const Handle<Npc>& joining : std::exchange(m_joining, {}))
        if (Npc* npc = joining.get(); npc && npc->isActiveAndEnabled()) takeOver(*npc);
}

// The settings go in before SpawnNPC() so that this second spawning runs with them. huntPlayer is
// only switched on here, so a prefab that hunts by itself stays a hunter.
void NpcSpawner::takeOver(Npc& npc) {
    npc.spawnerComponent = this;
    if (huntPlayer) npc.huntPlayer = true;
    npc.spawned = true;
    npc.waypointGroup = {};
    if (const auto groups = static_cast<std::int32_t>(waypointGroups.size()); groups > 0)
        npc.waypointGroup = at(waypointGroups, std::exchange(m_nextGroup, (m_nextGroup + 1) % groups));
    npc.walkOnPatrol = false;
    npc.firstWaypoint = firstWaypoint;
    npc.standWatch = false;
    npc.SpawnNPC();
    if (!npc.huntPlayer) return;
    if (const SceneObject* player = npc.playerTransform.get()) npc.GoToPosition(player->position(), true);
}

} // namespace patrol
