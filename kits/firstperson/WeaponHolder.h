#pragma once

#include "platform/object/Component.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace patrol {

class PlayerController;
class Weapon;

// The on-foot officer's weapon holder: the weapon slots the officer carries and the one in hand,
// and the grenades he throws with his other hand.
//
// Its start-up, when it starts and again whenever it is told to redo it, puts the first weapon in
// hand if the officer carries it and slot 0 otherwise. `weaponObjects` are the weapons' scene
// objects by slot: the one in hand is shown and the others hidden; a slot without one shows nothing.
// The Weapon on the shown object is the current weapon. Every change of the slot in hand is a
// switch: the new weapon is ready `readyTime` after it.
//
// The off-hand throw starts when the grenade button goes down while the officer has grenades and
// lasts until `throwTime` after it is let go, when the grenade leaves the hand: a body thrown along
// the view at `throwSpeed` that bursts `grenadeFuse` seconds later (a Grenade).
class WeaponHolder : public Component {
public:
    static const ComponentType& componentType();

    std::int32_t firstWeapon = 0;
    std::vector<std::int32_t> carriedWeapons{0};
    std::vector<Handle<SceneObject>> weaponObjects;
    std::int32_t grenades = 0;
    float throwTime = 0.5f;    // s
    float throwSpeed = 12.0f;  // m/s
    float grenadeFuse = 2.5f;  // s
    float blastRadius = 5.0f;  // m
    float blastDamage = 80.0f; // at the middle of the blast, less towards its edge

    // The slot in hand: slot 0 until the first start-up.
    std::int32_t currentSlot() const { return m_current; }
    // The Weapon on the slot's object, or null (an empty slot, or an object without one).
    Weapon* currentWeapon() const;
    // When the slot in hand last changed, seconds of scaled game time.
    float lastSwitchTime() const { return m_lastSwitch; }
    bool offHandThrowing() const;
    bool carries(std::int32_t slot) const;

    void startUp();
    // Makes `slot` the first weapon and redoes the start-up: the call the officer's get-out makes.
    void takeFirstWeapon(std::int32_t slot);
    // The next carried slot after the one in hand.
    void switchWeapon();
    // The player controller's call every frame with the grenade button: a press starts the throw,
    // the release throws from `from` along `direction`.
    void offHand(bool grenadeHeld, glm::vec3 from, glm::vec3 direction, PlayerController& thrower);

protected:
    void onStarted() override { startUp(); }

private:
    void select(std::int32_t slot);
    void throwGrenade(glm::vec3 from, glm::vec3 direction, PlayerController& thrower);

    std::int32_t m_current = 0;
    Handle<Weapon> m_weapon; // on the object of the slot in hand, as the last switch found it
    float m_lastSwitch = -16.0f;
    bool m_readying = false; // the grenade button is down on a throw
    float m_throwEnds = -16.0f;
};

} // namespace patrol
