/*
 * Runs the ad and consent simulations inside a headless world, so that a test can step through
 * loads, shows and pauses and then check what was noted. A test calls start first, because the
 * accessors and the loading and stepping helpers reach into the world it creates. A load fills an
 * Outcome once its answer arrives, while watch turns an ad's later notifications into lines of the
 * journal. Outcomes and the pause watcher take their times from the same unscaled clock, so the
 * two can be compared directly.
 */
#pragma once

#include "engine/Timeline.h"
#include "platform/object/TypeBuilder.h"
#include "support/TestWorld.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace patrol::test {

// Notes every pause and resume the application receives, with the time it arrived.
class PauseWatcher : public Component {
public:
    static const ComponentType& componentType() {
        static const ComponentType type = TypeBuilder<PauseWatcher>("PauseWatcher").build();
        return type;
    }
    std::vector<std::pair<double, bool>> changes;

protected:
    void onApplicationPaused(bool paused) override {
        changes.emplace_back(runtime().clock().unscaledNow, paused);
    }
};

// What one load answered.
struct Outcome {
    // load never resets these fields, so each load needs a fresh Outcome; a reused one would still
    // say done from the time before.
    bool done = false;
    std::shared_ptr<FullScreenAd> ad;
    std::shared_ptr<BannerView> banner;
    std::optional<AdError> error;
    double at = -1; // clock time of the answer
};

// A world whose ad and consent simulations run as the test sets them.
class AdSimTest : public ::testing::Test {
protected:
    // Calling this again replaces the world, the watcher and the timeline and empties the journal,
    // but timelineText keeps what it already holds.
    void start(AdSimSettings ads = {}, ConsentSimSettings consent = {}, bool deviceNetwork = true) {
        WorldSettings settings;
        // Read only here, so a test that wants another frame rate sets the member before calling
        // start.
        settings.framesPerSecond = framesPerSecond;
        HeadlessHost::Settings headless;
        headless.ads = std::move(ads);
        headless.consent = std::move(consent);
        headless.device.networkReachable = deviceNetwork;
        journal.clear();
        // On a second start the old world is destroyed here, while the timeline attached to it
        // still exists; the timeline is replaced only afterwards.
        m_world = std::make_unique<TestWorld>(std::move(settings), std::move(headless));
        watcher = &world().createObject("PauseWatcher").addComponent<PauseWatcher>();
        m_timeline = std::make_unique<Timeline>(world().clock());
        m_timeline->printTo(&timelineText);
        world().attachTimeline(m_timeline.get());
    }

    World& world() { return m_world->world; }
    AdSimulation& sim() { return m_world->headless.ads(); }
    ConsentSimulation& consent() { return m_world->headless.consent(); }
    double now() { return world().clock().unscaledNow; }

    // Steps frames until `done` holds, for at most `seconds`; whether it held.
    bool stepUntil(const std::function<bool()>& done, double seconds = 60) {
        const double until = now() + seconds;
        // The condition is tested before the first step, so one that already holds costs no frame.
        // Called at 5 s with a limit of 2, the loop ends at the first frame at or past 7 s, and
        // the condition is then asked once more, so that frame still counts.
        while (!done() && now() < until)
            world().step();
        return done();
    }

    // The handlers keep a reference to out, so it must stay in place until the answer has come.
    void load(AdFormat format, const std::string& unit, Outcome& out) {
        // Generic because each kind of load hands over its own ad type, which is stored as the
        // common FullScreenAd.
        auto answered = [this, &out](auto ad, const std::optional<AdError>& error) {
            out.done = true;
            out.ad = ad;
            out.error = error;
            out.at = now();
        };
        switch (format) {
        case AdFormat::Interstitial:
            sim().loadInterstitial(unit, AdRequest{}, answered);
            break;
        case AdFormat::Rewarded:
            sim().loadRewarded(unit, AdRequest{}, answered);
            break;
        case AdFormat::RewardedInterstitial:
            sim().loadRewardedInterstitial(unit, AdRequest{}, answered);
            break;
        case AdFormat::AppOpen:
            sim().loadAppOpen(unit, 1, AdRequest{}, answered);
            break;
        case AdFormat::Banner:
            out.banner = sim().createBannerView(unit, AdSize::banner(), AdPosition::TopLeft);
            // Both handlers are set before loadAd, so even an immediate answer is caught.
            out.banner->onAdLoaded = [this, &out] {
                out.done = true;
                out.at = now();
            };
            out.banner->onAdLoadFailed = [this, &out](const AdError& error) {
                out.done = true;
                out.error = error;
                out.at = now();
            };
            out.banner->loadAd(AdRequest{});
            break;
        }
    }

    // Loads one full-screen ad and waits for it; fails the test if none comes.
    std::shared_ptr<FullScreenAd> loadedAd(AdFormat format, const std::string& unit) {
        Outcome out;
        load(format, unit, out);
        // These checks do not end the function, so after a failed load the caller gets null and
        // must test for it.
        EXPECT_TRUE(stepUntil([&] { return out.done; }));
        EXPECT_TRUE(out.ad) << (out.error ? out.error->text() : "no answer");
        if (out.ad) watch(*out.ad);
        return out.ad;
    }

    // The concrete type decides which show is called; onReward is dropped for interstitial and app
    // open ads.
    static void show(FullScreenAd& ad, RewardCallback onReward = {}) {
        if (auto* interstitial = dynamic_cast<InterstitialAd*>(&ad)) return interstitial->show();
        if (auto* appOpen = dynamic_cast<AppOpenAd*>(&ad)) return appOpen->show();
        if (auto* rewarded = dynamic_cast<RewardedAd*>(&ad)) return rewarded->show(std::move(onReward));
        if (auto* rewardedInterstitial = dynamic_cast<RewardedInterstitialAd*>(&ad))
            return rewardedInterstitial->show(std::move(onReward));
        ADD_FAILURE() << "unknown ad kind";
    }

    // Journals every notification of the ad.
    void watch(FullScreenAd& ad) {
        // A value of 1500 micros in USD becomes "paid 1500 USD"; the banner version leaves out the
        // currency.
        ad.onPaid = [this](const AdValue& value) {
            journal.push_back("paid " + std::to_string(value.valueMicros) + " " + value.currencyCode);
        };
        ad.onImpressionRecorded = [this] { journal.push_back("impression"); };
        ad.onClicked = [this] { journal.push_back("clicked"); };
        ad.onFullScreenContentOpened = [this] { journal.push_back("opened"); };
        ad.onFullScreenContentClosed = [this] { journal.push_back("closed"); };
        ad.onFullScreenContentFailed = [this](const AdError& error) {
            journal.push_back("failed " + error.message);
        };
    }
    void watch(BannerView& view) {
        // This takes over the load handlers set by load, so watching a banner before its answer
        // leaves its Outcome without one.
        view.onAdLoaded = [this] { journal.push_back("loaded"); };
        view.onAdLoadFailed = [this](const AdError& error) {
            journal.push_back("load failed " + error.message);
        };
        view.onPaid = [this](const AdValue& value) {
            journal.push_back("paid " + std::to_string(value.valueMicros));
        };
        view.onImpressionRecorded = [this] { journal.push_back("impression"); };
        view.onClicked = [this] { journal.push_back("clicked"); };
        view.onOverlayOpened = [this] { journal.push_back("overlay opened"); };
        view.onOverlayClosed = [this] { journal.push_back("overlay closed"); };
    }

    double framesPerSecond = 60;
    std::vector<std::string> journal;
    PauseWatcher* watcher = nullptr;
    std::ostringstream timelineText;

private:
    // The world goes first: its last log lines still reach the timeline.
    std::unique_ptr<Timeline> m_timeline;
    // Must stay the last member, since members are destroyed in reverse order of declaration.
    std::unique_ptr<TestWorld> m_world;
};

} // namespace patrol::test
