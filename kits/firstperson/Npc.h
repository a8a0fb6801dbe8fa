#pragma once

#include "kits/firstperson/WaypointGroup.h"
#include "platform/object/Component.h"
#include "platform/object/TypeBuilder.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <limits>

namespace patrol {

class AudioSource;
class NpcSpawner;
class Walker;

// A non-player character as the first-person kit sees it: the state that the kit's registry, damage,
// attack and move trigger read and write. The game's NPC component derives from it and runs the
// character; the kit asks no more of it than is declared here. Positions are world positions in
// metres, times are seconds of scaled game time.
class Npc : public Component {
public:
    // 1 friendly to the player, 2 hostile to the player and to factions 1 and 3, 3 hostile to every
    // faction but 3.
    std::int32_t factionNum = 1;
    bool huntPlayer = false;         // always pursues the player
    bool ignoreFriendlyFire = false; // hits by the player do not turn it against the player
    bool playerAttacked = false; // the player has hurt it, so a faction-1 NPC takes the player for an enemy
    bool damaged = false;        // a hit turned it against its attacker
    bool heardPlayer = false;    // it heard the player's gunfire
    bool playerIsBehind = false; // the player stood behind it at its last look
    bool followed = false;       // a move trigger has sent it somewhere
    float attackedTime = -16.0f; // of the last hit taken
    float attackTime = -16.0f;   // it counts as attacking until then
    float eyeHeight = 0.4f;      // m above its position
    glm::vec3 upVec{0.0f, 1.0f, 0.0f};
    float sneakRangeMod = 0.4f; // the share of the search range at which a crouching player is noticed

    // What a spawner sets before it spawns the NPC again: its maker, its patrol (the group, and the
    // waypoint to start at, counted from 1), and whether it runs there first or walks (`spawned`
    // NPCs walk once they reach a waypoint).
    Handle<NpcSpawner> spawnerComponent;
    bool spawned = false;
    Handle<WaypointGroup> waypointGroup;
    std::int32_t firstWaypoint = 1;
    bool walkOnPatrol = true;
    bool standWatch = false; // stands watch even with a waypoint group

    // What it is after: the player's transform, the player's lean point or another NPC's transform,
    // with the height above it to aim at; `TargetAIComponent` is the NPC when it is one.
    Handle<SceneObject> target;
    Handle<Npc> TargetAIComponent;
    float targetEyeHeight = 0.0f;
    glm::vec3 lastVisibleTargetPosition{0.0f};

    // The player, as the character found it, and its voice.
    Handle<SceneObject> playerTransform;
    Handle<Walker> playerWalker;
    Handle<AudioSource> vocalFx;

    // Starts the character's behaviour again from its first routine.
    virtual void SpawnNPC() = 0;
    // Orders it to `position`, running when `runToPos` is set; a turn under way ends.
    virtual void GoToPosition(glm::vec3 position, bool runToPos) = 0;
    // Turns it on the spot to face `position`, as the player's use turns it, ending a turn under way.
    virtual void turnTowards(glm::vec3 position) = 0;
    // Whether it follows the player.
    virtual bool followsPlayer() const = 0;

    // Position + up × eye height.
    glm::vec3 eyePoint() const;
    // Makes the player the target, aimed at a quarter of the player's capsule up.
    void targetPlayer();
    // Makes `other` the target, aimed at its eyes.
    void targetNpc(Npc& other);

protected:
    // The fields a scene sets, for the registry entry of the type that derives from this one.
    template <class T> static TypeBuilder<T>& sharedFields(TypeBuilder<T>& builder) {
        return builder.field("factionNum", static_cast<std::int32_t T::*>(&Npc::factionNum))
            .field("huntPlayer", static_cast<bool T::*>(&Npc::huntPlayer))
            .field("ignoreFriendlyFire", static_cast<bool T::*>(&Npc::ignoreFriendlyFire))
            .field("eyeHeight", static_cast<float T::*>(&Npc::eyeHeight))
            .within(0, 10)
            .field("sneakRangeMod", static_cast<float T::*>(&Npc::sneakRangeMod))
            .within(0, 1)
            .field("waypointGroup", static_cast<Handle<WaypointGroup> T::*>(&Npc::waypointGroup))
            .field("firstWaypoint", static_cast<std::int32_t T::*>(&Npc::firstWaypoint))
            .within(1, std::numeric_limits<std::int32_t>::max())
            .field("walkOnPatrol", static_cast<bool T::*>(&Npc::walkOnPatrol))
            .field("standWatch", static_cast<bool T::*>(&Npc::standWatch));
    }
};

} // namespace patrol
