#pragma once

#include "ads/Handler.h"
#include "platform/object/Component.h"
#include "platform/object/ProcessState.h"

namespace patrol {

// Lets a scene's buttons drive ads without code of their own: one operation per ad action, each
// passed to the ad service found when the scene starts. Starting also shows an interstitial.
class AdCallBack : public Component {
public:
    static const ComponentType& componentType();

    // The façade that started most recently; the ad manager tells it when a reward is earned. It
    // reads empty once that façade's scene has gone.
    static inline ProcessWide<Handle<AdCallBack>> Instance;

    void Show_SmallBanner();
    void Load_SmallBanner();
    void Hide_SmallBanner();
    // Both top banners, like Show_SmallBanner and Hide_SmallBanner.
    void Show_SmallBanner_Right();
    void Hide_SmallBanner_Right();
    void loadleftbanner();
    void loadrightbanner();
    void loadleftbannerbottom();
    void showleftbanner();
    void hideleftbanner();
    void showrightbanner();
    void hiderightbanner();
    void showsmallbennerbottom();
    void hidesmallbannerbottom();
    void Show_LargeBanner();
    void Hide_LargeBanner();
    void showinterstitial();
    // The interstitial behind the loading screen, which asks for the next one when it is done.
    void Show_Admob_InterstitialMain();
    void Show_Admob_InterstitialGame();
    void Orvix_InterstitialMain_Ad();
    void Orvix_InterstitialGame_Ad();
    // The ad manager cannot show rewarded ads through these: the error reaches the caller.
    [[nodiscard]] ShowOutcome ShowAdmobRewardedVideo();
    [[nodiscard]] ShowOutcome ShowRewardedVideo_InterstitialAd();
    [[nodiscard]] ShowOutcome Show_Admob_InterstitialRewarded();
    // The reward of a watched ad: the game grants none.
    void OncompleteRewarded();

    // The ad service in use, or null.
    Handler* contract() const { return adsControllerInstance.get(); }

protected:
    void onStarted() override;

private:
    void LoadInterstitial();
    // What controls bound to the rewarded operations call: a button has no caller to hand the
    // error to, so it is written to the log and the game goes on.
    void ShowAdmobRewardedVideoFromControl();
    void ShowRewardedVideo_InterstitialAdFromControl();
    void Show_Admob_InterstitialRewardedFromControl();
    void logRefusal(const ShowOutcome& outcome);

    Handle<Handler> adsControllerInstance;
};

} // namespace patrol
