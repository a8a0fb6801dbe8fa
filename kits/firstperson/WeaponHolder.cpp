/*
 * Keeps one weapon slot in hand and runs the off-hand throw beside it. The start-up,
 * takeFirstWeapon and switchWeapon all change the slot through select, which activates the
 * matching object and caches the Weapon that currentWeapon gives out. The throw has two steps,
 * driven by offHand: a press sets m_readying, then the release creates the grenade and opens a
 * span of throwTime in which no new throw begins.
 */
#include "kits/firstperson/WeaponHolder.h"

#include "kits/firstperson/Grenade.h"
#include "kits/firstperson/PlayerController.h"
#include "kits/firstperson/Weapon.h"
#include "platform/components/Rigidbody.h"
#include "platform/components/SphereCollider.h"
#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>
#include <glm/geometric.hpp>

namespace patrol {

const ComponentType& WeaponHolder::componentType() {
    static const ComponentType type =
        TypeBuilder<WeaponHolder>("WeaponHolder")
            .summary("The officer's weapon slots and the one in hand, shown while "
                     "the others are hidden, and the grenades he throws.")
            .field("firstWeapon", &WeaponHolder::firstWeapon)
            .field("carriedWeapons", &WeaponHolder::carriedWeapons)
            .field("weaponObjects", &WeaponHolder::weaponObjects)
            .field("grenades", &WeaponHolder::grenades)
            .field("throwTime", &WeaponHolder::throwTime)
            .field("throwSpeed", &WeaponHolder::throwSpeed)
            .field("grenadeFuse", &WeaponHolder::grenadeFuse)
            .field("blastRadius", &WeaponHolder::blastRadius)
            .field("blastDamage", &WeaponHolder::blastDamage)
            .operation("StartUp", &WeaponHolder::startUp)
            .operation("TakeFirstWeapon", &WeaponHolder::takeFirstWeapon)
            .operation("SwitchWeapon", &WeaponHolder::switchWeapon)
            .build();
    return type;
}

bool WeaponHolder::carries(std::int32_t slot) const {
    return std::find(carriedWeapons.begin(), carriedWeapons.end(), slot) != carriedWeapons.end();
}

Weapon* WeaponHolder::currentWeapon() const {
    return m_weapon.get();
}

bool WeaponHolder::offHandThrowing() const {
    return m_readying || time().now < m_throwEnds;
}

void WeaponHolder::select(std::int32_t slot) {
    // Selecting the slot already in hand keeps the old switch time, though the objects' active
    // states and the cached Weapon are still refreshed.
    if (slot != m_current) m_lastSwitch = static_cast<float>(time().now);
    m_current = slot;
    // Cleared first, so that a slot with no object, or one beyond the end of the list, leaves no
    // weapon instead of the previous one.
    m_weapon = {};
    for (std::size_t each = 0; each < weaponObjects.size(); ++each)
        if (SceneObject* weapon = weaponObjects[each].get()) {
            const bool inHand = static_cast<std::int32_t>(each) == m_current;
            weapon->setActive(inHand);
            if (inHand) m_weapon = weapon->getComponent<Weapon>();
        }
}

void WeaponHolder::startUp() {
    select(carries(firstWeapon) ? firstWeapon : 0);
}

void WeaponHolder::takeFirstWeapon(std::int32_t slot) {
    firstWeapon = slot;
    startUp();
}

void WeaponHolder::switchWeapon() {
    // The wrap-around below takes slots.front(), which needs at least one entry.
    if (carriedWeapons.empty()) return;
    std::vector<std::int32_t> slots = carriedWeapons;
    std::sort(slots.begin(), slots.end());
    // The first slot above the current one, so neither the list's order nor duplicates matter, and
    // the current slot need not be carried. With {4, 0, 2}, slot 2 leads to 4, slot 4 wraps to 0
    // and slot 1 leads to 2.
    const auto next = std::upper_bound(slots.begin(), slots.end(), m_current);
    select(next == slots.end() ? slots.front() : *next);
}

void WeaponHolder::offHand(bool grenadeHeld, glm::vec3 from, glm::vec3 direction, PlayerController& thrower) {
    // Tests whether the button is down, not the moment it goes down: after a release at 10.0 with
    // a throwTime of 0.5, a button pressed again early and held starts the next throw at 10.5.
    if (grenadeHeld && !m_readying && !offHandThrowing() && grenades > 0) m_readying = true;
    if (m_readying && !grenadeHeld) {
        m_readying = false;
        m_throwEnds = static_cast<float>(time().now) + throwTime;
        throwGrenade(from, direction, thrower);
    }
}

void WeaponHolder::throwGrenade(glm::vec3 from, glm::vec3 direction, PlayerController& thrower) {
    // The grenade is spent at the release; readying a throw takes nothing from the count.
    --grenades;
    SceneObject& thrown = runtime().createObject("Grenade");
    thrown.setPosition(from);
    thrown.setLayer(thrower.object().layer());
    Rigidbody& body = thrown.addComponent<Rigidbody>();
    body.mass = 0.4f;
    // A little upwards, so that a throw along the level carries.
    const float length = glm::length(direction);
    // Dividing by a length near zero would give a useless or NaN velocity, so the thrower's
    // forward stands in.
    const glm::vec3 along = length > 1e-4f ? direction / length : thrower.object().forward();
    // The lift is added after scaling: a level throw at 12 m/s leaves at 12 forward and 2 up,
    // about 12.2 in all.
    body.setVelocity(along * throwSpeed + glm::vec3(0.0f, 2.0f, 0.0f));
    thrown.addComponent<SphereCollider>().radius = 0.05f;
    Grenade& grenade = thrown.addComponent<Grenade>();
    grenade.fuse = grenadeFuse;
    grenade.radius = blastRadius;
    grenade.damage = blastDamage;
}

} // namespace patrol
