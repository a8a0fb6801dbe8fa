#pragma once

#include "platform/object/Component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace patrol {

class Npc;
class WaypointGroup;

// Brings NPCs into play in the middle of a scene: copies of the prefab `npcPrefab`, made at its
// `spawnPoints` in turn, placed and turned as the point is. Spawning begins `startDelay` seconds
// after the spawner's object is shown, or, with `waitForOfficer`, after the officer walks into its
// trigger volume; then one NPC comes every `spawnInterval` seconds while fewer than `maxAlive` of
// its NPCs are up (0: no limit), until it has made `npcCount`.
//
// A new NPC first sets itself up as every NPC of a scene does, and spawns itself. In the same frame
// the spawner then makes it its own: `spawnerComponent`, `huntPlayer` when the spawner hunts,
// `spawned`, the next of `waypointGroups` in turn (none when the list is empty) with `firstWaypoint`,
// `walkOnPatrol` cleared so that it runs to its first waypoint and walks on from there, `standWatch`
// cleared; it spawns it again and sends a hunter running to where the officer is. An NPC of a group
// is not also ordered there: an ordered move ends a patrol where it arrives, and its patrol takes it
// to the group at a run anyway.
class NpcSpawner : public Component {
public:
    static const ComponentType& componentType();

    std::string npcPrefab;
    std::vector<Handle<SceneObject>> spawnPoints;
    std::vector<Handle<WaypointGroup>> waypointGroups;
    std::int32_t firstWaypoint = 1;
    bool huntPlayer = false;
    std::int32_t npcCount = 1;
    std::int32_t maxAlive = 0;
    float startDelay = 0.0f;    // s
    float spawnInterval = 1.0f; // s
    bool waitForOfficer = false;

    // Makes one NPC now, whatever the count and the limit say.
    void spawn();
    // NPCs made so far, and those of them still up (their NPC enabled in an active object).
    std::int32_t spawnedCount() const { return m_made; }
    std::int32_t aliveCount() const;

protected:
    void onEnabled() override;
    void onLateFrameUpdate() override;
    void onTriggerEntered(SceneObject& other) override;

private:
    Sequence spawning();
    void takeOver(Npc& npc);

    std::vector<Handle<Npc>> m_npcs;    // every NPC it made
    std::vector<Handle<Npc>> m_joining; // made, to be taken over once they have set themselves up
    std::int32_t m_made = 0;
    std::int32_t m_nextPoint = 0;
    std::int32_t m_nextGroup = 0;
    bool m_begun = false;
};

} // namespace patrol
