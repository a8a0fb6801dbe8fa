/*
 * Turns each frame's buttons into timed shots and swings. handle() keeps the trigger and interval
 * state and picks the attack; shots, a gun's melee blow and the delayed end of a melee swing all
 * land through strike(), which looks along the shooter's crosshair and damages a Health. Shots and
 * swings share lastShotTime, so each holds back the other.
 */
#include "kits/firstperson/Weapon.h"

#include "kits/firstperson/Health.h"
#include "kits/firstperson/MouseLook.h"
#include "kits/firstperson/PlayerController.h"
#include "platform/components/Collider.h"
#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& Weapon::componentType() {
    static const ComponentType type =
        TypeBuilder<Weapon>("Weapon")
            .summary("A weapon the officer carries: shots along the crosshair through the physics, or melee "
                     "swings, into the Health of what they hit.")
            .field("damage", &Weapon::damage)
            .field("range", &Weapon::range)
            .field("fireInterval", &Weapon::fireInterval)
            .field("readyTime", &Weapon::readyTime)
            .field("meleeSwingDelay", &Weapon::meleeSwingDelay)
            .field("meleeDamage", &Weapon::meleeDamage)
            .field("meleeRange", &Weapon::meleeRange)
            .field("recoil", &Weapon::recoil)
            .field("silenced", &Weapon::silenced)
            .field("zoomsInFirstPerson", &Weapon::zoomsInFirstPerson)
            .field("hitLayers", &Weapon::hitLayers)
            .build();
    return type;
}

void Weapon::handle(bool fireHeld, bool meleePressed, float readySince, PlayerController& shooter) {
    const float now = static_cast<float>(time().now);
    // Done before the ready check, so a release during the wait is still stamped and the next shot
    // sets shootStartTime again.
    if (m_triggerHeld && !fireHeld) {
        releaseTimeStamp = now;
        m_firing = false;
    }
    m_triggerHeld = fireHeld;
    // A melee press during either wait is dropped, not remembered.
    if (now < readySince + readyTime || now < lastShotTime + fireInterval) return;
    const bool swings = meleePressed || (melee() && fireHeld);
    if (!swings && !fireHeld) return;
    if (!m_firing) shootStartTime = now;
    m_firing = fireHeld;
    lastShotTime = now;
    ++m_shots;
    // A swing wins over a shot in the same frame and returns before the recoil.
    if (swings) {
        if (melee())
            startSequence(swing(&shooter));
        else
            strike(shooter, meleeRange, meleeDamage);
        return;
    }
    strike(shooter, range, damage);
    if (MouseLook* look = shooter.mouseLook()) look->kick(recoil, 0.0f);
}

Sequence Weapon::swing(Handle<PlayerController> shooter) {
    co_await waitSeconds(meleeSwingDelay);
    // The handle is resolved after the wait, as the shooter may be gone by then; the aim is also
    // taken now, not at the press.
    if (PlayerController* hand = shooter.get()) strike(*hand, meleeRange, meleeDamage);
}

void Weapon::strike(PlayerController& shooter, float reach, float amount) {
    glm::vec3 direction(0.0f);
    const std::optional<RaycastHit> hit = shooter.crosshairHit(reach, hitLayers, direction);
    if (!hit) return;
    // Recorded for whatever was hit, while m_hits counts only hits that reach a Health.
    m_lastHitObject = &hit->collider->object();
    m_lastHitPoint = hit->point;
    if (Health* health = hit->collider->object().enclosing<Health>()) {
        ++m_hits;
        health->takeHit(amount, nullptr);
    }
}

} // namespace patrol
