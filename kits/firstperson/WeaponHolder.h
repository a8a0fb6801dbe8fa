#pragma once

#include "platform/object/Component.h"

#include <cstdint>
#include <vector>

namespace patrol {

// The on-foot officer's weapon holder: the weapon slots the officer carries and the one in hand.
// Its start-up, when it starts and again whenever it is told to redo it, puts the first weapon in
// hand if the officer carries it and slot 0 otherwise. `weaponObjects` are the weapons' scene
// objects by slot: the one in hand is shown and the others hidden; a slot without one shows nothing.
class WeaponHolder : public Component {
public:
    static const ComponentType& componentType();

    std::int32_t firstWeapon = 0;
    std::vector<std::int32_t> carriedWeapons{0};
    std::vector<Handle<SceneObject>> weaponObjects;

    // The slot in hand: slot 0 until the first start-up.
    std::int32_t currentWeapon() const { return m_current; }
    bool carries(std::int32_t slot) const;

    void startUp();
    // Makes `slot` the first weapon and redoes the start-up: the call the officer's get-out makes.
    void takeFirstWeapon(std::int32_t slot);

protected:
    void onStarted() override { startUp(); }

private:
    std::int32_t m_current = 0;
};

} // namespace patrol
