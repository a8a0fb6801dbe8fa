#include "kits/firstperson/WeaponHolder.h"

#include "platform/object/TypeBuilder.h"

#include <algorithm>

namespace patrol {

const ComponentType& WeaponHolder::componentType() {
    static const ComponentType type = TypeBuilder<WeaponHolder>("WeaponHolder")
                                          .summary("The officer's weapon slots and the one in hand; the "
                                                   "weapon in hand is shown, the others hidden.")
                                          .field("firstWeapon", &WeaponHolder::firstWeapon)
                                          .field("carriedWeapons", &WeaponHolder::carriedWeapons)
                                          .field("weaponObjects", &WeaponHolder::weaponObjects)
                                          .operation("StartUp", &WeaponHolder::startUp)
                                          .operation("TakeFirstWeapon", &WeaponHolder::takeFirstWeapon)
                                          .build();
    return type;
}

bool WeaponHolder::carries(std::int32_t slot) const {
    return std::find(carriedWeapons.begin(), carriedWeapons.end(), slot) != carriedWeapons.end();
}

void WeaponHolder::startUp() {
    m_current = carries(firstWeapon) ? firstWeapon : 0;
    for (std::size_t slot = 0; slot < weaponObjects.size(); ++slot)
        if (SceneObject* weapon = weaponObjects[slot].get())
            weapon->setActive(static_cast<std::int32_t>(slot) == m_current);
}

void WeaponHolder::takeFirstWeapon(std::int32_t slot) {
    firstWeapon = slot;
    startUp();
}

} // namespace patrol
