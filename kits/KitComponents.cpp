#include "kits/KitComponents.h"

#include "kits/firstperson/Walker.h"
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
    registry.add<WaypointFollower>();
}

} // namespace patrol
