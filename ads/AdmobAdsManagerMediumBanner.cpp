/*
 * Loads, shows and hides one medium-rectangle banner of the high tier. LoadMediumBanner creates
 * the view and hooks its events, and the handlers then record the outcome in isMediumBannerLoaded,
 * mediumBannerStatus and the tier flag. A failed load turns the tier flag off, after which loading
 * and showing return early. MediumBanner_High_Ecpm is that flag, while MediumBannerHighEcpm,
 * without underscores, holds the view.
 */
#include "ads/AdmobAdsManager.h"
#include "ads/Admob_LogHelper.h"
#include "ads/Logging.h"
#include "platform/object/Runtime.h"

namespace patrol {

bool AdmobAdsManager::IsMediumBannerReady() {
    return isMediumBannerLoaded;
}

void AdmobAdsManager::LoadMediumBanner() {
    if (isMediumBannerLoaded || mediumBannerStatus == AdsLoadingStatus::Loading) return;
    if (!networkReachable() || !MediumBanner_High_Ecpm) return;
    // Subscribed before the request, so that the invoke in the failure handler finds this method.
    MediumbannerMediumEcpm.subscribe(callback(&AdmobAdsManager::LoadMediumBanner));
    auto view = createBanner(MediumBannerHighEcpm, ADMOB_ID->MediumBanner_High_Ecpm,
                             AdSize::mediumRectangle(), AdPosition::BottomLeft);
    view->onAdLoaded = relay(&AdmobAdsManager::onMediumBannerLoaded);
    view->onAdLoadFailed = [handler = relay(&AdmobAdsManager::onMediumBannerFailed)](const AdError&) {
        handler();
    };
    view->onOverlayOpened = relay(&AdmobAdsManager::onMediumBannerOverlayOpened);
    view->onOverlayClosed = relay(&AdmobAdsManager::onMediumBannerOverlayClosed);
    // Goes last, since requestBanner starts the load and the handlers must be in place by then.
    requestBanner(*view);
}

void AdmobAdsManager::onMediumBannerLoaded() {
    if (!MediumBanner_High_Ecpm) return;
    mediumBannerStatus = AdsLoadingStatus::Loaded;
    Admob_LogHelper::LogSender(runtime().log(), AdmobEvents::MediumBanner_Loaded_HighEcpm);
    MediumbannerMediumEcpm.unsubscribe(callback(&AdmobAdsManager::LoadMediumBanner));
    isMediumBannerLoaded = true;
}

void AdmobAdsManager::onMediumBannerFailed() {
    if (!MediumBanner_High_Ecpm) return;
    // NotLoaded, not NoInventory; the tier flag is what keeps the banner off from now on.
    mediumBannerStatus = AdsLoadingStatus::NotLoaded;
    Admob_LogHelper::LogSender(runtime().log(), AdmobEvents::MediumBanner_NoInventory_HighEcpm);
    // Cleared before the invoke: the subscribed LoadMediumBanner then stops at the flag instead of
    // requesting the same unit again.
    MediumBanner_High_Ecpm = false;
    isMediumBannerLoaded = false;
    MediumbannerMediumEcpm.invoke();
}

void AdmobAdsManager::onMediumBannerOverlayOpened() {
    if (!MediumBanner_High_Ecpm) return;
    Admob_LogHelper::LogSender(runtime().log(), AdmobEvents::MediumBanner_Displayed_HighEcpm);
    MediumbannerMediumEcpm.unsubscribe(callback(&AdmobAdsManager::LoadMediumBanner));
}

void AdmobAdsManager::onMediumBannerOverlayClosed() {
    MediumbannerMediumEcpm.unsubscribe(callback(&AdmobAdsManager::LoadMediumBanner));
}

void AdmobAdsManager::ShowMediumBanner(AdPosition position) {
    if (!isAdmobInitialized || !MediumBanner_High_Ecpm) return;
    // The medium tier's event, although the banner is of the high tier: the log has always said so.
    Admob_LogHelper::LogSender(runtime().log(), AdmobEvents::MediumBanner_Show_MediumEcpm);
    if (!MediumBannerHighEcpm) return;
    // Each further call runs only while no error has come back, so a failed hide leaves the banner
    // neither shown nor moved, and the first error is the one logged.
    std::optional<AdError> error = MediumBannerHighEcpm->hide();
    if (!error) error = MediumBannerHighEcpm->show();
    if (!error) error = MediumBannerHighEcpm->setPosition(position);
    if (error) Logging::Log(runtime().log(), "Medium Banner Error: " + error->text());
}

void AdmobAdsManager::showmediumbanner() {
    ShowMediumBanner(AdPosition::BottomLeft);
}

void AdmobAdsManager::HideMediumBannerEvent() {
    // Tests the view and not the tier flag, so a view left in the slot can still be hidden once
    // the tier is off.
    if (!MediumBannerHighEcpm) return;
    Logging::Log(runtime().log(), "GR >> Admob:mediumBanner:Hide_H_Ecpm");
    hideBanner(*MediumBannerHighEcpm);
}

} // namespace patrol
