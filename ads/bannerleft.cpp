#include "ads/bannerleft.h"

#include "ads/AdmobAdsManager.h"
#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& bannerleft::componentType() {
    static const ComponentType type =
        TypeBuilder<bannerleft>("bannerleft")
            .summary("Shows the medium banner at bottom-left while its object is shown.")
            .build();
    return type;
}

void bannerleft::onEnabled() {
    AdmobAdsManager* manager = AdmobAdsManager::Instance.get();
    if (!manager) return;
    manager->LoadMediumBanner();
    manager->showmediumbanner();
}

void bannerleft::onDisabled() {
    // Also when the object's scene is unloaded; the manager may be gone when the run ends.
    if (AdmobAdsManager* manager = AdmobAdsManager::Instance.get()) manager->HideMediumBannerEvent();
}

} // namespace patrol
