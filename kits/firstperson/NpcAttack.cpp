/*
 * Turns an order to fire into a timed burst of rays from the NPC's eyes to its target. `fire`
 * limits how often orders are taken and starts the burst sequence, which calls `shoot` for each
 * shot. The NPC and its target are looked up anew for every shot, so a burst follows a change of
 * target and holds fire while the NPC is disabled.
 */
#include "kits/firstperson/NpcAttack.h"

#include "kits/firstperson/Health.h"
#include "kits/firstperson/Npc.h"
#include "platform/components/Collider.h"
#include "platform/object/Runtime.h"
#include "platform/object/SceneObject.h"
#include "platform/object/TypeBuilder.h"

#include <glm/geometric.hpp>
#include <optional>

namespace patrol {

const ComponentType& NpcAttack::componentType() {
    static const ComponentType type =
        TypeBuilder<NpcAttack>("NpcAttack")
            .summary("An NPC's weapon: fires bursts of shots along physics rays at the NPC's target.")
            .field("damage", &NpcAttack::damage)
            .field("burstShots", &NpcAttack::burstShots)
            .field("shotInterval", &NpcAttack::shotInterval)
            .field("fireInterval", &NpcAttack::fireInterval)
            .field("range", &NpcAttack::range)
            .field("hitLayers", &NpcAttack::hitLayers)
            .operation("fire", &NpcAttack::fire)
            .build();
    return type;
}

void NpcAttack::fire() {
    Npc* npc = getComponent<Npc>();
    if (!npc) reportSceneFault("the NPC of its object");
    if (!npc || !npc->isActiveAndEnabled() || !npc->target || time().now < m_lastOrder + fireInterval) return;
    // Only accepted orders move this time. With an interval of 0.5, an order taken at 2.0 blocks
    // others until 2.5, and refused ones do not prolong that.
    m_lastOrder = time().now;
    // A new order cuts off a burst still running: ten shots 0.1 s apart need 0.9 s, so an order
    // after 0.5 s replaces the rest.
    stopSequence("Burst");
    startSequence("Burst", burst(std::max<std::int32_t>(burstShots, 1)));
}

Sequence NpcAttack::burst(std::int32_t shots) {
    for (std::int32_t shot = 0; shot < shots; ++shot) {
        if (shot > 0) co_await waitSeconds(shotInterval);
        if (Npc* npc = getComponent<Npc>(); npc && npc->isActiveAndEnabled()) shoot(*npc);
    }
}

void NpcAttack::shoot(Npc& npc) {
    SceneObject* target = npc.target.get();
    if (!target) return;
    // Counts shots that miss as well, but not those skipped for want of a target.
    ++m_shots;
    const glm::vec3 eye = npc.eyePoint();
    const glm::vec3 aim = target->position() + target->up() * npc.targetEyeHeight;
    const glm::vec3 toAim = aim - eye;
    // Eye and aim point coincide, so there is no direction to normalize.
    if (glm::length(toAim) <= 1e-5f) return;
    // The first thing on the line of fire past the shooter's own body takes the shot.
    const OwnColliders own(object());
    const std::optional<RaycastHit> hit =
        runtime().physics().raycast(eye, glm::normalize(toAim), range, hitLayers, nullptr, &own);
    if (!hit) return;
    // Passing the shooter lets the struck NPC turn against it.
    if (Health* health = hit->collider->object().enclosing<Health>()) health->takeHit(damage, &npc);
}

} // namespace patrol
