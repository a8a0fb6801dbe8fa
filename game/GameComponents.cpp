/*
 * Fills a component registry by handing it to the register function of the kits and of each game
 * module in turn; a new module's types become known once its call joins this list.
 */
#include "game/GameComponents.h"

#include "ads/AdsComponents.h"
#include "camera/CameraComponents.h"
#include "coursemode/CourseModeComponents.h"
#include "frontend/FrontendComponents.h"
#include "gameplay/GameplayComponents.h"
#include "kits/KitComponents.h"
#include "npc/NpcComponents.h"

namespace patrol {

void registerGameComponents(ComponentRegistry& registry) {
    registerKitComponents(registry);
    registerGameplayComponents(registry);
    registerCameraComponents(registry);
    registerNpcComponents(registry);
    registerFrontendComponents(registry);
    registerCourseModeComponents(registry);
    registerAdsComponents(registry);
}

} // namespace patrol
