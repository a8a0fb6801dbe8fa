#pragma once

#include "platform/object/Component.h"
#include "platform/services/Physics.h"

#include <cstdint>

namespace patrol {

class Npc;

// An NPC's weapon. Told to fire, it fires a burst of `burstShots` shots `shotInterval` apart at the
// NPC's target, each a ray from the NPC's eyes to the point it aims at (the target plus its up
// direction times the NPC's `targetEyeHeight`), up to `range` metres. The first collider the ray
// meets that is not the NPC's own takes the hit: the Health on its object or the nearest parent
// with one loses `damage`. An order within `fireInterval` of the last is ignored, and so is one
// while the NPC has no target or is down; a downed NPC fires no more of its burst.
class NpcAttack : public Component {
public:
    static const ComponentType& componentType();

    float damage = 10.0f;
    std::int32_t burstShots = 1;
    float shotInterval = 0.1f; // s
    float fireInterval = 0.5f; // s
    float range = 100.0f;      // m
    std::int32_t hitLayers = allLayers;

    void fire();
    // Shots fired since the object was loaded.
    std::int32_t shotsFired() const { return m_shots; }

private:
    Sequence burst(std::int32_t shots);
    void shoot(Npc& npc);

    float m_lastOrder = -1e9f;
    std::int32_t m_shots = 0;
};

} // namespace patrol
