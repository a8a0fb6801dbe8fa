#pragma once

#include "engine/BetweenFrames.h"
#include "engine/adsim/AnswerSchedule.h"
#include "platform/services/AdSdk.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace patrol {

enum class AdFormat { Interstitial, Rewarded, RewardedInterstitial, AppOpen, Banner };
std::string_view adFormatName(AdFormat format);
// Banner positions as scripts and logs name them: "top", "bottom", "top-left", "top-right",
// "bottom-left", "bottom-right", "center", in the SDK's order.
inline constexpr std::array<std::string_view, 7> adPositionNames{
    "top", "bottom", "top-left", "top-right", "bottom-left", "bottom-right", "center"};
std::string_view adPositionName(AdPosition position);
std::optional<AdPosition> adPositionNamed(std::string_view name);

// The SDK's usual error texts; scenario files may use others.
namespace adsim {
inline const std::string sdkDomain = "com.google.android.gms.ads";
inline AdError noFill() {
    return {3, sdkDomain, "No fill."};
}
inline AdError networkError() {
    return {2, sdkDomain, "Network error."};
}
} // namespace adsim

// One answer of the network to one load.
struct AdAnswer {
    bool fill = true;
    AdError error = adsim::noFill();      // the load error when it does not fill
    std::optional<double> latencySeconds; // this answer's own latency instead of the unit's
};

// How the network treats one ad unit.
struct AdUnitBehaviour {
    std::vector<AdAnswer> answers;       // one per load that reaches the network, in order
    AdAnswer otherwise;                  // every load after those
    double latencySeconds = 0.5;         // from the load to its answer
    std::optional<double> expirySeconds; // a filled full-screen ad can be shown for this long
    bool refuseShow = false;             // canShowAd is false from the start; a show fails to open
    std::optional<AdError> failToOpen;   // a show that the SDK allowed fails to open with this error
    double refreshSeconds = 0;           // a filled banner asks again this long after each answer; 0: never
    AdValue paid{1500, "USD", AdValue::Precision::Estimated}; // reported with each impression
    Reward reward{"Reward", 1};
    std::string adapterClassName = "com.google.ads.mediation.admob.AdMobAdapter";
};

// What the user does with the ads.
struct AdUserBehaviour {
    // A full-screen ad is closed this long after it opened; none: only closeFullScreen() closes it.
    std::optional<double> closeFullScreenAfterSeconds = 5.0;
    // A rewarded ad watched to the end earns its reward before it closes; skipped, it just closes.
    bool watchRewardedToEnd = true;
    struct BannerTap {
        std::string adUnitId;
        double atSeconds = 0;          // clock seconds of the run
        double returnAfterSeconds = 5; // time spent in the overlay and outside the game
    };
    std::vector<BannerTap> bannerTaps; // a tap finds nothing unless that unit's banner is visible
};

struct AdSimSettings {
    AnswerTiming timing = AnswerTiming::Deterministic;
    std::vector<std::pair<std::string, AdapterStatus>> adapters{
        {"com.google.android.gms.ads.MobileAds", {AdapterState::Ready, "Ready"}}};
    double initializationLatencySeconds = 0.2;
    // None: the network is as the device reports it. Without network every load fails with
    // adsim::networkError() after its latency and uses up none of the unit's answers.
    std::optional<bool> networkReachable;
    AdUnitBehaviour defaultUnit;                               // units not listed
    std::map<std::string, AdUnitBehaviour, std::less<>> units; // by ad unit id
    AdUserBehaviour user;
    // A full-screen ad (and a banner's overlay) sends the application to the background while it is
    // up, as on a phone: paused when it opens, resumed when it closes.
    bool fullScreenPausesApplication = true;

    const AdUnitBehaviour& unit(std::string_view adUnitId) const;
};

// Reads settings from a scenario's JSON object; keys left out keep the value `settings` has. False
// with `error` naming the first bad key; `settings` is then unchanged.
//   {"timing": "deterministic" | "realtime",
//    "adapters": [{"name": "...", "state": "ready" | "notReady" | 0 | 1, "description": "..."}],
//    "initializationLatency": 0.2, "network": true | false, "fullScreenPausesApplication": true,
//    "defaultUnit": UNIT, "units": {"ad unit id": UNIT, ...},
//    "user": {"closeAfter": 5 | null, "rewarded": "watch" | "skip",
//             "bannerTaps": [{"unit": "...", "at": 30, "returnAfter": 5}]}}
//   UNIT: {"answers": [ANSWER, ...], "otherwise": ANSWER, "latency": 0.5, "expiry": 3600,
//          "refuseShow": false, "failToOpen": ERROR, "refresh": 0,
//          "paid": {"micros": 1500, "currency": "USD", "precision": 0..3},
//          "reward": {"type": "Reward", "amount": 1}, "adapter": "class name"}
//     (a listed unit starts from "defaultUnit")
//   ANSWER: "fill" | "noFill" | {"fill": false, "error": ERROR, "latency": 2}
//   ERROR: {"code": 3, "domain": "...", "message": "No fill."}
bool readAdSimSettings(const nlohmann::json& json, AdSimSettings& settings, std::string& error);

// What the simulation needs from the world around it.
struct SimHost {
    HandOverQueue& handOver;
    const Clock& clock;
    std::function<bool()> deviceNetworkReachable;
    std::function<void(bool paused)> setApplicationPaused;
    // Timeline lines: (kind, text, the event's fields); may be empty.
    std::function<void(std::string_view, std::string_view, const nlohmann::json&)> record;
};

// One entry of the simulation's record: a call the game made, or an answer handed to it.
// Calls: initialize, loadInterstitial, loadRewarded, loadRewardedInterstitial, loadAppOpen, show,
//   destroy, createBannerView, banner.loadAd, banner.show, banner.hide, banner.setPosition,
//   banner.destroy (queries such as canShowAd are not recorded).
// Answers: initialized, loaded, loadFailed, opened, failedToOpen, impression, paid, reward, closed,
//   banner.loaded, banner.loadFailed, banner.impression, banner.paid, banner.clicked,
//   banner.overlayOpened, banner.overlayClosed, banner.refresh, banner.tapMissed.
// Each is also a timeline line of kind "adsdk".
struct SdkEvent {
    double time = 0;     // clock seconds
    bool answer = false; // false: a call of the game
    std::string name;    // "loadInterstitial", "banner.show", "show", "initialize", "opened", ...
    std::string adUnitId;
    std::string detail;
};

struct BannerState {
    int id = 0;
    std::string adUnitId;
    AdSize size;
    AdPosition position = AdPosition::Top;
    bool shown = true;   // not hidden
    bool filled = false; // has content
    bool destroyed = false;
    bool overlayOpen = false;
    int loads = 0;       // loadAd calls
    int fills = 0;       // answers that filled it, refreshes included
    int impressions = 0; // one per fill that reached the screen
    bool visible() const { return shown && filled && !destroyed; }
};

struct FullScreenState {
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    double since = 0; // clock seconds of the show
};

// The simulated ad network behind AdSdk, one per world. Its inspection and user calls are for tests
// and the scenario runner, on the game thread.
class AdSimulation final : public AdSdk, public BetweenFrames {
public:
    AdSimulation(SimHost host, AdSimSettings settings);
    ~AdSimulation() override;

    // AdSdk
    void initialize(std::function<void(const InitializationStatus&)> onComplete) override;
    void loadInterstitial(std::string_view adUnitId, const AdRequest& request,
                          LoadCompletion<InterstitialAd> onComplete) override;
    void loadRewarded(std::string_view adUnitId, const AdRequest& request,
                      LoadCompletion<RewardedAd> onComplete) override;
    void loadRewardedInterstitial(std::string_view adUnitId, const AdRequest& request,
                                  LoadCompletion<RewardedInterstitialAd> onComplete) override;
    void loadAppOpen(std::string_view adUnitId, int orientation, const AdRequest& request,
                     LoadCompletion<AppOpenAd> onComplete) override;
    std::shared_ptr<BannerView> createBannerView(std::string_view adUnitId, AdSize size,
                                                 AdPosition position) override;

    // Hands over the answers that are due; called by the world at the start of each frame.
    void beforeFrame() override;

    // The run's behaviour; changes apply to the calls made after them. The timing and the planned
    // banner taps are read when the simulation starts: later changes to those do nothing (tapBanner
    // taps at any moment).
    AdSimSettings& settings();
    // Every call and answer so far, in order.
    const std::vector<SdkEvent>& events() const;
    // How many calls (not answers) of this name, for this unit when one is given, were made.
    int callCount(std::string_view name, std::string_view adUnitId = {}) const;
    // Every banner view ever created, in creation order, destroyed ones included.
    const std::vector<BannerState>& banners() const;
    // The newest view of the unit that is not destroyed, or null.
    const BannerState* banner(std::string_view adUnitId) const;
    // The full-screen ad on screen, if any.
    std::optional<FullScreenState> fullScreen() const;
    // Answers not yet handed to the game.
    std::size_t pendingAnswers() const;

    // The user closes the full-screen ad on screen (rewarded: as the user behaviour says); false if
    // none is up. The close arrives in the next frame.
    bool closeFullScreen();
    // The user taps the visible banner of the unit; false if none is visible.
    bool tapBanner(std::string_view adUnitId, double returnAfterSeconds = 5);

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

} // namespace patrol
