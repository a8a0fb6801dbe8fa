#pragma once

#include "platform/object/Component.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace patrol {

class Npc;

// The NPCs of a scene, on its object named "NPC Manager": each NPC adds itself when its scene starts,
// and asks here for the closest enemy to take on. Entries whose NPC is gone are dropped as they are
// met.
class NpcRegistry : public Component {
public:
    static const ComponentType& componentType();

    void add(Npc& npc);
    std::size_t size() const { return m_npcs.size(); }

    // Gives `npc` the closest enemy within `range` of `position` as its target, or leaves its target
    // as it is when there is none:
    //   - other NPCs closer than the range that are up (their Npc enabled in an active object) and of
    //     a faction that `faction` fights: faction 1 fights 2 and 3, faction 2 fights 1 and 3,
    //     faction 3 fights all but 3, any other none; the nearest wins;
    //   - for every faction but 1 also the player, within the range cut, unless the NPC heard the
    //     player, by its `sneakRangeMod` while the player crouches and by three quarters of that
    //     while the player lies prone;
    //   - the player wins when closer than both its range and the nearest NPC (or the range, when
    //     no NPC qualifies); a hunter takes the player either way.
    void findClosestTarget(Npc& npc, glm::vec3 position, float range, std::int32_t faction);
    // Orders every NPC up that follows the player to `position`, running when `run` is set.
    void sendFollowers(glm::vec3 position, bool run);

private:
    std::vector<Handle<Npc>> m_npcs;
};

} // namespace patrol
