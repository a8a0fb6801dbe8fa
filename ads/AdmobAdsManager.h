#pragma once

#include "ads/ADMobID.h"
#include "ads/FallbackHook.h"
#include "ads/Handler.h"
#include "platform/object/SingleInstance.h"
#include "platform/services/AdSdk.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace patrol {

// The ad manager: the one ad service the game has, created in the first scene and kept for the
// whole run. It initialises the ad SDK, keeps every format loaded by its rules and writes each ad
// event to the log. Everything it shares with the rest of the process is process state
// (ProcessState), as a fresh process has it after each reset; the SDK's answers reach it on the
// frame loop, one at a time.
class AdmobAdsManager : public Handler {
public:
    static const ComponentType& componentType();

    // Set when the manager is created; callers rely on the first scene having made it.
    static inline SingleInstance<AdmobAdsManager> Instance;
    // The event log's gate: true silences the gated lines. Copied from DisableDebugLogs at creation.
    static inline ProcessWide<bool> Logs{false};

    // Loaded flags of the three small banners and the medium banner.
    static inline ProcessWide<bool> isSmallBannerLoadedFirst{false};
    static inline ProcessWide<bool> isSmallBannerLoadedSecond{false};
    static inline ProcessWide<bool> isSmallBannerLoadedThird{false};
    static inline ProcessWide<bool> isMediumBannerLoaded{false};

    // Tier flags: a format's high (or medium) tier is in use. A failed request turns its tier off
    // for the rest of the run, so that the fallback's re-run of the request refuses at once.
    static inline ProcessWide<bool> Interstitial_HighEcpm{true};
    static inline ProcessWide<bool> FirstBanner_High_Ecpm{true};
    static inline ProcessWide<bool> SecondBanner_High_Ecpm{true};
    static inline ProcessWide<bool> ThirdBanner_High_Ecpm{true};
    static inline ProcessWide<bool> ThirdBanner_Medium_Ecpm{false};
    static inline ProcessWide<bool> MediumBanner_High_Ecpm{true};
    static inline ProcessWide<bool> RewardVideo_High_Ecpm{true};
    // The Orvix rewarded unit stands in for the AdMob one; always the opposite of RewardVideo_High_Ecpm.
    static inline ProcessWide<bool> OrvixRewarded{false};

    // Fallback hooks, one per slot: each request subscribes itself, a failure invokes the hook.
    using Hook = FallbackHook<AdmobAdsManager>;
    static inline Hook Int_Orvix;
    static inline Hook First_Small_Banner_Medium_Ecpm;
    static inline Hook Second_Small_banner_Medium_Ecpm;
    static inline Hook Third_Small_Banner_Medium_Ecpm;
    static inline Hook MediumbannerMediumEcpm;
    static inline Hook RewardVideo_Orvix;

    // Editor-set identifier records; ADMOB_ID is the one in use, chosen at creation.
    ADMobID AndroidAdmob_ID;
    ADMobID IosAndroid_ID; // another platform's set; never read
    ADMobID TestAdmob_ID;
    ADMobID* ADMOB_ID = &AndroidAdmob_ID; // always one of the records above
    bool isAdmobInitialized = false;

    // The ads and banner views held, each replaced by its slot's next request.
    std::shared_ptr<InterstitialAd> Interstitial_High_Ecpm;
    std::shared_ptr<BannerView> SmallBanner_L_High_Ecpm;
    std::shared_ptr<BannerView> SmallBanner_R_High_Ecpm;
    std::shared_ptr<BannerView> SmallBannerBottom_L_High_Ecpm;
    std::shared_ptr<BannerView> SmallBannerBottom_L_Medium_Ecpm;
    std::shared_ptr<BannerView> MediumBannerHighEcpm;
    std::shared_ptr<RewardedAd> rewardBasedVideo;
    std::shared_ptr<RewardedInterstitialAd> rewardedInterstitialAd;
    bool rewardedInterstitialHighECPMLoaded = false;
    std::shared_ptr<AppOpenAd> appOpenAd;

    // The contract.
    bool IsInterstitialAdReady() override;
    void ShowInterstitialAd() override;
    void LoadInterstitialAd() override;
    bool IsSmallFirstBannerReady() override;
    void Load_Left_SmallBanner() override;
    void Show_Left_SmallBanner() override;
    void Hide_Left_SmallBannerEvent() override;
    bool IsSecondBannerReady() override;
    void Load_Right_SmallBanner() override;
    void Show_Right_SmallBanner() override;
    void Hide_Right_SmallBannerEvent() override;
    bool IsSmallThirdBannerReady() override;
    void Load_Left_SmallBannerBottom() override;
    void Hide_Left_SmallBannerBottomEvent() override;
    void Show_Left_SmallBannerBottom() override;
    bool IsMediumBannerReady() override;
    void LoadMediumBanner() override;
    void ShowMediumBanner(AdPosition position) override;
    void HideMediumBannerEvent() override;
    bool IsRewardedAdReady() override;
    void LoadRewardedVideo() override;
    // Not supported: the manager's rewarded shows take no callback (below).
    [[nodiscard]] ShowOutcome ShowRewardedVideo(RewardUserDelegate onReward) override;
    void LoadRewardedInterstitial() override;
    [[nodiscard]] ShowOutcome ShowRewardedInterstitialAd(RewardUserDelegate onReward) override;
    bool IsRewardedInterstitialAdReady() override;

    // ShowMediumBanner at bottom-left.
    void showmediumbanner();
    // Initialises the ad SDK again; the consent flow calls it when it ends.
    void InitializeallAds();
    void OnInitializationComplete();

    // The working rewarded shows; a reward earned goes to OnCompleteRewards.
    void ShowRewardedVideo();
    void ShowRewardedInterstitialAd();
    // ShowRewardedVideo(); the delegate is not used.
    void ShowRewarded(RewardUserDelegate _delegate);
    // Tells the most recently started scene façade that a reward was earned.
    void OnCompleteRewards();

    // Shows the held app-open ad; run as a delayed call half a second after it loaded.
    void ShowAppOpenAdAdmob();

    // Listeners for the Orvix network, which the game does not integrate: nothing calls them.
    void OnOrvixAdsAdLoaded(std::string_view adUnitId);
    void OnOrvixAdsShowStart(std::string_view adUnitId);
    void OnOrvixAdsShowClick(std::string_view adUnitId);

protected:
    void onCreated() override;
    void onStarted() override;
    void onApplicationPaused(bool paused) override;

private:
    void InitAdmob();
    void onInitializationReport(const InitializationStatus& report);
    void MediationAdapterConsent(std::string_view AdapterClassname);
    void RequestAppOpenAd();

    // Completions and notifications.
    void onInterstitialLoaded(std::shared_ptr<InterstitialAd> ad, const std::optional<AdError>& error);
    void onInterstitialOpened();
    void onFirstBannerLoaded();
    void onFirstBannerFailed();
    void onSecondBannerLoaded();
    void onSecondBannerFailed();
    void onThirdBannerHighLoaded();
    void onThirdBannerHighFailed();
    void onThirdBannerMediumLoaded();
    void onThirdBannerMediumFailed();
    void onMediumBannerLoaded();
    void onMediumBannerFailed();
    void onMediumBannerOverlayOpened();
    void onMediumBannerOverlayClosed();
    void onRewardedLoaded(std::shared_ptr<RewardedAd> ad, const std::optional<AdError>& error);
    void onRewardedOpened();
    void onRewardedClosed();
    void onRewardedInterstitialLoaded(std::shared_ptr<RewardedInterstitialAd> ad,
                                      const std::optional<AdError>& error);
    void onRewardedInterstitialPaid();
    void onRewardedInterstitialOpened();
    void onRewardedInterstitialFailedToOpen();
    void onAppOpenLoaded(std::shared_ptr<AppOpenAd> ad, const std::optional<AdError>& error);

    // What the banner slots share.
    std::shared_ptr<BannerView> createBanner(std::shared_ptr<BannerView>& slot, const std::string& adUnitId,
                                             AdSize size, AdPosition position);
    void requestBanner(BannerView& view);
    // False when the SDK raised an error, which ends the request that hid.
    bool hideBanner(BannerView& view);
    bool hideFirstBanner();
    bool hideSecondBanner();
    bool hideThirdBanner();
    bool networkReachable();
    Hook::Callback callback(void (AdmobAdsManager::*operation)()) {
        return {Handle<AdmobAdsManager>(this), operation};
    }
    // A notification handler that reaches this manager only while it lives: the SDK may deliver to
    // an ad the manager has dropped, for as long as the ad is on screen.
    template <class... Args> std::function<void(Args...)> relay(void (AdmobAdsManager::*handler)(Args...)) {
        return [self = Handle<AdmobAdsManager>(this), handler](Args... args) {
            if (AdmobAdsManager* manager = self.get()) (manager->*handler)(std::forward<Args>(args)...);
        };
    }

public:
    // The next resume follows one of the game's own full-screen ads and requests no app-open ad.
    bool minimizedByAdShow = false;
};

} // namespace patrol
