#include "kits/KitComponents.h"

#include "kits/firstperson/Health.h"
#include "kits/firstperson/MoveTrigger.h"
#include "kits/firstperson/NpcAttack.h"
#include "kits/firstperson/NpcRegistry.h"
#include "kits/firstperson/NpcSpawner.h"
#include "kits/firstperson/Walker.h"
#include "kits/firstperson/WaypointGroup.h"
#include "kits/firstperson/WeaponHolder.h"
#include "kits/vehicle/ChaseCamera.h"
#include "kits/vehicle/VehicleController.h"
#include "kits/waypoints/WaypointFollower.h"
#include "platform/object/ComponentType.h"

namespace patrol {

void registerKitComponents(ComponentRegistry& registry) {
    registry.add<VehicleController>();
    registry.add<ChaseCamera>();
    registry.add<Walker>();
    registry.add<WeaponHolder>();
    registry.add<NpcRegistry>();
    registry.add<NpcSpawner>();
    registry.add<NpcAttack>();
    registry.add<Health>();
    registry.add<WaypointGroup>();
    registry.add<MoveTrigger>();
    registry.add<WaypointFollower>();
}

} // namespace patrol
