/*
 * Hands the registry each front-end component class by type, so a new front-end component needs
 * its include and its own add call here.
 */
#include "frontend/FrontendComponents.h"

#include "frontend/AutoTypeText.h"
#include "frontend/LevelSelection.h"
#include "frontend/Maimenu.h"
#include "frontend/Splash.h"
#include "frontend/VehicleSelectionN.h"
#include "platform/object/ComponentType.h"

namespace patrol {

void registerFrontendComponents(ComponentRegistry& registry) {
    registry.add<AutoTypeText>();
    registry.add<LevelSelection>();
    registry.add<Maimenu>();
    registry.add<Splash>();
    registry.add<VehicleSelectionN>();
}

} // namespace patrol
