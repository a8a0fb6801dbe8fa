/*
 * Adds the component types of the vehicle, first-person and waypoint kits to the registry the
 * caller passes in.
 */
#include "kits/KitComponents.h"

#include "kits/firstperson/Aiming.h"
#include "kits/firstperson/CharacterModel.h"
#include "kits/firstperson/Grenade.h"
#include "kits/firstperson/Health.h"
#include "kits/firstperson/MouseLook.h"
#include "kits/firstperson/MoveTrigger.h"
#include "kits/firstperson/NpcAttack.h"
#include "kits/firstperson/NpcRegistry.h"
#include "kits/firstperson/NpcSpawner.h"
#include "kits/firstperson/PlayerController.h"
#include "kits/firstperson/PlayerControls.h"
#include "kits/firstperson/ViewAnimation.h"
#include "kits/firstperson/Walker.h"
#include "kits/firstperson/WaterVolume.h"
#include "kits/firstperson/WaypointGroup.h"
#include "kits/firstperson/Weapon.h"
#include "kits/firstperson/WeaponHolder.h"
#include "kits/firstperson/WeaponSway.h"
#include "kits/firstperson/WorldRecenter.h"
#include "kits/vehicle/ChaseCamera.h"
#include "kits/vehicle/DrivingControls.h"
#include "kits/vehicle/VehicleController.h"
#include "kits/waypoints/WaypointFollower.h"
#include "platform/object/ComponentType.h"

namespace patrol {

// Each add names its class as a template argument, so a new kit component needs its header
// included above as well as a line here. A type left out of this list is not added to the registry
// by this function.
void registerKitComponents(ComponentRegistry& registry) {
    registry.add<VehicleController>();
    registry.add<ChaseCamera>();
    registry.add<DrivingControls>();
    registry.add<PlayerControls>();
    registry.add<Walker>();
    registry.add<WaterVolume>();
    registry.add<PlayerController>();
    registry.add<WeaponHolder>();
    registry.add<Weapon>();
    registry.add<Grenade>();
    registry.add<Aiming>();
    registry.add<ViewAnimation>();
    registry.add<MouseLook>();
    registry.add<WeaponSway>();
    registry.add<WorldRecenter>();
    registry.add<CharacterModel>();
    // From here to MoveTrigger the types still belong to the first-person kit, as their include
    // paths show.
    registry.add<NpcRegistry>();
    registry.add<NpcSpawner>();
    registry.add<NpcAttack>();
    registry.add<Health>();
    registry.add<WaypointGroup>();
    registry.add<MoveTrigger>();
    // The follower comes from the separate waypoints kit, whereas WaypointGroup above is the
    // first-person kit's own type.
    registry.add<WaypointFollower>();
}

} // namespace patrol
