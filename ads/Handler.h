#pragma once

#include "platform/object/Component.h"
#include "platform/object/ProcessState.h"
#include "platform/services/AdSdk.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace patrol {

class LoadingAds;

// One process-wide loading status per ad format.
enum class AdsLoadingStatus : std::int32_t { NotLoaded = 0, Loading = 1, Loaded = 2, NoInventory = 3 };

// What a rewarded show that the ad service cannot do hands back to its caller.
//
// It is a returned value rather than an exception: nothing on the game's paths throws, and a value
// that every caller must look at ([[nodiscard]]) reaches it without a catch in every control
// binding and delayed call. Callers that are reached from a control binding write `text()` to the
// log and go on.
struct NotImplementedError {
    std::string operation; // "ShowRewardedVideo", "ShowRewardedInterstitialAd"

    std::string text() const { return "NotImplementedException: " + operation + " is not implemented"; }
    bool operator==(const NotImplementedError&) const = default;
};

// Empty when the show went ahead.
using ShowOutcome = std::optional<NotImplementedError>;

// The ad service contract every scene talks to: per format a readiness query, a load request, a
// show request and, for banners, a hide request. Callers never look at the result of a load or a
// show; a request whose conditions are not met does nothing.
class Handler : public Component {
public:
    // What to run when the user has earned a reward.
    using RewardUserDelegate = std::function<void()>;
    // What to run when the loading screen has finished its interstitial step.
    using AfterLoading = std::function<void()>;

    // Shared by the whole process; only the format handlers change them, and the one test ever made
    // on them is whether a request is pending (`Loading`).
    // The contract's registry entry, for references to it ("a reference to a Handler"). It is not in
    // the registry: scenes carry a concrete service, never the contract itself.
    static const ComponentType& componentType();

    static inline ProcessWide<AdsLoadingStatus> rAdStatus{AdsLoadingStatus::NotLoaded};
    static inline ProcessWide<AdsLoadingStatus> riAdStatus{AdsLoadingStatus::NotLoaded};
    static inline ProcessWide<AdsLoadingStatus> iAdStatus{AdsLoadingStatus::NotLoaded};
    // The first and the third small banner share this one.
    static inline ProcessWide<AdsLoadingStatus> smallBannerStatus{AdsLoadingStatus::NotLoaded};
    static inline ProcessWide<AdsLoadingStatus> small2ndBannerStatus{AdsLoadingStatus::NotLoaded};
    static inline ProcessWide<AdsLoadingStatus> mediumBannerStatus{AdsLoadingStatus::NotLoaded};

    bool EnableTestModeAds = false; // use the test identifiers instead of the live ones
    bool DisableDebugLogs = true;   // silences the gated event log
    // The loading screen: carries a LoadingAds component and is inactive while idle.
    Handle<SceneObject> Loading;

    // The contract, in slot order.
    virtual bool IsInterstitialAdReady() = 0;
    virtual void ShowInterstitialAd() = 0;
    virtual void LoadInterstitialAd() = 0;
    virtual bool IsSmallFirstBannerReady() = 0;
    virtual void Load_Left_SmallBanner() = 0;
    virtual void Show_Left_SmallBanner() = 0;
    virtual void Hide_Left_SmallBannerEvent() = 0;
    virtual bool IsSecondBannerReady() = 0;
    virtual void Load_Right_SmallBanner() = 0;
    virtual void Show_Right_SmallBanner() = 0;
    virtual void Hide_Right_SmallBannerEvent() = 0;
    virtual bool IsSmallThirdBannerReady() = 0;
    virtual void Load_Left_SmallBannerBottom() = 0;
    virtual void Hide_Left_SmallBannerBottomEvent() = 0;
    virtual void Show_Left_SmallBannerBottom() = 0;
    virtual bool IsMediumBannerReady() = 0;
    virtual void LoadMediumBanner() = 0;
    virtual void ShowMediumBanner(AdPosition position) = 0;
    virtual void HideMediumBannerEvent() = 0;
    virtual bool IsRewardedAdReady() = 0;
    virtual void LoadRewardedVideo() = 0;
    [[nodiscard]] virtual ShowOutcome ShowRewardedVideo(RewardUserDelegate onReward) = 0;
    virtual void LoadRewardedInterstitial() = 0;
    [[nodiscard]] virtual ShowOutcome ShowRewardedInterstitialAd(RewardUserDelegate onReward) = 0;
    virtual bool IsRewardedInterstitialAdReady() = 0;

    // Shows an interstitial behind the loading screen, then runs `afterLoading`.
    void ShowInt(AfterLoading afterLoading, bool IsTimeScaled);
    // Alternates between the rewarded video and the rewarded interstitial; an error of the show
    // passes on to the caller and leaves the alternation where it was.
    [[nodiscard]] ShowOutcome ShowRewardedAdsBoth(RewardUserDelegate onReward);
    [[nodiscard]] ShowOutcome ShowRewardVideo();
    void GiveReward();

protected:
    // What a control bound to "ShowRewardVideo" calls: it has no caller to hand an error to, so
    // the error is written to the log and the game goes on.
    void ShowRewardVideoFromControl();

private:
    std::int32_t a = 0; // which rewarded format ShowRewardedAdsBoth asks next
};

} // namespace patrol
