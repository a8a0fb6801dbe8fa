/*
 * Passes a scene's button presses on to the ad service. Starting publishes this façade as
 * Instance, stores a handle to the first Handler found and tries an interstitial at once; the
 * operations that drive ads then go through that handle. They read it afresh on each call and do
 * nothing when it is empty, so a scene without an ad service still runs. Rewarded shows hand back
 * a ShowOutcome, which holds a value only on an error; the FromControl variants log it for
 * buttons.
 */
#include "ads/AdCallBack.h"

#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"
#include "platform/services/Log.h"

namespace patrol {

// The descriptor is built on the first call and shared by later ones. The three rewarded names are
// bound to the FromControl variants, because a button would drop the outcome that the public
// methods return.
const ComponentType& AdCallBack::componentType() {
    static const ComponentType type =
        TypeBuilder<AdCallBack>("AdCallBack")
            .summary("Lets a scene's buttons drive ads: one operation per ad action, passed to the ad "
                     "service; starting shows an interstitial.")
            .operation("Show_SmallBanner", &AdCallBack::Show_SmallBanner)
            .operation("Load_SmallBanner", &AdCallBack::Load_SmallBanner)
            .operation("Hide_SmallBanner", &AdCallBack::Hide_SmallBanner)
            .operation("Show_SmallBanner_Right", &AdCallBack::Show_SmallBanner_Right)
            .operation("Hide_SmallBanner_Right", &AdCallBack::Hide_SmallBanner_Right)
            .operation("loadleftbanner", &AdCallBack::loadleftbanner)
            .operation("loadrightbanner", &AdCallBack::loadrightbanner)
            .operation("loadleftbannerbottom", &AdCallBack::loadleftbannerbottom)
            .operation("showleftbanner", &AdCallBack::showleftbanner)
            .operation("hideleftbanner", &AdCallBack::hideleftbanner)
            .operation("showrightbanner", &AdCallBack::showrightbanner)
            .operation("hiderightbanner", &AdCallBack::hiderightbanner)
            .operation("showsmallbennerbottom", &AdCallBack::showsmallbennerbottom)
            .operation("hidesmallbannerbottom", &AdCallBack::hidesmallbannerbottom)
            .operation("Show_LargeBanner", &AdCallBack::Show_LargeBanner)
            .operation("Hide_LargeBanner", &AdCallBack::Hide_LargeBanner)
            .operation("showinterstitial", &AdCallBack::showinterstitial)
            .operation("Show_Admob_InterstitialMain", &AdCallBack::Show_Admob_InterstitialMain)
            .operation("Show_Admob_InterstitialGame", &AdCallBack::Show_Admob_InterstitialGame)
            .operation("Orvix_InterstitialMain_Ad", &AdCallBack::Orvix_InterstitialMain_Ad)
            .operation("Orvix_InterstitialGame_Ad", &AdCallBack::Orvix_InterstitialGame_Ad)
            .operation("ShowAdmobRewardedVideo", &AdCallBack::ShowAdmobRewardedVideoFromControl)
            .operation("ShowRewardedVideo_InterstitialAd",
                       &AdCallBack::ShowRewardedVideo_InterstitialAdFromControl)
            .operation("Show_Admob_InterstitialRewarded",
                       &AdCallBack::Show_Admob_InterstitialRewardedFromControl)
            .operation("OncompleteRewarded", &AdCallBack::OncompleteRewarded)
            .build();
    return type;
}

void AdCallBack::onStarted() {
    // The latest façade to start replaces the one before it, so a reward reported by the manager
    // reaches the newest scene.
    Instance = Handle<AdCallBack>(this);
    // The ad manager survives scene loads, so every scene finds it here.
    adsControllerInstance = Handle<Handler>(findFirst<Handler>(runtime()));
    if (Handler* contract = adsControllerInstance.get()) {
        // With AdmobAdsManager as the service, the load returns at once if an ad is held, and the
        // show then displays it. If none is held, the load at most sends a request whose answer
        // comes later, so this show does nothing and the ad waits for a later one.
        contract->LoadInterstitialAd();
        contract->ShowInterstitialAd();
    }
}

void AdCallBack::Show_SmallBanner() {
    if (Handler* contract = adsControllerInstance.get()) {
        contract->Show_Left_SmallBanner();
        contract->Show_Right_SmallBanner();
    }
}

void AdCallBack::Load_SmallBanner() {
    if (Handler* contract = adsControllerInstance.get()) {
        contract->Load_Left_SmallBanner();
        contract->Load_Right_SmallBanner();
    }
}

void AdCallBack::Hide_SmallBanner() {
    if (Handler* contract = adsControllerInstance.get()) {
        contract->Hide_Left_SmallBannerEvent();
        contract->Hide_Right_SmallBannerEvent();
    }
}

void AdCallBack::Show_SmallBanner_Right() {
    Show_SmallBanner();
}

void AdCallBack::Hide_SmallBanner_Right() {
    Hide_SmallBanner();
}

void AdCallBack::loadleftbanner() {
    if (Handler* contract = adsControllerInstance.get()) contract->Load_Left_SmallBanner();
}

void AdCallBack::loadrightbanner() {
    if (Handler* contract = adsControllerInstance.get()) contract->Load_Right_SmallBanner();
}

void AdCallBack::loadleftbannerbottom() {
    if (Handler* contract = adsControllerInstance.get()) contract->Load_Left_SmallBannerBottom();
}

void AdCallBack::showleftbanner() {
    if (Handler* contract = adsControllerInstance.get()) contract->Show_Left_SmallBanner();
}

void AdCallBack::hideleftbanner() {
    if (Handler* contract = adsControllerInstance.get()) contract->Hide_Left_SmallBannerEvent();
}

void AdCallBack::showrightbanner() {
    if (Handler* contract = adsControllerInstance.get()) contract->Show_Right_SmallBanner();
}

void AdCallBack::hiderightbanner() {
    if (Handler* contract = adsControllerInstance.get()) contract->Hide_Right_SmallBannerEvent();
}

void AdCallBack::showsmallbennerbottom() {
    if (Handler* contract = adsControllerInstance.get()) {
        // The load comes first here, unlike in showleftbanner and showrightbanner, which leave
        // loading to their own operations.
        contract->Load_Left_SmallBannerBottom();
        contract->Show_Left_SmallBannerBottom();
    }
}

void AdCallBack::hidesmallbannerbottom() {
    if (Handler* contract = adsControllerInstance.get()) contract->Hide_Left_SmallBannerBottomEvent();
}

void AdCallBack::Show_LargeBanner() {
    if (Handler* contract = adsControllerInstance.get()) contract->ShowMediumBanner(AdPosition::BottomLeft);
}

void AdCallBack::Hide_LargeBanner() {
    if (Handler* contract = adsControllerInstance.get()) contract->HideMediumBannerEvent();
}

void AdCallBack::showinterstitial() {
    if (Handler* contract = adsControllerInstance.get()) {
        // Asks for an ad before showing, so a press that finds none held can still start a request
        // that a later press can use.
        LoadInterstitial();
        contract->ShowInterstitialAd();
    }
}

void AdCallBack::Show_Admob_InterstitialMain() {
    Handler* contract = adsControllerInstance.get();
    if (!contract) return;
    // The loading screen keeps this callback after its sequence; the façade may be gone by the time
    // it runs again.
    contract->ShowInt(
        [self = Handle<AdCallBack>(this)] {
            // LoadInterstitial looks the service up again, so this step copes with either object
            // having gone.
            if (AdCallBack* facade = self.get()) facade->LoadInterstitial();
        },
        false);
}

void AdCallBack::Show_Admob_InterstitialGame() {
    Show_Admob_InterstitialMain();
}

// Shows an ad already held and, unlike showinterstitial, requests none first.
void AdCallBack::Orvix_InterstitialMain_Ad() {
    if (Handler* contract = adsControllerInstance.get()) contract->ShowInterstitialAd();
}

void AdCallBack::Orvix_InterstitialGame_Ad() {
    Orvix_InterstitialMain_Ad();
}

// An empty result means no error was reported, not that an ad was shown: a missing service gives
// the same empty value. The callback holds a handle, so a reward that comes after the façade has
// gone is dropped.
ShowOutcome AdCallBack::ShowAdmobRewardedVideo() {
    Handler* contract = adsControllerInstance.get();
    if (!contract) return std::nullopt;
    return contract->ShowRewardedAdsBoth([self = Handle<AdCallBack>(this)] {
        if (AdCallBack* facade = self.get()) facade->OncompleteRewarded();
    });
}

ShowOutcome AdCallBack::ShowRewardedVideo_InterstitialAd() {
    return ShowAdmobRewardedVideo();
}

ShowOutcome AdCallBack::Show_Admob_InterstitialRewarded() {
    Handler* contract = adsControllerInstance.get();
    if (!contract) return std::nullopt;
    return contract->ShowRewardVideo();
}

// Reached from the callback given to ShowRewardedAdsBoth and from the manager's OnCompleteRewards
// through Instance. Code added here would serve both paths.
void AdCallBack::OncompleteRewarded() {}

void AdCallBack::LoadInterstitial() {
    if (Handler* contract = adsControllerInstance.get()) contract->LoadInterstitialAd();
}

void AdCallBack::ShowAdmobRewardedVideoFromControl() {
    logRefusal(ShowAdmobRewardedVideo());
}

void AdCallBack::ShowRewardedVideo_InterstitialAdFromControl() {
    logRefusal(ShowRewardedVideo_InterstitialAd());
}

void AdCallBack::Show_Admob_InterstitialRewardedFromControl() {
    logRefusal(Show_Admob_InterstitialRewarded());
}

// A filled outcome is an error and becomes one error line. An empty one writes nothing, so a press
// without an ad service leaves no trace in the log.
void AdCallBack::logRefusal(const ShowOutcome& outcome) {
    if (outcome) runtime().log().error(outcome->text());
}

} // namespace patrol
