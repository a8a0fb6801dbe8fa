/*
 * Takes hits for NPCs and for the officer alike: each is counted, timed and shown by the indicator
 * before the two cases part. Without an Npc only the health falls. With one, the hit may first
 * change its target, then lowers the health, and at 0 shuts the NPC down for good.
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
    // A negative or non-finite damage still counts as a hit but takes nothing, so `hitPoints` can
    // neither rise nor become NaN.
    if (!std::isfinite(damage) || damage < 0.0f) damage = 0.0f;
    ++m_hits;
    m_lastHit = time().now;
    indicate();
    Npc* self = getComponent<Npc>();
    if (!self) {
        hitPoints = std::max(0.0f, hitPoints - damage);
        return;
    }
    // Hits on a downed NPC are still counted and shown, but change neither its target nor its
    // health.
    if (m_down) return;
    self->attackedTime = time().now;
    // Comes before the damage, so the threshold sees the health from before this hit. From 100, a
    // hit of 40 does not turn the NPC; the next one finds 60, below 65, and does.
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
    show(hitIndicator);
    m_indicatedUntil = time().now + hitIndicatorTime;
    // A flash that is still up holds on for the new hit: hits that come in bursts start no sequence
    // each.
    if (!m_flashing) startSequence("HitIndicator", flash());
}

Sequence Health::flash() {
    struct Up {
        // Clears the flag however the sequence ends, even when stopped in mid-wait; left set, it
        // would keep later flashes from starting.
        bool& flashing;
        explicit Up(bool& up) : flashing(up) { flashing = true; }
        ~Up() { flashing = false; }
        Up(const Up&) = delete;
        Up& operator=(const Up&) = delete;
    } const up(m_flashing);
    // Waits again whenever a hit has moved the end. Hits at 1.0 and 1.2 s with 0.3 s each give a
    // wait until 1.3, then one until 1.5.
    for (double until = -1.0; until != m_indicatedUntil;) {
        until = m_indicatedUntil;
        co_await waitSeconds(until - time().now);
    }
    hide(hitIndicator);
}

void Health::turnAgainst(Npc& self, Npc* attacker) {
    if (self.damaged || self.huntPlayer || !(hitPoints < 0.65f * m_initialHitPoints)) return;
    if (attacker) {
        if (attacker == &self || attacker->factionNum == self.factionNum) return;
        self.targetNpc(*attacker);
    } else {
        if (self.ignoreFriendlyFire) return;
        self.targetPlayer();
        self.playerAttacked = true;
    }
    self.damaged = true;
}

} // namespace patrol
