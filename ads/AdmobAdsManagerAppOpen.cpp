/*
 * Requests an app-open ad when the game returns from the background and shows it half a second
 * after it has loaded. The answer to RequestAppOpenAd reaches onAppOpenLoaded, which holds the ad
 * and schedules ShowAppOpenAdAdmob. That show and the interstitial's set minimizedByAdShow, and
 * the next resume clears it instead of requesting an ad.
 */
#include "ads/AdmobAdsManager.h"
#include "platform/object/Runtime.h"
#include "platform/services/Log.h"

namespace patrol {

void AdmobAdsManager::onApplicationPaused(bool paused) {
    if (paused) return;
    // The game's own full-screen ad sent it to the background: that return is no app opening.
    if (minimizedByAdShow) {
        minimizedByAdShow = false;
        return;
    }
    RequestAppOpenAd();
}

void AdmobAdsManager::RequestAppOpenAd() {
    if (!networkReachable()) return;
    // The old ad goes before the new request is sent, so a failed load leaves none held.
    if (appOpenAd) {
        appOpenAd->destroy();
        appOpenAd.reset();
    }
    runtime().ads().loadAppOpen(ADMOB_ID->appOpenId, ADMOB_ID->appOpenAdOrientation, AdRequest{},
                                relay(&AdmobAdsManager::onAppOpenLoaded));
}

void AdmobAdsManager::onAppOpenLoaded(std::shared_ptr<AppOpenAd> ad, const std::optional<AdError>& error) {
    if (!ad || error) {
        runtime().log().error("app open ad failed to load an ad with error : " +
                              (error ? error->text() : ""));
        return;
    }
    runtime().log().info("App open ad loaded with response : " + ad->responseInfo().text());
    appOpenAd = ad;
    invoke("ShowAppOpenAdAdmob", 0.5);
    ad->onPaid = [](const AdValue&) {};
    ad->onImpressionRecorded = [] {};
    ad->onClicked = [] {};
    ad->onFullScreenContentOpened = [] {};
    ad->onFullScreenContentClosed = [] {};
    ad->onFullScreenContentFailed = [](const AdError&) {};
}

void AdmobAdsManager::ShowAppOpenAdAdmob() {
    // Checked at show time because of the delay: the network may have dropped, or another resume
    // may have released the ad.
    if (!networkReachable() || !isAdmobInitialized) return;
    if (!appOpenAd || !appOpenAd->canShowAd()) return;
    minimizedByAdShow = true;
    appOpenAd->show();
}

} // namespace patrol
