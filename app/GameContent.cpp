#include "app/GameContent.h"

#include "ads/AdsComponents.h"
#include "camera/CameraComponents.h"
#include "coursemode/CourseModeComponents.h"
#include "frontend/FrontendComponents.h"
#include "gameplay/GameplayComponents.h"
#include "kits/KitComponents.h"

namespace patrol {

void registerGameComponents(ComponentRegistry& registry) {
    registerKitComponents(registry);
    registerGameplayComponents(registry);
    registerCameraComponents(registry);
    registerFrontendComponents(registry);
    registerCourseModeComponents(registry);
    registerAdsComponents(registry);
}

std::filesystem::path defaultContentDir() {
    return PATROL_CONTENT_DIR;
}

} // namespace patrol
