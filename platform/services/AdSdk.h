#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace patrol {

// The game's view of the mobile ads SDK of the AdMob service.
//
// Threads: every call below is made on the game thread. Every completion and notification is
// delivered on the game thread too, between frames (step 1 of the frame), one at a time: the SDK's
// own threads hand them over to the frame loop and never call the game directly. A completion or
// notification is never delivered from inside the call that caused it; the earliest is the next
// frame.
//
// Notifications are plain std::function members of the ad objects: assigning one replaces the
// previous handler, an empty one means nobody listens. They are read when the notification is
// delivered, so a handler set after a load completes still hears everything that follows. A handler
// must not outlive what it captures: the SDK may deliver to an ad object for as long as the game
// holds it (and, for a full-screen ad, while it is on screen).
//
// Ad objects are shared: the game holds them by std::shared_ptr and may drop its reference at any
// time; dropping is not destroying (a dropped banner view stays where it is until destroyed).

// An error as the SDK describes it: a numeric code, the domain the code belongs to and a message.
struct AdError {
    int code = 0;
    std::string domain;
    std::string message;

    // The SDK's own description of the error, as the game writes it to its log:
    // "Code: 3, Domain: com.google.android.gms.ads, Message: No fill."
    std::string text() const {
        return "Code: " + std::to_string(code) + ", Domain: " + domain + ", Message: " + message;
    }
    bool operator==(const AdError&) const = default;
};

// Which ad network answered a request.
struct ResponseInfo {
    std::string responseId;
    std::string mediationAdapterClassName; // e.g. "com.google.ads.mediation.admob.AdMobAdapter"

    // The SDK's description of the answering network, as the game writes it to its log; empty
    // parts (no answer yet) leave the description empty.
    std::string text() const {
        if (responseId.empty() && mediationAdapterClassName.empty()) return {};
        return "Response ID: " + responseId + ", Mediation Adapter Class Name: " + mediationAdapterClassName;
    }
    bool operator==(const ResponseInfo&) const = default;
};

// What an impression earned.
struct AdValue {
    enum class Precision : int { Unknown = 0, Estimated = 1, PublisherProvided = 2, Precise = 3 };
    std::int64_t valueMicros = 0; // value in millionths of the currency unit
    std::string currencyCode = "USD";
    Precision precision = Precision::Unknown;
    bool operator==(const AdValue&) const = default;
};

// What the user earned by watching a rewarded ad to the end.
struct Reward {
    std::string type;
    double amount = 0;
    bool operator==(const Reward&) const = default;
};

// The options sent with a load. The game sends default requests: `AdRequest{}`.
struct AdRequest {
    std::vector<std::string> keywords;
    std::string contentUrl;
};

// Initialisation report: per mediation adapter, whether it is ready and why.
enum class AdapterState : int { NotReady = 0, Ready = 1 };

struct AdapterStatus {
    AdapterState state = AdapterState::NotReady; // other values may come from a newer SDK
    std::string description;
};

struct InitializationStatus {
    // Adapter class name and its status, in the SDK's report order.
    std::vector<std::pair<std::string, AdapterStatus>> adapters;
};

// Banner sizes in density-independent pixels.
struct AdSize {
    int width = 320;
    int height = 50;

    static constexpr AdSize banner() { return {320, 50}; }
    static constexpr AdSize mediumRectangle() { return {300, 250}; }
    bool operator==(const AdSize&) const = default;
};

// Where a banner is anchored on the screen; the values are the SDK's.
enum class AdPosition : int {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};

// Notifications shared by every full-screen format.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;

    // False once the ad was shown, expired, destroyed, or the SDK refuses it for another reason.
    virtual bool canShowAd() const = 0;
    // Releases the ad: it can no longer be shown. An ad already on screen stays there until the user
    // closes it, and still reports its reward and its close.
    virtual void destroy() = 0;
    virtual ResponseInfo responseInfo() const = 0;
    virtual const std::string& adUnitId() const = 0;

    std::function<void(const AdValue&)> onPaid;
    std::function<void()> onImpressionRecorded;
    std::function<void()> onClicked;
    std::function<void()> onFullScreenContentOpened;               // the ad covers the screen
    std::function<void()> onFullScreenContentClosed;               // the user closed it
    std::function<void(const AdError&)> onFullScreenContentFailed; // a show that could not open
};

class InterstitialAd : public FullScreenAd {
public:
    // Puts the ad on screen; the outcome arrives as opened (or failed to open), later closed.
    virtual void show() = 0;
};

class AppOpenAd : public FullScreenAd {
public:
    virtual void show() = 0;
};

using RewardCallback = std::function<void(const Reward&)>;

class RewardedAd : public FullScreenAd {
public:
    // As InterstitialAd::show; `onReward` is called when the user has earned the reward, before
    // the ad reports closed. A user who skips gets no call.
    virtual void show(RewardCallback onReward) = 0;
};

class RewardedInterstitialAd : public FullScreenAd {
public:
    virtual void show(RewardCallback onReward) = 0;
};

// A banner on the screen. A new view is not hidden: it appears as soon as it is filled, unless hide
// is called first (the game hides it right after asking it to load). Calls on a destroyed view do
// nothing and return an error, which is how the SDK "raises" one; the game decides what to do with
// it.
class BannerView {
public:
    virtual ~BannerView() = default;

    // Asks the network to fill the view; answers arrive as onAdLoaded or onAdLoadFailed. A view
    // that refreshes reports again later.
    virtual void loadAd(const AdRequest& request) = 0;
    virtual std::optional<AdError> show() = 0;
    virtual std::optional<AdError> hide() = 0;
    virtual std::optional<AdError> setPosition(AdPosition position) = 0;
    // Removes the view from the screen for good.
    virtual void destroy() = 0;
    virtual ResponseInfo responseInfo() const = 0;
    virtual const std::string& adUnitId() const = 0;
    virtual AdSize size() const = 0;
    virtual AdPosition position() const = 0;

    std::function<void()> onAdLoaded;
    std::function<void(const AdError&)> onAdLoadFailed;
    std::function<void(const AdValue&)> onPaid;
    std::function<void()> onImpressionRecorded;
    std::function<void()> onClicked;
    std::function<void()> onOverlayOpened; // the full-screen page a tap on the banner opened
    std::function<void()> onOverlayClosed;
};

template <class Ad>
using LoadCompletion = std::function<void(std::shared_ptr<Ad> ad, const std::optional<AdError>& error)>;

class AdSdk {
public:
    virtual ~AdSdk() = default;

    // Starts the SDK and its mediation adapters; `onComplete` receives the adapter report, once
    // per call. Loads do not wait for it.
    virtual void initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;

    // Each load answers exactly once: with an ad and no error, or with no ad and an error.
    virtual void loadInterstitial(std::string_view adUnitId, const AdRequest& request,
                                  LoadCompletion<InterstitialAd> onComplete) = 0;
    virtual void loadRewarded(std::string_view adUnitId, const AdRequest& request,
                              LoadCompletion<RewardedAd> onComplete) = 0;
    virtual void loadRewardedInterstitial(std::string_view adUnitId, const AdRequest& request,
                                          LoadCompletion<RewardedInterstitialAd> onComplete) = 0;
    // `orientation` is the engine's screen-orientation value, passed through to the network.
    virtual void loadAppOpen(std::string_view adUnitId, int orientation, const AdRequest& request,
                             LoadCompletion<AppOpenAd> onComplete) = 0;

    // A new, empty banner view; it asks for nothing until loadAd.
    virtual std::shared_ptr<BannerView> createBannerView(std::string_view adUnitId, AdSize size,
                                                         AdPosition position) = 0;
};

} // namespace patrol
