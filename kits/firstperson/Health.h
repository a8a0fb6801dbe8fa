#pragma once

#include "platform/object/Component.h"

#include <cstdint>

namespace patrol {

class Npc;

// The health of a character, and what a hit does to it. Every hit is counted; health goes down by
// the hit's damage and stops at 0.
//
// On an NPC (an Npc on the same object) a hit also marks the time it was attacked, may turn it
// against its attacker, and at 0 the NPC is down: its Npc component and its navigation-mesh agent are
// disabled, so it stops where it fell and the others let it go as a target. A hit by the player on
// an NPC that has the player behind it does `fromBehindFactor` times the damage.
//
// It turns against its attacker when it is not already turned (`damaged`), is not hunting the
// player, and had less than 65 % of its first health left before the hit: an NPC of another faction
// becomes its target; the player does too, and `playerAttacked` is set, unless it ignores friendly
// fire. On anything else (the officer) hits are only recorded: nothing here ends the player.
//
// Every hit also shows `hitIndicator` (the officer's red flash on the screen, when one is set) for
// `hitIndicatorTime` seconds after it.
class Health : public Component {
public:
    static const ComponentType& componentType();

    float hitPoints = 100.0f;
    float fromBehindFactor = 2.0f;
    Handle<SceneObject> hitIndicator;
    float hitIndicatorTime = 0.3f; // s

    // A hit of `damage` by `attacker`: the attacking NPC, or null for the player.
    void takeHit(float damage, Npc* attacker);

    // The health it had when it was made.
    float initialHitPoints() const { return m_initialHitPoints; }
    std::int32_t hitsTaken() const { return m_hits; }
    float lastHitTime() const { return m_lastHit; }
    bool down() const { return m_down; }

protected:
    void onCreated() override { m_initialHitPoints = hitPoints; }

private:
    void turnAgainst(Npc& self, Npc* attacker);
    void indicate();
    Sequence flash();

    float m_initialHitPoints = 100.0f;
    std::int32_t m_hits = 0;
    float m_lastHit = -1.0f;
    bool m_down = false;
    double m_indicatedUntil = 0.0; // the flash is up until then
    bool m_flashing = false;       // a flash sequence runs
};

} // namespace patrol
