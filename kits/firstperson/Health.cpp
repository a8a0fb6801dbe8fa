/*
 * Applies hits to a character. Each hit is first counted, timed and flashed on the indicator;
 * without an Npc on the object only the health then drops. For an NPC the hit may also change its
 * target before the damage is taken off, and reaching 0 switches its behaviour and navigation off
 * for good as far as this code goes.
 */
#include "kits/firstperson/Health.h"

#include "kits/firstperson/Npc.h"
#include "platform/components/NavMeshAgent.h"
#include "platform/object/SceneObject.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>
#include <cmath>

namespace patrol {

const ComponentType& Health::componentType() {
    static const ComponentType type = TypeBuilder<Health>("Health")
                                          .summary("An NPC's or the officer's health: hits lower it, and an "
                                                   "NPC hit hard enough turns against its attacker.")
                                          .field("hitPoints", &Health::hitPoints)
                                          .field("fromBehindFactor", &Health::fromBehindFactor)
                                          .field("hitIndicator", &Health::hitIndicator)
                                          .field("hitIndicatorTime", &Health::hitIndicatorTime)
                                          .build();
    return type;
}

void Health::takeHit(float damage, Npc* attacker) {
    // A negative or non-finite damage becomes 0, so it can neither heal nor corrupt the health,
    // yet it still counts as a hit.
    if (!std::isfinite(damage) || damage < 0.0f) damage = 0.0f;
    ++m_hits;
    m_lastHit = time().now;
    indicate();
    Npc* self = getComponent<Npc>();
    if (!self) {
        hitPoints = std::max(0.0f, hitPoints - damage);
        return;
    }
    // An NPC already down still records and shows hits, but no longer picks targets or loses
    // health.
    if (m_down) return;
    self->attackedTime = time().now;
    // Must come before the subtraction, as the threshold looks at health before this hit: from
    // 100, a first hit of 50 does not turn the NPC, but the next one does, since 50 is below 65.
    turnAgainst(*self, attacker);
    if (!attacker && self->playerIsBehind) damage *= fromBehindFactor;
    hitPoints = std::max(0.0f, hitPoints - damage);
    if (hitPoints > 0.0f) return;
    m_down = true;
    self->setEnabled(false);
    if (NavMeshAgent* agent = getComponent<NavMeshAgent>()) agent->setEnabled(false);
}

void Health::indicate() {
    if (!hitIndicator || !object().activeInHierarchy()) return;
    // The running flash is stopped first, or its end would hide the indicator early: with 0.3 s, a
    // second hit 0.2 s after the first keeps it shown until 0.5 s.
    stopSequence("HitIndicator");
    startSequence("HitIndicator", flash(hitIndicatorTime));
}

Sequence Health::flash(float seconds) {
    show(hitIndicator);
    co_await waitSeconds(seconds);
    hide(hitIndicator);
}

void Health::turnAgainst(Npc& self, Npc* attacker) {
    if (self.damaged || self.huntPlayer || !(hitPoints < 0.65f * m_initialHitPoints)) return;
    if (attacker) {
        // Hits by itself or by its own faction leave the NPC unturned, so a later hit by someone
        // else can still turn it.
        if (attacker == &self || attacker->factionNum == self.factionNum) return;
        self.targetNpc(*attacker);
    } else {
        if (self.ignoreFriendlyFire) return;
        self.targetPlayer();
        self.playerAttacked = true;
    }
    // Reached only once a target was set; from then on further hits do not change the target here.
    self.damaged = true;
}

} // namespace patrol
