/*
 * Brings up the ad manager and starts the first loads. onCreated claims Instance, keeps the object
 * across scene loads and picks the identifier record; onStarted then loads the splash scene and
 * initialises the SDK. The SDK's report comes back to onInitializationReport, which passes each
 * ready adapter to MediationAdapterConsent; a name that matches there sets isAdmobInitialized and
 * requests the formats. Interstitial requests and shows refuse until that flag is set.
 */
#include "ads/AdmobAdsManager.h"

#include "ads/AdCallBack.h"
#include "ads/Admob_LogHelper.h"
#include "ads/LoadingAds.h"
#include "ads/Logging.h"
#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"
#include "platform/services/Device.h"
#include "platform/services/Log.h"

namespace patrol {

namespace {

// Shared by the descriptor's loadsScene and by onStarted, so the declared scene and the loaded one
// stay the same.
constexpr const char* splashScene = "Splash";

} // namespace

const ComponentType& AdmobAdsManager::componentType() {
    using M = AdmobAdsManager;
    // ShowAppOpenAdAdmob must keep this spelling as an operation name: onAppOpenLoaded schedules
    // the show by that string.
    static const ComponentType type =
        TypeBuilder<M>("AdmobAdsManager")
            .summary("The ad manager, created in the first scene and kept for the whole run: initialises the "
                     "ad SDK, keeps every format loaded by its rules and logs each ad event.")
            .loadsScene(splashScene)
            .field<bool>("EnableTestModeAds", &M::EnableTestModeAds)
            .field<bool>("DisableDebugLogs", &M::DisableDebugLogs)
            .field<Handle<SceneObject>>("Loading", &M::Loading)
            .required()
            .field("AndroidAdmob_ID", &M::AndroidAdmob_ID)
            .field("IosAndroid_ID", &M::IosAndroid_ID)
            .field("TestAdmob_ID", &M::TestAdmob_ID)
            .operation("LoadInterstitialAd", &M::LoadInterstitialAd)
            .operation("ShowInterstitialAd", &M::ShowInterstitialAd)
            .operation("Load_Left_SmallBanner", &M::Load_Left_SmallBanner)
            .operation("Show_Left_SmallBanner", &M::Show_Left_SmallBanner)
            .operation("Hide_Left_SmallBannerEvent", &M::Hide_Left_SmallBannerEvent)
            .operation("Load_Right_SmallBanner", &M::Load_Right_SmallBanner)
            .operation("Show_Right_SmallBanner", &M::Show_Right_SmallBanner)
            .operation("Hide_Right_SmallBannerEvent", &M::Hide_Right_SmallBannerEvent)
            .operation("Load_Left_SmallBannerBottom", &M::Load_Left_SmallBannerBottom)
            .operation("Hide_Left_SmallBannerBottomEvent", &M::Hide_Left_SmallBannerBottomEvent)
            .operation("Show_Left_SmallBannerBottom", &M::Show_Left_SmallBannerBottom)
            .operation("LoadMediumBanner", &M::LoadMediumBanner)
            .operation("showmediumbanner", &M::showmediumbanner)
            .operation("HideMediumBannerEvent", &M::HideMediumBannerEvent)
            .operation("LoadRewardedVideo", &M::LoadRewardedVideo)
            .operation("ShowRewardedVideo", &M::ShowRewardedVideo)
            .operation("LoadRewardedInterstitial", &M::LoadRewardedInterstitial)
            .operation("ShowRewardedInterstitialAd", &M::ShowRewardedInterstitialAd)
            .operation("ShowRewardVideo", &M::ShowRewardVideoFromControl)
            .operation("GiveReward", &M::GiveReward)
            .operation("OnCompleteRewards", &M::OnCompleteRewards)
            .operation("InitializeallAds", &M::InitializeallAds)
            .operation("OnInitializationComplete", &M::OnInitializationComplete)
            .operation("ShowAppOpenAdAdmob", &M::ShowAppOpenAdAdmob)
            .build();
    return type;
}

void AdmobAdsManager::onCreated() {
    Instance.claim(*this);
    runtime().device().setScreenSleepTimeout(Device::neverSleep);
    // Must come before onStarted loads the splash scene, so that the load leaves this object in
    // place.
    runtime().keepAcrossLoads(object());
    Logs = DisableDebugLogs;
    // Points into this object and is chosen at creation, so changing EnableTestModeAds later does
    // not switch the record in use.
    ADMOB_ID = EnableTestModeAds ? &TestAdmob_ID : &AndroidAdmob_ID;
}

void AdmobAdsManager::onStarted() {
    // The manager survives the load; the splash runs on beside it.
    runtime().loadScene(splashScene);
    InitAdmob();
}

void AdmobAdsManager::InitAdmob() {
    Admob_LogHelper::LogSender(runtime().log(), AdmobEvents::Initializing);
    runtime().ads().initialize(relay(&AdmobAdsManager::onInitializationReport));
}

// Runs initialisation a second time. Its report goes through MediationAdapterConsent again, where
// LoadInterstitialAd refuses if an ad is held or a request is in flight.
void AdmobAdsManager::InitializeallAds() {
    InitAdmob();
}

void AdmobAdsManager::OnInitializationComplete() {
    Admob_LogHelper::LogGAEvent(runtime().log(), "Orvix_Ads_initialization_complete");
}

// Handles each adapter by itself: with two ready and one not, the Initialized event is sent twice,
// MediationAdapterConsent runs twice and one not-ready message is logged. An adapter in neither
// state is passed over.
void AdmobAdsManager::onInitializationReport(const InitializationStatus& report) {
    for (const auto& [name, status] : report.adapters) {
        if (status.state == AdapterState::NotReady) {
            Logging::Log(runtime().log(), "GR >> Adapter: " + status.description + " not ready.Name=" + name);
        } else if (status.state == AdapterState::Ready) {
            Admob_LogHelper::LogSender(runtime().log(), AdmobEvents::Initialized);
            MediationAdapterConsent(name);
        }
    }
}

// Matches part of the name, with case. A name holding ExampleClass asks for seven loads, one
// holding MobileAds for three, and a name with neither changes nothing. When two adapters match,
// the second LoadInterstitialAd refuses if the first request is still Loading.
void AdmobAdsManager::MediationAdapterConsent(std::string_view AdapterClassname) {
    if (AdapterClassname.find("ExampleClass") != std::string_view::npos) {
        // Set before the loads, since LoadInterstitialAd returns at once while it is false.
        isAdmobInitialized = true;
        Load_Left_SmallBanner();
        Load_Right_SmallBanner();
        LoadMediumBanner();
        LoadRewardedInterstitial();
        LoadRewardedVideo();
        LoadInterstitialAd();
        Load_Left_SmallBannerBottom();
    }
    if (AdapterClassname.find("MobileAds") != std::string_view::npos) {
        isAdmobInitialized = true;
        LoadMediumBanner();
        LoadInterstitialAd();
        Load_Left_SmallBannerBottom();
    }
}

void AdmobAdsManager::OnOrvixAdsAdLoaded(std::string_view adUnitId) {
    runtime().log().info("Enter1");
    if (adUnitId == ADMOB_ID->Orvix_Interstitial_ID) {
        iAdStatus = AdsLoadingStatus::Loaded;
        // While this tier is off, LoadInterstitialAd and ShowInterstitialAd both refuse.
        Interstitial_HighEcpm = false;
    } else if (adUnitId == ADMOB_ID->Orvix_RewardedVideo) {
        rAdStatus = AdsLoadingStatus::Loaded;
        RewardVideo_High_Ecpm = false;
        OrvixRewarded = true;
    }
}

void AdmobAdsManager::OnOrvixAdsShowStart(std::string_view) {}

void AdmobAdsManager::OnOrvixAdsShowClick(std::string_view) {}

// A reward earned while no façade is alive is dropped, since Instance then reads empty.
void AdmobAdsManager::OnCompleteRewards() {
    if (AdCallBack* facade = AdCallBack::Instance.get()) facade->OncompleteRewarded();
}

bool AdmobAdsManager::networkReachable() {
    return runtime().device().networkReachable();
}

} // namespace patrol
