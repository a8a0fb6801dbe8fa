/*
 * Ties the ads to the enabled state of one object: enabling it asks for an interstitial and hides
 * banners, disabling it brings the left and right small banners back.
 */
#include "ads/Adsinter.h"

#include "ads/AdmobAdsManager.h"
#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& Adsinter::componentType() {
    static const ComponentType type =
        TypeBuilder<Adsinter>("Adsinter")
            .summary("While its object is shown an interstitial goes up and every banner is hidden; hidden "
                     "again, the top banners come back.")
            .build();
    return type;
}

void Adsinter::onEnabled() {
    AdmobAdsManager* manager = AdmobAdsManager::Instance.get();
    if (!manager) return;
    // Each load request comes directly before its show. Neither call reports a result, so nothing
    // here waits for an ad to arrive.
    manager->LoadInterstitialAd();
    manager->ShowInterstitialAd();
    manager->HideMediumBannerEvent();
    manager->Hide_Left_SmallBannerEvent();
    manager->Hide_Right_SmallBannerEvent();
}

void Adsinter::onDisabled() {
    // Also when the object's scene is unloaded; the manager may be gone when the run ends.
    AdmobAdsManager* manager = AdmobAdsManager::Instance.get();
    if (!manager) return;
    manager->Load_Left_SmallBanner();
    manager->Show_Left_SmallBanner();
    manager->Load_Right_SmallBanner();
    manager->Show_Right_SmallBanner();
}

} // namespace patrol
