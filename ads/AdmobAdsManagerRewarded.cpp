/*
 * Loads and shows two full-screen reward formats, the rewarded video and the rewarded
 * interstitial. For each, a load passes its guards and asks the SDK for an ad, and the result
 * handler stores the ad and hooks its events. A show hands the SDK a callback that leads to
 * OnCompleteRewards, and an ad that opens resets its status and requests the next one. The formats
 * are linked through RewardVideo_High_Ecpm: a failed video load turns it off, and a rewarded
 * interstitial that opens turns it on again.
 */
#include "ads/AdmobAdsManager.h"
#include "ads/Admob_LogHelper.h"
#include "ads/Logging.h"
#include "platform/object/Runtime.h"
#include "platform/services/Log.h"

namespace patrol {

namespace {

// The reward of either rewarded format goes to the scene's façade; its type and amount are not read.
RewardCallback rewardTo(AdmobAdsManager& manager) {
    // Captures a handle instead of the manager's address and resolves it when the reward arrives;
    // if that yields null, the reward is dropped.
    return [self = Handle<AdmobAdsManager>(&manager)](const Reward&) {
        if (AdmobAdsManager* target = self.get()) target->OnCompleteRewards();
    };
}

} // namespace

// Rewarded video.

bool AdmobAdsManager::IsRewardedAdReady() {
    // Asks the ad itself on each call, so an ad that is held but can no longer be shown counts as
    // not ready.
    return rewardBasedVideo && rewardBasedVideo->canShowAd();
}

void AdmobAdsManager::LoadRewardedVideo() {
    if (!isAdmobInitialized || IsRewardedAdReady() || rAdStatus == AdsLoadingStatus::Loading) return;
    if (!networkReachable() || !RewardVideo_High_Ecpm) return;
    RewardVideo_Orvix.subscribe(callback(&AdmobAdsManager::LoadRewardedVideo));
    // The guard has already returned for a showable ad, so what is destroyed here is one that
    // cannot be shown.
    if (rewardBasedVideo) {
        rewardBasedVideo->destroy();
        rewardBasedVideo.reset();
    }
    Admob_LogHelper::LogSender(runtime().log(), AdmobEvents::LoadRewardedVideo_High_Ecpm);
    runtime().ads().loadRewarded(ADMOB_ID->RewardedVideo, AdRequest{},
                                 relay(&AdmobAdsManager::onRewardedLoaded));
    // Holds back a second request. A successful load leaves it at Loading; opening or closing the
    // ad resets it.
    rAdStatus = AdsLoadingStatus::Loading;
}

void AdmobAdsManager::onRewardedLoaded(std::shared_ptr<RewardedAd> ad, const std::optional<AdError>& error) {
    // Success takes an ad and no error. A null ad without an error goes down the failure path too
    // and logs an empty reason.
    if (ad && !error) {
        runtime().log().info("Rewarded ad loaded with response : " + ad->responseInfo().text());
        rewardBasedVideo = ad;
        ad->onFullScreenContentOpened = relay(&AdmobAdsManager::onRewardedOpened);
        ad->onFullScreenContentClosed = relay(&AdmobAdsManager::onRewardedClosed);
        ad->onFullScreenContentFailed = [](const AdError&) {};
        return;
    }
    runtime().log().error("Rewarded ad failed to load an ad with error : " + (error ? error->text() : ""));
    if (!RewardVideo_High_Ecpm) return;
    rAdStatus = AdsLoadingStatus::NoInventory;
    // Cleared before the invoke, which runs the subscribed LoadRewardedVideo: its guard lets
    // NoInventory through, so only this flag keeps it from requesting again at once.
    RewardVideo_High_Ecpm = false;
    OrvixRewarded = true;
    if (!RewardVideo_Orvix.empty()) {
        RewardVideo_Orvix.invoke();
        runtime().log().info("Orvix rewarded loaded bcz admob failed");
    }
}

void AdmobAdsManager::onRewardedOpened() {
    if (!RewardVideo_High_Ecpm) return;
    RewardVideo_Orvix.unsubscribe(callback(&AdmobAdsManager::LoadRewardedVideo));
    // Has to leave Loading before LoadRewardedVideo runs, or the guard there would return and no
    // next ad would be requested.
    rAdStatus = AdsLoadingStatus::NotLoaded;
    Admob_LogHelper::LogSender(runtime().log(), AdmobEvents::RewardedVideo_Displayed_High_Ecpm);
    // Goes out only once the SDK no longer counts the opened ad as showable.
    LoadRewardedVideo();
}

void AdmobAdsManager::onRewardedClosed() {
    if (!RewardVideo_High_Ecpm) return;
    RewardVideo_Orvix.unsubscribe(callback(&AdmobAdsManager::LoadRewardedVideo));
    rAdStatus = AdsLoadingStatus::NotLoaded;
}

void AdmobAdsManager::ShowRewardedVideo() {
    if (!RewardVideo_High_Ecpm) {
        // The Orvix unit stands in, but no Orvix ad is integrated: nothing shows, yet the return
        // from the background still counts as caused by an own ad.
        minimizedByAdShow = true;
        return;
    }
    Admob_LogHelper::LogSender(runtime().log(), AdmobEvents::ShowRewardedVideo_High_Ecpm);
    if (!IsRewardedAdReady()) return;
    // Set only when an ad is about to be shown, and before show, so that it is in place when the
    // ad takes the screen.
    minimizedByAdShow = true;
    Admob_LogHelper::LogSender(runtime().log(), AdmobEvents::RewardedVideo_WillDisplay_High_Ecpm);
    rewardBasedVideo->show(rewardTo(*this));
}

ShowOutcome AdmobAdsManager::ShowRewardedVideo(RewardUserDelegate) {
    return NotImplementedError{"ShowRewardedVideo"};
}

void AdmobAdsManager::ShowRewarded(RewardUserDelegate) {
    // The delegate is dropped: this calls the overload without arguments, whose reward goes to
    // OnCompleteRewards.
    ShowRewardedVideo();
}

// Rewarded interstitial.

bool AdmobAdsManager::IsRewardedInterstitialAdReady() {
    // The pointer alone is not enough, since an opened ad stays in rewardedInterstitialAd until
    // the next successful load replaces it.
    return rewardedInterstitialAd && rewardedInterstitialHighECPMLoaded;
}

void AdmobAdsManager::LoadRewardedInterstitial() {
    if (!isAdmobInitialized || IsRewardedInterstitialAdReady() || riAdStatus == AdsLoadingStatus::Loading)
        return;
    if (!networkReachable()) return;
    runtime().ads().loadRewardedInterstitial(ADMOB_ID->RewardedInt, AdRequest{},
                                             relay(&AdmobAdsManager::onRewardedInterstitialLoaded));
    riAdStatus = AdsLoadingStatus::Loading;
}

void AdmobAdsManager::onRewardedInterstitialLoaded(std::shared_ptr<RewardedInterstitialAd> ad,
                                                   const std::optional<AdError>& error) {
    if (ad && !error) {
        runtime().log().info("rewarded interstitial ad loaded ");
        rewardedInterstitialAd = ad;
        ad->onPaid = [handler = relay(&AdmobAdsManager::onRewardedInterstitialPaid)](const AdValue&) {
            handler();
        };
        ad->onFullScreenContentOpened = relay(&AdmobAdsManager::onRewardedInterstitialOpened);
        ad->onFullScreenContentFailed =
            [handler = relay(&AdmobAdsManager::onRewardedInterstitialFailedToOpen)](const AdError&) {
                handler();
            };
        rewardedInterstitialHighECPMLoaded = true;
        return;
    }
    // The status stays Loading: no rewarded interstitial is asked for again in this run.
    runtime().log().error("rewarded interstitial ad failed to load an ad with error : " +
                          (error ? error->text() : ""));
}

void AdmobAdsManager::onRewardedInterstitialPaid() {
    // Only writes to the log; the reward itself comes through the callback made by rewardTo.
    Logging::Log(runtime().log(), "GG >> give reward to user after watching riAd_H_Ecpm");
    Admob_LogHelper::LogSender(runtime().log(), AdmobEvents::RewardedInterstitialAdReward_H_ECPM);
}

void AdmobAdsManager::onRewardedInterstitialOpened() {
    // Flag and status are both reset first, as either one could make LoadRewardedInterstitial
    // return at its guard.
    rewardedInterstitialHighECPMLoaded = false;
    riAdStatus = AdsLoadingStatus::NotLoaded;
    LoadRewardedInterstitial();
    // A rewarded interstitial that opens brings the rewarded video back to AdMob.
    RewardVideo_High_Ecpm = true;
    OrvixRewarded = false;
    LoadRewardedVideo();
}

void AdmobAdsManager::onRewardedInterstitialFailedToOpen() {
    riAdStatus = AdsLoadingStatus::NotLoaded;
}

void AdmobAdsManager::ShowRewardedInterstitialAd() {
    Admob_LogHelper::LogSender(runtime().log(), AdmobEvents::ShowRewardedInterstitialAd_H_ECPM);
    if (!IsRewardedInterstitialAdReady()) return;
    minimizedByAdShow = true;
    rewardedInterstitialAd->show(rewardTo(*this));
}

ShowOutcome AdmobAdsManager::ShowRewardedInterstitialAd(RewardUserDelegate) {
    return NotImplementedError{"ShowRewardedInterstitialAd"};
}

} // namespace patrol
