/*
 * Simulates an ad SDK in memory: loads, full-screen showings, rewards and banners, with every
 * answer taken from the settings. A call is logged and its outcome chosen at once, then its answer
 * is put on the core's schedule, which beforeFrame() has to move on; the answer is logged and
 * passed to the game's handlers when it is delivered. The core owns all shared state, while ad
 * objects, banner views and scheduled answers hold it weakly, so whatever is still waiting when
 * the simulation ends does nothing. Banner state lives in the core under an id that is also its
 * index, and at most one full-screen ad holds the screen at a time.
 */
#include "engine/adsim/AdSimulation.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace patrol {

// The switch has no default; the last return serves a value that none of the cases names.
std::string_view adFormatName(AdFormat format) {
    switch (format) {
    case AdFormat::Interstitial:
        return "interstitial";
    case AdFormat::Rewarded:
        return "rewarded";
    case AdFormat::RewardedInterstitial:
        return "rewarded interstitial";
    case AdFormat::AppOpen:
        return "app open";
    case AdFormat::Banner:
        return "banner";
    }
    return "unknown";
}

// The position is used as an index, so the names must stand in the order of the enum. A negative
// value becomes a huge index, which lets one comparison guard both ends.
std::string_view adPositionName(AdPosition position) {
    const auto at = static_cast<std::size_t>(position);
    return at < adPositionNames.size() ? adPositionNames[at] : "unknown";
}

// The way back from adPositionName: the index of the name becomes the position. The match is
// exact, so a different letter case gives nothing.
std::optional<AdPosition> adPositionNamed(std::string_view name) {
    for (std::size_t i = 0; i < adPositionNames.size(); ++i)
        if (adPositionNames[i] == name) return static_cast<AdPosition>(i);
    return std::nullopt;
}

// Looks up without adding an entry. The reference points into the settings, so it holds only as
// long as they keep that unit.
const AdUnitBehaviour& AdSimSettings::unit(std::string_view adUnitId) const {
    const auto found = units.find(adUnitId);
    return found == units.end() ? defaultUnit : found->second;
}

namespace {

// Show errors carry the SDK's own domain, unlike load errors, which come from the settings or the
// network.
AdError showError(int code, std::string message) {
    return {code, adsim::sdkDomain, std::move(message)};
}

// What a full-screen ad object knows of itself; the ad objects live on the game thread only.
struct AdRecord {
    // Weak, so an ad the game still holds does not keep the simulation alive.
    std::weak_ptr<AdSimulation::Core> core;
    AdFormat format;
    std::string adUnitId;
    ResponseInfo response;
    // When the fill was delivered, not when it was asked for; expiry counts from here.
    double filledAt = 0;
    // Set as soon as a showing is accepted, before the ad opens, and not cleared again: an ad can
    // be shown once.
    bool shown = false;
    bool destroyed = false;
};

// Decides whether leaving the ad can earn the reward.
bool rewardedFormat(AdFormat format) {
    return format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial;
}

// Copies the handler before calling it, so a handler may replace itself.
template <class Handler, class... Args> void notify(const Handler& handler, Args&&... args) {
    // An empty handler is skipped, so callers need not check whether the game set one.
    if (Handler copy = handler) copy(std::forward<Args>(args)...);
}

} // namespace

// Everything the simulation knows, shared by its calls, its ads and its waiting answers. It must
// be owned by a shared_ptr, because it hands out weak pointers to itself.
struct AdSimulation::Core : std::enable_shared_from_this<Core> {
    // The parameters are moved into members of the same name, so the schedule is built from
    // this->host and this->settings. For the same reason both must stay declared before the
    // schedule.
    Core(SimHost host, AdSimSettings settings)
        : host(std::move(host)), settings(std::move(settings)),
          schedule(this->host.handOver, this->host.clock, this->settings.timing) {}

    SimHost host;
    AdSimSettings settings;
    AnswerSchedule schedule;
    // How many of its listed answers each unit has used. The count is per unit id, whatever the ad
    // format, and std::less<> allows lookup by string_view.
    std::map<std::string, std::size_t, std::less<>> answersUsed;
    std::vector<SdkEvent> events;
    // Indexed by banner id. Destroyed banners stay in the list, so an id keeps its meaning for
    // answers that are still waiting.
    std::vector<BannerState> banners;
    // Grows together with `banners`, one entry each. Weak, so the game decides how long a view
    // lives.
    std::vector<std::weak_ptr<BannerView>> bannerViews; // by banner id
    std::uint64_t responses = 0;

    // The full-screen ad on screen.
    std::optional<FullScreenState> screen;
    // Keeps the ad alive while it is on screen, even if the game drops its own pointer; close()
    // lets go of it.
    std::shared_ptr<FullScreenAd> onScreen;
    RewardCallback onScreenReward;
    // Scheduled openings and closings remember the serial they were made for, so one that comes
    // late cannot touch the ad shown after it.
    std::uint64_t showing = 0; // serial of the current showing

    double now() const { return schedule.now(); }

    // Logs for the host's recorder, if there is one, and in `events`. An answer "loaded" for unit
    // "a" with detail "banner" gives the line "answer loaded a (banner)". The event comes last
    // because it moves the strings that the line and the fields still need.
    void log(bool answer, std::string name, std::string_view adUnitId, std::string detail = {}) {
        if (host.record) {
            std::string line = (answer ? "answer " : "call ") + name;
            if (!adUnitId.empty()) line += " " + std::string(adUnitId);
            if (!detail.empty()) line += " (" + detail + ")";
            nlohmann::json fields = {{"direction", answer ? "answer" : "call"}, {"event", name}};
            if (!adUnitId.empty()) fields["unit"] = adUnitId;
            if (!detail.empty()) fields["detail"] = detail;
            host.record("adsdk", line, fields);
        }
        events.push_back({now(), answer, std::move(name), std::string(adUnitId), std::move(detail)});
    }
    void call(std::string name, std::string_view adUnitId, std::string detail = {}) {
        log(false, std::move(name), adUnitId, std::move(detail));
    }
    void answer(std::string name, std::string_view adUnitId, std::string detail = {}) {
        log(true, std::move(name), adUnitId, std::move(detail));
    }

    // The settings decide first, then the device; with neither, the network counts as reachable.
    // It is asked when a load starts, so losing the network later does not change an answer
    // already chosen.
    bool reachable() const {
        if (settings.networkReachable) return *settings.networkReachable;
        return !host.deviceNetworkReachable || host.deviceNetworkReachable();
    }

    // Does nothing unless the settings ask for pausing and the host can do it. Full-screen ads and
    // banner overlays both go through here.
    void pauseApplication(bool paused) {
        if (settings.fullScreenPausesApplication && host.setApplicationPaused)
            host.setApplicationPaused(paused);
    }

    // The network's answer to the next load of the unit, and how long it takes.
    std::pair<AdAnswer, double> nextAnswer(std::string_view adUnitId) {
        const AdUnitBehaviour& unit = settings.unit(adUnitId);
        // Returns before the count below, so a load without network does not use up one of the
        // unit's listed answers.
        if (!reachable()) return {AdAnswer{false, adsim::networkError(), {}}, unit.latencySeconds};
        auto used = answersUsed.find(adUnitId);
        if (used == answersUsed.end()) used = answersUsed.emplace(std::string(adUnitId), 0).first;
        // With one listed answer, the first load has index 0 and gets it; the second has index 1,
        // past the end, and gets `otherwise`, as do all later ones.
        const std::size_t index = used->second++;
        const AdAnswer& chosen = index < unit.answers.size() ? unit.answers[index] : unit.otherwise;
        // The answer is returned as a copy, so changing the settings afterwards does not alter a
        // load under way.
        return {chosen, chosen.latencySeconds.value_or(unit.latencySeconds)};
    }

    // Numbers run across all units, starting with sim-response-1. Only fills draw one.
    ResponseInfo newResponse(std::string_view adUnitId) {
        return {"sim-response-" + std::to_string(++responses), settings.unit(adUnitId).adapterClassName};
    }

    // Full-screen ads.
    std::optional<AdError> whyNotShowable(const AdRecord& ad) const {
        // Shared by canShowAd() and show(), so both refuse for the same reasons. The first reason
        // that applies wins: a destroyed ad that was also shown reports that it was destroyed.
        const AdUnitBehaviour& unit = settings.unit(ad.adUnitId);
        if (ad.destroyed) return showError(2, "The ad has been destroyed.");
        if (ad.shown) return showError(1, "The ad has already been shown.");
        if (unit.refuseShow) return showError(2, "The ad is not ready.");
        // The limit itself counts as expired: filled at 10 with an expiry of 5, the ad can be
        // shown before 15 and no longer at 15.
        if (unit.expirySeconds && now() >= ad.filledAt + *unit.expirySeconds)
            return showError(2, "The ad has expired.");
        return std::nullopt;
    }

    // Decides at once whether the ad gets the screen, but tells the game through the schedule in
    // both cases, so its handlers do not run inside this call.
    void show(const std::shared_ptr<FullScreenAd>& ad, AdRecord& record, RewardCallback onReward) {
        call("show", record.adUnitId, std::string(adFormatName(record.format)));
        std::optional<AdError> failure = whyNotShowable(record);
        // The screen is taken from the accepted show() on, not from the opening, so a second
        // show() before the first ad opens is refused as well.
        if (!failure && screen) failure = showError(0, "Another full-screen ad is already showing.");
        // Tried last, so a planned failure does not hide a real refusal. The ad is not marked as
        // shown and can be tried again.
        if (!failure) failure = settings.unit(record.adUnitId).failToOpen;
        const std::weak_ptr<FullScreenAd> weakAd = ad;
        const std::weak_ptr<Core> weakCore = weak_from_this();
        if (failure) {
            // The error and the unit id are copied, so the failure is logged even when the ad
            // itself is gone by then.
            schedule.after(0, [weakCore, weakAd, error = *failure, unit = record.adUnitId] {
                const auto core = weakCore.lock();
                if (!core) return;
                core->answer("failedToOpen", unit, error.text());
                if (const auto target = weakAd.lock()) notify(target->onFullScreenContentFailed, error);
            });
            return;
        }
        record.shown = true;
        screen = FullScreenState{record.format, record.adUnitId, now()};
        onScreen = ad;
        onScreenReward = std::move(onReward);
        const std::uint64_t serial = ++showing;
        schedule.after(0, [weakCore, serial] {
            const auto core = weakCore.lock();
            // The ad may have been closed, or another one shown, before this runs; then nothing
            // opens.
            if (!core || core->showing != serial || !core->onScreen) return;
            // A pointer of its own keeps the ad alive through all three handlers, whatever they
            // do.
            const std::shared_ptr<FullScreenAd> target = core->onScreen;
            const AdValue value = core->settings.unit(target->adUnitId()).paid;
            // The pause is asked for before the game hears that the ad opened. Opened, impression
            // and paid then follow in this order.
            core->pauseApplication(true);
            core->answer("opened", target->adUnitId());
            notify(target->onFullScreenContentOpened);
            core->answer("impression", target->adUnitId());
            notify(target->onImpressionRecorded);
            core->answer("paid", target->adUnitId(),
                         std::to_string(value.valueMicros) + " " + value.currencyCode);
            notify(target->onPaid, value);
        });
        // The time counts from show(), not from the opening. Without it, only closeFullScreen()
        // ends the showing.
        if (settings.user.closeFullScreenAfterSeconds)
            schedule.after(*settings.user.closeFullScreenAfterSeconds, [weakCore, serial] {
                if (const auto core = weakCore.lock()) core->close(serial);
            });
    }

    // The user leaves the ad of this showing, if it is still up.
    void close(std::uint64_t serial) {
        // Closing twice is harmless: the serial stays the same after a close, but the screen is
        // empty by then.
        if (!screen || showing != serial) return;
        const FullScreenState was = *screen;
        // The screen, the ad and the reward callback are all cleared before any handler runs, so a
        // handler may show the next ad right away.
        const std::shared_ptr<FullScreenAd> target = std::exchange(onScreen, nullptr);
        const RewardCallback reward = std::exchange(onScreenReward, nullptr);
        screen.reset();
        pauseApplication(false);
        // The reward comes before the closed event. Whether the user watched to the end is looked
        // up now, so the setting can still change while the ad is up.
        if (rewardedFormat(was.format) && settings.user.watchRewardedToEnd) {
            const Reward earned = settings.unit(was.adUnitId).reward;
            answer("reward", was.adUnitId, earned.type + " " + std::to_string(earned.amount));
            notify(reward, earned);
        }
        answer("closed", was.adUnitId);
        if (target) notify(target->onFullScreenContentClosed);
    }

    // Banners.
    BannerState& state(int id) { return banners[static_cast<std::size_t>(id)]; }
    void bannerLoad(const std::shared_ptr<BannerView>& view, int id, bool refresh);
    void bannerImpression(const std::shared_ptr<BannerView>& view, int id, bool now);
    void tap(int id, double returnAfterSeconds);
    // Searches from the back, so of several live banners with one unit id the latest wins. Null if
    // there is none; the pointer holds until the next banner is created, which may move the list.
    const BannerState* newestBanner(std::string_view adUnitId) const {
        for (auto it = banners.rbegin(); it != banners.rend(); ++it)
            if (it->adUnitId == adUnitId && !it->destroyed) return &*it;
        return nullptr;
    }
};

namespace {

// What the four full-screen formats have in common; Base is the SDK interface of the format.
// Objects must be made by make_shared, as present() passes on a shared pointer to itself.
template <class Base>
class SimFullScreenAd : public Base, public std::enable_shared_from_this<SimFullScreenAd<Base>> {
public:
    explicit SimFullScreenAd(AdRecord record) : m_record(std::move(record)) {}

    // False once the simulation is gone. It does not look at the screen or at a planned
    // failToOpen, so show() can still fail after a true.
    bool canShowAd() const override {
        const auto core = m_record.core.lock();
        return core && !core->whyNotShowable(m_record);
    }
    // Only the first destroy is logged. It bars later showings but does not take down an ad that
    // is already on screen.
    void destroy() override {
        if (const auto core = m_record.core.lock(); core && !m_record.destroyed)
            core->call("destroy", m_record.adUnitId, std::string(adFormatName(m_record.format)));
        m_record.destroyed = true;
    }
    ResponseInfo responseInfo() const override { return m_record.response; }
    const std::string& adUnitId() const override { return m_record.adUnitId; }

protected:
    // Without a simulation nothing happens and no handler is called.
    void present(RewardCallback onReward) {
        if (const auto core = m_record.core.lock())
            core->show(this->shared_from_this(), m_record, std::move(onReward));
    }

private:
    AdRecord m_record;
};

class SimInterstitial final : public SimFullScreenAd<InterstitialAd> {
public:
    using SimFullScreenAd::SimFullScreenAd;
    // No reward callback for this format; notify() would skip the empty one.
    void show() override { present({}); }
};

class SimAppOpen final : public SimFullScreenAd<AppOpenAd> {
public:
    using SimFullScreenAd::SimFullScreenAd;
    void show() override { present({}); }
};

class SimRewarded final : public SimFullScreenAd<RewardedAd> {
public:
    using SimFullScreenAd::SimFullScreenAd;
    void show(RewardCallback onReward) override { present(std::move(onReward)); }
};

class SimRewardedInterstitial final : public SimFullScreenAd<RewardedInterstitialAd> {
public:
    using SimFullScreenAd::SimFullScreenAd;
    void show(RewardCallback onReward) override { present(std::move(onReward)); }
};

// The game's handle to one banner. What happens to the banner is kept in the core under the id, so
// dropping the view does not remove the banner; only destroy() ends it.
class SimBanner final : public BannerView, public std::enable_shared_from_this<SimBanner> {
public:
    SimBanner(std::weak_ptr<AdSimulation::Core> core, int id, std::string adUnitId, AdSize size,
              AdPosition position)
        : m_core(std::move(core)), m_id(id), m_adUnitId(std::move(adUnitId)), m_size(size),
          m_position(position) {}

    // The call is logged even on a destroyed view, but then loads nothing. Each further call
    // starts a load of its own, even while another is waiting.
    void loadAd(const AdRequest&) override {
        const auto core = m_core.lock();
        if (!core) return;
        core->call("banner.loadAd", m_adUnitId);
        if (core->state(m_id).destroyed) return;
        ++core->state(m_id).loads;
        core->bannerLoad(shared_from_this(), m_id, false);
    }
    std::optional<AdError> show() override {
        const auto core = usable("banner.show");
        if (!core) return destroyedError();
        core->state(m_id).shown = true;
        // Counts the impression of a fill that arrived while the banner was hidden. Before the
        // first fill there is nothing to count.
        core->bannerImpression(shared_from_this(), m_id, false);
        return std::nullopt;
    }
    std::optional<AdError> hide() override {
        const auto core = usable("banner.hide");
        if (!core) return destroyedError();
        // Hiding does not stop refreshes; their fills go on arriving unseen.
        core->state(m_id).shown = false;
        return std::nullopt;
    }
    std::optional<AdError> setPosition(AdPosition position) override {
        const auto core = usable("banner.setPosition", std::string(adPositionName(position)));
        if (!core) return destroyedError();
        // Kept in both places: the core's copy for those who inspect the banners, this one for
        // position(), which works without the simulation.
        core->state(m_id).position = m_position = position;
        return std::nullopt;
    }
    void destroy() override {
        const auto core = m_core.lock();
        if (!core) return;
        core->call("banner.destroy", m_adUnitId);
        // The entry is marked and not removed, so waiting loads and impressions find the mark and
        // stop.
        BannerState& state = core->state(m_id);
        state.destroyed = true;
        state.shown = false;
    }
    ResponseInfo responseInfo() const override { return m_response; }
    const std::string& adUnitId() const override { return m_adUnitId; }
    AdSize size() const override { return m_size; }
    AdPosition position() const override { return m_position; }

    // Called before onAdLoaded, so that handler already sees the response of the new fill.
    void filled(ResponseInfo response) { m_response = std::move(response); }

private:
    // The simulation, if it still runs and this view is not destroyed; the call is recorded either way.
    std::shared_ptr<AdSimulation::Core> usable(const char* name, std::string detail = {}) {
        const auto core = m_core.lock();
        if (!core) return nullptr;
        core->call(name, m_adUnitId, std::move(detail));
        return core->state(m_id).destroyed ? nullptr : core;
    }
    static AdError destroyedError() { return showError(0, "The banner view has been destroyed."); }

    std::weak_ptr<AdSimulation::Core> m_core;
    const int m_id;
    const std::string m_adUnitId;
    const AdSize m_size;
    AdPosition m_position;
    ResponseInfo m_response;
};

} // namespace

// Starts a load, by the game or by a refresh. Both draw on the same list of answers, so a refresh
// uses up the unit's next one.
void AdSimulation::Core::bannerLoad(const std::shared_ptr<BannerView>& view, int id, bool refresh) {
    const std::string unit = state(id).adUnitId;
    // Logged as an answer, because the SDK starts it without a call from the game.
    if (refresh) answer("banner.refresh", unit);
    auto [reply, latency] = nextAnswer(unit);
    const std::weak_ptr<Core> weakCore = weak_from_this();
    const std::weak_ptr<BannerView> weakView = view;
    schedule.after(latency, [weakCore, weakView, id, reply] {
        const auto core = weakCore.lock();
        if (!core || core->state(id).destroyed) return;
        const auto target = weakView.lock();
        BannerState& banner = core->state(id);
        // If the game dropped the view without destroying the banner, the fill still counts and is
        // logged, but no handler runs and no refresh follows.
        if (reply.fill) {
            banner.filled = true;
            ++banner.fills;
            if (target) static_cast<SimBanner&>(*target).filled(core->newResponse(banner.adUnitId));
            core->answer("banner.loaded", banner.adUnitId);
            if (target) notify(target->onAdLoaded);
            if (target) core->bannerImpression(target, id, true);
            // Only a fill plans the next refresh, so a failed load ends the chain until the game
            // loads again. With a refresh of 30, a fill at 10 starts the next load at 40, and its
            // answer takes the latency on top. Zero turns refreshing off.
            const double refresh = core->settings.unit(banner.adUnitId).refreshSeconds;
            if (target && refresh > 0)
                core->schedule.after(refresh, [weakCore, weakView, id] {
                    const auto again = weakCore.lock();
                    const auto view = weakView.lock();
                    if (again && view && !again->state(id).destroyed) again->bannerLoad(view, id, true);
                });
        } else {
            core->answer("banner.loadFailed", banner.adUnitId, reply.error.text());
            if (target) notify(target->onAdLoadFailed, reply.error);
        }
    });
}

// Each fill counts one impression, the first time it is on screen; `now` delivers it at once (the
// caller is already delivering an answer), otherwise it waits for the next frame.
void AdSimulation::Core::bannerImpression(const std::shared_ptr<BannerView>& view, int id, bool now) {
    BannerState& banner = state(id);
    // With 2 fills and 1 impression a visible banner gets its second; a further call finds 2 of 2
    // and returns.
    if (!banner.visible() || banner.impressions >= banner.fills) return;
    // Counted before delivery, so a second show() in the meantime does not count the same fill
    // again.
    ++banner.impressions;
    const std::weak_ptr<Core> weakCore = weak_from_this();
    const std::weak_ptr<BannerView> weakView = view;
    auto deliver = [weakCore, weakView, id] {
        const auto core = weakCore.lock();
        const auto target = weakView.lock();
        // The banner may have been destroyed while this waited; the impression is then not
        // reported.
        if (!core || !target || core->state(id).destroyed) return;
        const std::string unit = core->state(id).adUnitId;
        const AdValue value = core->settings.unit(unit).paid;
        core->answer("banner.impression", unit);
        notify(target->onImpressionRecorded);
        core->answer("banner.paid", unit, std::to_string(value.valueMicros) + " " + value.currencyCode);
        notify(target->onPaid, value);
    };
    if (now)
        deliver();
    else
        schedule.after(0, std::move(deliver));
}

// Delivers a tap on a visible banner: the click, the overlay and the application leaving for it,
// then, `returnAfterSeconds` later, the return.
void AdSimulation::Core::tap(int id, double returnAfterSeconds) {
    BannerState& banner = state(id);
    // Copied, because a handler below may create a banner, which can move the list and leave
    // `banner` pointing nowhere.
    const std::string unit = banner.adUnitId;
    const std::shared_ptr<BannerView> view = bannerViews[static_cast<std::size_t>(id)].lock();
    // Set before any handler runs; until the return, further taps are turned away.
    banner.overlayOpen = true;
    answer("banner.clicked", unit);
    if (view) notify(view->onClicked);
    answer("banner.overlayOpened", unit);
    if (view) notify(view->onOverlayOpened);
    pauseApplication(true);
    const std::weak_ptr<Core> weakCore = weak_from_this();
    // Does not ask whether the banner was destroyed meanwhile: the application has to be resumed
    // in any case.
    schedule.after(returnAfterSeconds, [weakCore, id] {
        const auto core = weakCore.lock();
        if (!core) return;
        core->state(id).overlayOpen = false;
        core->pauseApplication(false);
        core->answer("banner.overlayClosed", core->state(id).adUnitId);
        if (const auto target = core->bannerViews[static_cast<std::size_t>(id)].lock())
            notify(target->onOverlayClosed);
    });
}

// Puts the user's planned taps on the schedule. Each is copied here, so later changes to the list
// in the settings have no effect.
AdSimulation::AdSimulation(SimHost host, AdSimSettings settings)
    : m_core(std::make_shared<Core>(std::move(host), std::move(settings))) {
    const std::weak_ptr<Core> weakCore = m_core;
    for (const AdUserBehaviour::BannerTap& planned : m_core->settings.user.bannerTaps)
        m_core->schedule.at(planned.atSeconds, [weakCore, planned] {
            const auto core = weakCore.lock();
            if (!core) return;
            // The banner is looked up when the tap is due, since it usually does not exist yet
            // when the plan is made.
            const BannerState* banner = core->newestBanner(planned.adUnitId);
            if (!banner || !banner->visible() || banner->overlayOpen) {
                // Logged, so a run shows that a planned tap found no banner it could hit.
                core->answer("banner.tapMissed", planned.adUnitId);
                return;
            }
            core->tap(banner->id, planned.returnAfterSeconds);
        });
}

// Lets go of the core; ads, views and scheduled answers that outlive it then find their weak
// pointers empty.
AdSimulation::~AdSimulation() = default;

// The latency is fixed now, but the adapters are read at delivery, so a change made in between is
// reported.
void AdSimulation::initialize(std::function<void(const InitializationStatus&)> onComplete) {
    m_core->call("initialize", {});
    const std::weak_ptr<Core> weakCore = m_core;
    m_core->schedule.after(m_core->settings.initializationLatencySeconds, [weakCore, onComplete] {
        const auto core = weakCore.lock();
        if (!core) return;
        InitializationStatus status{core->settings.adapters};
        core->answer("initialized", {}, std::to_string(status.adapters.size()) + " adapters");
        notify(onComplete, status);
    });
}

namespace {

// The load shared by the four formats: Ad is the interface the game receives, Impl the simulated
// class behind it. The completion gets either an ad and no error, or a null ad and the error.
template <class Ad, class Impl>
void loadFullScreen(const std::shared_ptr<AdSimulation::Core>& core, const char* call, AdFormat format,
                    std::string_view adUnitId, std::string detail, LoadCompletion<Ad> onComplete) {
    core->call(call, adUnitId, std::move(detail));
    // Chosen at the call, so several loads of one unit take their answers in the order they were
    // asked for, even if latencies deliver them in another.
    auto [reply, latency] = core->nextAnswer(adUnitId);
    const std::weak_ptr<AdSimulation::Core> weakCore = core;
    // The unit id is copied into a string, as the caller's view may be gone by the time of the
    // answer.
    core->schedule.after(latency, [weakCore, format, unit = std::string(adUnitId), reply, onComplete] {
        const auto live = weakCore.lock();
        if (!live) return;
        if (reply.fill) {
            auto ad = std::make_shared<Impl>(
                AdRecord{weakCore, format, unit, live->newResponse(unit), live->now()});
            live->answer("loaded", unit, std::string(adFormatName(format)));
            notify(onComplete, std::shared_ptr<Ad>(std::move(ad)), std::optional<AdError>{});
        } else {
            live->answer("loadFailed", unit, reply.error.text());
            notify(onComplete, std::shared_ptr<Ad>{}, std::optional<AdError>{reply.error});
        }
    });
}

} // namespace

void AdSimulation::loadInterstitial(std::string_view adUnitId, const AdRequest&,
                                    LoadCompletion<InterstitialAd> onComplete) {
    loadFullScreen<InterstitialAd, SimInterstitial>(m_core, "loadInterstitial", AdFormat::Interstitial,
                                                    adUnitId, {}, std::move(onComplete));
}

void AdSimulation::loadRewarded(std::string_view adUnitId, const AdRequest&,
                                LoadCompletion<RewardedAd> onComplete) {
    loadFullScreen<RewardedAd, SimRewarded>(m_core, "loadRewarded", AdFormat::Rewarded, adUnitId, {},
                                            std::move(onComplete));
}

void AdSimulation::loadRewardedInterstitial(std::string_view adUnitId, const AdRequest&,
                                            LoadCompletion<RewardedInterstitialAd> onComplete) {
    loadFullScreen<RewardedInterstitialAd, SimRewardedInterstitial>(m_core, "loadRewardedInterstitial",
                                                                    AdFormat::RewardedInterstitial, adUnitId,
                                                                    {}, std::move(onComplete));
}

// The orientation only goes into the log; it does not affect the answer.
void AdSimulation::loadAppOpen(std::string_view adUnitId, int orientation, const AdRequest&,
                               LoadCompletion<AppOpenAd> onComplete) {
    loadFullScreen<AppOpenAd, SimAppOpen>(m_core, "loadAppOpen", AdFormat::AppOpen, adUnitId,
                                          "orientation " + std::to_string(orientation),
                                          std::move(onComplete));
}

// Makes the core's entry and the view under the same id. Nothing is loaded until loadAd().
std::shared_ptr<BannerView> AdSimulation::createBannerView(std::string_view adUnitId, AdSize size,
                                                           AdPosition position) {
    // The id is the index the new entry will get: 0 for the first banner. Both lists must
    // therefore grow by one here.
    const int id = static_cast<int>(m_core->banners.size());
    m_core->call("createBannerView", adUnitId,
                 std::to_string(size.width) + "x" + std::to_string(size.height) + " " +
                     std::string(adPositionName(position)));
    BannerState state;
    state.id = id;
    state.adUnitId = std::string(adUnitId);
    state.size = size;
    state.position = position;
    m_core->banners.push_back(std::move(state));
    auto view = std::make_shared<SimBanner>(m_core, id, std::string(adUnitId), size, position);
    m_core->bannerViews.push_back(view);
    return view;
}

// Has to be called for each frame, or answers whose time has come are not posted.
void AdSimulation::beforeFrame() {
    m_core->schedule.postDue();
}

// The live settings: changes count from the next time a value is read, while answers already
// chosen stay as they are.
AdSimSettings& AdSimulation::settings() {
    return m_core->settings;
}

const std::vector<SdkEvent>& AdSimulation::events() const {
    return m_core->events;
}

// Counts the game's calls and leaves out the answers. An empty unit id counts the calls for all
// units.
int AdSimulation::callCount(std::string_view name, std::string_view adUnitId) const {
    return static_cast<int>(
        std::count_if(m_core->events.begin(), m_core->events.end(), [&](const SdkEvent& event) {
            return !event.answer && event.name == name && (adUnitId.empty() || event.adUnitId == adUnitId);
        }));
}

const std::vector<BannerState>& AdSimulation::banners() const {
    return m_core->banners;
}

const BannerState* AdSimulation::banner(std::string_view adUnitId) const {
    return m_core->newestBanner(adUnitId);
}

// A copy, present from the accepted show() on, so possibly before the opened event.
std::optional<FullScreenState> AdSimulation::fullScreen() const {
    return m_core->screen;
}

std::size_t AdSimulation::pendingAnswers() const {
    return m_core->schedule.pending();
}

// True means that closing is scheduled, not that it is done. The serial is taken now, so if this
// ad is gone by then, a newer one stays up.
bool AdSimulation::closeFullScreen() {
    if (!m_core->screen) return false;
    const std::weak_ptr<Core> weakCore = m_core;
    m_core->schedule.after(0, [weakCore, serial = m_core->showing] {
        if (const auto core = weakCore.lock()) core->close(serial);
    });
    return true;
}

// False if the unit has no live banner, or its newest one is not visible or already has its
// overlay open.
bool AdSimulation::tapBanner(std::string_view adUnitId, double returnAfterSeconds) {
    const BannerState* banner = m_core->newestBanner(adUnitId);
    if (!banner || !banner->visible() || banner->overlayOpen) return false;
    const std::weak_ptr<Core> weakCore = m_core;
    m_core->schedule.after(0, [weakCore, id = banner->id, returnAfterSeconds] {
        const auto core = weakCore.lock();
        // Checked again, because two taps may be scheduled before the first is delivered; the
        // second then does nothing.
        if (core && !core->state(id).overlayOpen) core->tap(id, returnAfterSeconds);
    });
    return true;
}

} // namespace patrol
