#pragma once

#include "npc/AICommands.h"

namespace patrol {

// A non-player character of the on-foot segments: a partner who follows the officer and stays where
// told, a guard who stands watch or patrols, a thief who hunts the officer, a gang member who fights
// the other gangs. It finds the officer through the on-foot camera, the other NPCs through the
// registry on "NPC Manager", and moves on its navigation-mesh agent. Factions: 1 is friendly to the
// officer, 2 fights the officer and factions 1 and 3, 3 fights every faction but its own.
//
// It is made of parts, each building on the one before: what it knows (AIState.h), how it moves
// (AIMotion.h), what it perceives (AIPerception.h), its routines (AIRoutines.h) and the commands it
// takes (AICommands.h). This last part sets it up and spawns it.
class AI final : public AICommands {
public:
    static const ComponentType& componentType();

    // Npc: starts its behaviour again from its first routine.
    void SpawnNPC() override;

protected:
    void onEnabled() override;
    void onStarted() override;
    void onDisabled() override;

private:
    void addSource(Handle<AudioSource>& source, float volume, std::size_t longestClipName);
};

} // namespace patrol
