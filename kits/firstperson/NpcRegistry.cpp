/*
 * Keeps handles to the NPCs added to it and searches them all on request, for followers to send or
 * for the closest enemy. Both searches first drop the entries whose NPC is gone, which is why
 * their loops use the handles without a null check. The player is not in the list and is weighed
 * separately, against the nearest NPC found.
 */
#include "kits/firstperson/NpcRegistry.h"

#include "kits/firstperson/Npc.h"
#include "kits/firstperson/Walker.h"
#include "platform/object/SceneObject.h"
#include "platform/object/TypeBuilder.h"

#include <glm/geometric.hpp>
#include <limits>

namespace patrol {

namespace {

// Not symmetrical for other numbers: faction 3 fights a faction 0, which itself fights nobody.
bool fights(std::int32_t faction, std::int32_t other) {
    switch (faction) {
    case 1:
        return other == 2 || other == 3;
    case 2:
        return other == 1 || other == 3;
    case 3:
        return other != 3;
    default:
        return false;
    }
}

} // namespace

const ComponentType& NpcRegistry::componentType() {
    static const ComponentType type =
        TypeBuilder<NpcRegistry>("NpcRegistry")
            .summary(
                "The NPCs of a scene, on its object named \"NPC Manager\": finds the closest enemy for each.")
            .build();
    return type;
}

void NpcRegistry::add(Npc& npc) {
    m_npcs.emplace_back(&npc);
}

void NpcRegistry::sendFollowers(glm::vec3 position, bool run) {
    std::erase_if(m_npcs, [](const Handle<Npc>& entry) { return !entry; });
    for (const Handle<Npc>& entry : m_npcs)
        if (Npc* npc = entry.get(); npc->isActiveAndEnabled() && npc->followsPlayer())
            npc->GoToPosition(position, run);
}

void NpcRegistry::findClosestTarget(Npc& npc, glm::vec3 position, float range, std::int32_t faction) {
    std::erase_if(m_npcs, [](const Handle<Npc>& entry) { return !entry; });
    Npc* nearest = nullptr;
    float nearestDistance = std::numeric_limits<float>::infinity();
    for (const Handle<Npc>& entry : m_npcs) {
        Npc* other = entry.get();
        // A downed NPC keeps its place here but is no enemy: taken, it would be let go at once.
        if (other == &npc || !other->isActiveAndEnabled() || !fights(faction, other->factionNum)) continue;
        const float distance = glm::distance(position, other->object().position());
        // Both comparisons are strict, so of two equally distant enemies the one added first is
        // kept.
        if (distance < range && distance < nearestDistance) {
            nearest = other;
            nearestDistance = distance;
        }
    }

    const SceneObject* player = npc.playerTransform.get();
    // Faction 1 never picks the player by distance; only `huntPlayer` below can make it do so.
    if (faction != 1 && player) {
        float playerRange = range;
        if (const Walker* walker = npc.playerWalker.get(); walker && !npc.heardPlayer) {
            // Prone is tested first and wins over crouched. With range 40 and `sneakRangeMod` 0.4,
            // a crouching player is noticed within 16 m and a prone one within 12 m. An NPC that
            // heard gunfire keeps the full 40.
            if (walker->prone)
                playerRange *= npc.sneakRangeMod * 0.75f;
            else if (walker->crouched)
                playerRange *= npc.sneakRangeMod;
        }
        const float distance = glm::distance(position, player->position());
        if (distance < playerRange && distance < (nearest ? nearestDistance : range)) {
            npc.targetPlayer();
            return;
        }
    }
    // A hunter takes the player at any distance, even when an enemy NPC is in range.
    if (npc.huntPlayer) {
        npc.targetPlayer();
        return;
    }
    // With no enemy found, the target the NPC already had is left alone.
    if (!nearest) return;
    npc.targetNpc(*nearest);
    npc.lastVisibleTargetPosition = nearest->eyePoint();
}

} // namespace patrol
