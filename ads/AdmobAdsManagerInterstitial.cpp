#include "ads/AdmobAdsManager.h"
#include "ads/Admob_LogHelper.h"
#include "platform/object/Runtime.h"
#include "platform/services/Log.h"

namespace patrol {

bool AdmobAdsManager::IsInterstitialAdReady() {
    return Interstitial_High_Ecpm && Interstitial_High_Ecpm->canShowAd();
}

void AdmobAdsManager::LoadInterstitialAd() {
    // A request that succeeded stays Loading until its ad has been shown, so this is also what
    // keeps a held ad from being asked for twice.
    if (!isAdmobInitialized || IsInterstitialAdReady() || iAdStatus == AdsLoadingStatus::Loading) return;
    if (!networkReachable() || !Interstitial_HighEcpm) return;
    Int_Orvix.subscribe(callback(&AdmobAdsManager::LoadInterstitialAd));
    runtime().ads().loadInterstitial(ADMOB_ID->Intersitial, AdRequest{},
                                     relay(&AdmobAdsManager::onInterstitialLoaded));
    iAdStatus = AdsLoadingStatus::Loading;
}

void AdmobAdsManager::onInterstitialLoaded(std::shared_ptr<InterstitialAd> ad,
                                           const std::optional<AdError>& error) {
    if (ad && !error) {
        runtime().log().info("Interstitial High ad loaded with response : " + ad->responseInfo().text());
        Interstitial_High_Ecpm = ad;
        ad->onFullScreenContentOpened = relay(&AdmobAdsManager::onInterstitialOpened);
        ad->onPaid = [](const AdValue&) {};
        ad->onImpressionRecorded = [] {};
        ad->onClicked = [] {};
        ad->onFullScreenContentClosed = [] {};
        ad->onFullScreenContentFailed = [](const AdError&) {};
        return;
    }
    runtime().log().error("interstitial ad failed to load an ad with error : " +
                          (error ? error->text() : ""));
    if (Interstitial_HighEcpm) {
        iAdStatus = AdsLoadingStatus::NoInventory;
        // Off first, so that the fallback's re-run of the request refuses.
        Interstitial_HighEcpm = false;
        Int_Orvix.invoke();
    }
}

void AdmobAdsManager::onInterstitialOpened() {
    iAdStatus = AdsLoadingStatus::NotLoaded;
    if (!Interstitial_HighEcpm) return;
    Admob_LogHelper::LogSender(runtime().log(), AdmobEvents::Interstitial_Displayed_High_Ecpm);
    Int_Orvix.unsubscribe(callback(&AdmobAdsManager::LoadInterstitialAd));
    // Dropped, not destroyed: it is on screen and still reports its close.
    Interstitial_High_Ecpm.reset();
    // The next one is asked for now, while this one is up, so that it is ready by the next break.
    LoadInterstitialAd();
}

void AdmobAdsManager::ShowInterstitialAd() {
    if (!isAdmobInitialized || !Interstitial_HighEcpm) return;
    if (!IsInterstitialAdReady()) return;
    minimizedByAdShow = true;
    Admob_LogHelper::LogSender(runtime().log(), AdmobEvents::Interstitial_WillDisplay_High_Ecpm);
    Interstitial_High_Ecpm->show();
}

} // namespace patrol
