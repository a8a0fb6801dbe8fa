/*
 * Drives the simulated ad SDK frame by frame and checks what the game would hear from it. A test
 * fills an AdSimSettings, passes it to start, makes loads, shows or banner calls on sim(), then
 * steps the world, because answers arrive in a later frame and not inside the call. Callbacks
 * leave their results in an Outcome or as lines in the shared journal, while watcher->changes
 * holds the time and direction of each move to the background and back. A test that loops over
 * formats within one world has to clear the journal between rounds, and a test that calls start
 * again gets a new world. The last events are also read back from the simulation's own record.
 */
#include "AdSimFixture.h"

#include <gmock/gmock.h>

namespace patrol::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Banner is in this list but not in the next one: a banner load reports only success or an error,
// with no ad object to show.
const AdFormat allFormats[] = {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial,
                               AdFormat::AppOpen, AdFormat::Banner};
const AdFormat fullScreenFormats[] = {AdFormat::Interstitial, AdFormat::Rewarded,
                                      AdFormat::RewardedInterstitial, AdFormat::AppOpen};

// Builds a failing answer. The empty last field is the answer's own latency, so the unit's latency
// applies to it.
AdAnswer failWith(int code, std::string message) {
    return {false, AdError{code, "test.domain", std::move(message)}, {}};
}

TEST_F(AdSimTest, InitialisationReportsTheAdaptersInOrderAfterItsLatency) {
    AdSimSettings settings;
    settings.initializationLatencySeconds = 0.5;
    settings.adapters = {{"com.example.ExampleClass", {AdapterState::NotReady, "Timeout"}},
                         {"com.google.android.gms.ads.MobileAds", {AdapterState::Ready, "Ready"}}};
    start(settings);
    // Taken after start, so the latency is measured from the initialize call and not from the
    // building of the world.
    const double asked = now();
    // Stays empty until the callback has run, which is how the wait below tells "not yet reported"
    // from a report with no adapters.
    std::optional<InitializationStatus> report;
    double at = 0;
    sim().initialize([&](const InitializationStatus& status) {
        report = status;
        at = now();
    });
    ASSERT_TRUE(stepUntil([&] { return report.has_value(); }));
    EXPECT_GE(at, asked + 0.5);
    ASSERT_EQ(report->adapters.size(), 2u);
    EXPECT_EQ(report->adapters[0].first, "com.example.ExampleClass");
    EXPECT_EQ(report->adapters[0].second.state, AdapterState::NotReady);
    EXPECT_EQ(report->adapters[0].second.description, "Timeout");
    EXPECT_EQ(report->adapters[1].second.state, AdapterState::Ready);

    // By default a run has one ready adapter that the game recognises as the SDK itself.
    AdSimSettings defaults;
    ASSERT_EQ(defaults.adapters.size(), 1u);
    EXPECT_THAT(defaults.adapters[0].first, HasSubstr("MobileAds"));
    EXPECT_EQ(defaults.adapters[0].second.state, AdapterState::Ready);
}

TEST_F(AdSimTest, EveryFormatUsesTheUnitsAnswersInOrderThenItsRule) {
    for (AdFormat format : allFormats) {
        SCOPED_TRACE(std::string(adFormatName(format)));
        AdSimSettings settings;
        AdUnitBehaviour& unit = settings.units["unit-a"];
        // The first four loads use up these answers one by one; the fifth and sixth find the list
        // empty and get the otherwise rule, hence the two "Invalid request." entries expected
        // below. The third answer has error code 0, to show that a zero code still counts as a
        // failure.
        unit.answers = {AdAnswer{}, failWith(3, "No fill."), failWith(0, "Internal error."), AdAnswer{}};
        unit.otherwise = failWith(1, "Invalid request.");
        unit.latencySeconds = 0.1;
        unit.adapterClassName = "com.example.SimAdapter";
        start(settings);

        // Loads of another unit in between use that unit's own answers (the default: fill).
        std::vector<Outcome> a(6), b(3);
        // Each load writes to its Outcome frames later, so both vectors have their full size
        // beforehand; growing one here would move the elements the callbacks still refer to.
        for (std::size_t i = 0; i < a.size(); ++i) {
            load(format, "unit-a", a[i]);
            // The first three rounds alternate the two units. If they shared one position in the
            // answer list, unit-b would take answers meant for unit-a and shift its expected
            // sequence.
            if (i < b.size()) load(format, "unit-b", b[i]);
        }
        // Loads of one unit share a latency here, so once the last of each unit is done the
        // earlier ones are too.
        ASSERT_TRUE(stepUntil([&] { return a.back().done && b.back().done; }));

        const std::vector<std::string> expected = {"fill", "No fill.",         "Internal error.",
                                                   "fill", "Invalid request.", "Invalid request."};
        for (std::size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE("load " + std::to_string(i));
            // A filled banner hands over no ad object, so success is read from the missing error;
            // the other formats must deliver the object itself.
            const bool filled = format == AdFormat::Banner ? !a[i].error : a[i].ad != nullptr;
            EXPECT_EQ(filled ? "fill" : a[i].error->message, expected[i]);
            EXPECT_EQ(filled, !a[i].error.has_value()) << "an answer is an ad or an error, never both";
            if (a[i].ad) {
                EXPECT_EQ(a[i].ad->adUnitId(), "unit-a");
                EXPECT_EQ(a[i].ad->responseInfo().mediationAdapterClassName, "com.example.SimAdapter");
                EXPECT_FALSE(a[i].ad->responseInfo().responseId.empty());
            }
        }
        // Compares the whole error, so the code and domain must come through as well as the
        // message checked in the loop.
        EXPECT_EQ(a[2].error, (AdError{0, "test.domain", "Internal error."}));
        for (const Outcome& other : b)
            EXPECT_FALSE(other.error);
    }
}

TEST_F(AdSimTest, AnAnswerArrivesInTheFirstFrameAtOrAfterItsLatencyNeverBefore) {
    struct Case {
        double unitLatency;
        std::optional<double> answerLatency;
        double expected;
    };
    // At 64 frames a second frame times are exact, so an answer due on a frame's time must arrive in it.
    framesPerSecond = 64;
    // 0.25 s is exactly 16 frames of 1/64 s. 2.51 s is 160.64 frames, so that answer is due
    // between two frames and must wait for the 161st. In the last case the answer's own 3.0 s
    // overrides the unit's 0.5 s.
    const Case cases[] = {{0, {}, 0}, {0.25, {}, 0.25}, {1.0, {}, 1.0}, {2.51, {}, 2.51}, {0.5, 3.0, 3.0}};
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::Banner}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(adFormatName(format)) + " latency " + std::to_string(c.expected));
            AdSimSettings settings;
            settings.defaultUnit.latencySeconds = c.unitLatency;
            settings.defaultUnit.answers = {AdAnswer{true, {}, c.answerLatency}};
            start(settings);
            // Moves the clock on before asking, so a latency wrongly counted from the start of the
            // run would show up as an early answer.
            world().stepFrames(7);
            const double asked = now();
            Outcome out;
            load(format, "unit", out);
            EXPECT_FALSE(out.done) << "answered inside the call";
            // Follows the time of the frame before the current one. Together with out.at it
            // brackets the due time: the answer's frame has reached it and the frame before had
            // not.
            double before = asked;
            // The ten-second limit is well above the longest latency of 3 s, so a lost answer
            // fails the test instead of hanging it.
            while (!out.done && now() < asked + 10) {
                before = now();
                world().step();
            }
            ASSERT_TRUE(out.done);
            EXPECT_GE(out.at, asked + c.expected);
            if (c.expected == 0.25) {
                EXPECT_EQ(out.at, asked + 0.25) << "due on a frame's time, so in that frame";
            }
            // With no latency the due time is the moment of asking, which the frame before has
            // already reached. The strict comparison cannot hold there, so the loop must instead
            // have made exactly one step.
            if (c.expected > 0) {
                EXPECT_LT(before, asked + c.expected)
                    << "the frame before had already reached the answer's time";
            } else {
                EXPECT_EQ(before, asked) << "a prompt answer arrives in the next frame";
            }
        }
    }
}

TEST_F(AdSimTest, AHeldAdExpiresAfterItsTimeAndThenFailsToOpen) {
    AdSimSettings settings;
    // The time runs from the fill, not from the start of the world, so all four formats can take
    // their turn in the same run.
    settings.defaultUnit.expirySeconds = 10;
    start(settings);
    for (AdFormat format : fullScreenFormats) {
        SCOPED_TRACE(std::string(adFormatName(format)));
        journal.clear();
        auto ad = loadedAd(format, "unit");
        ASSERT_TRUE(ad);
        const double filled = now();
        EXPECT_TRUE(ad->canShowAd());
        // Probes just short of the limit. A frame lasts about 0.017 s, so the first frame at or
        // after 9.9 s is still before 10 s.
        ASSERT_TRUE(stepUntil([&] { return now() >= filled + 9.9; }));
        EXPECT_TRUE(ad->canShowAd());
        ASSERT_TRUE(stepUntil([&] { return now() >= filled + 10; }));
        EXPECT_FALSE(ad->canShowAd());
        // Shows the ad although canShowAd is already false: the game must get a failure callback
        // with a reason, not silence.
        show(*ad);
        world().step();
        EXPECT_THAT(journal, ElementsAre("failed The ad has expired."));
        EXPECT_FALSE(sim().fullScreen());
    }
}

TEST_F(AdSimTest, RefusedOrFailingShowsNeverReachTheScreen) {
    struct Case {
        const char* name;
        bool refuse;
        std::optional<AdError> failToOpen;
        bool canShow;
        const char* failure;
    };
    // The two cases differ in what the game can know beforehand. A refusing ad already says so
    // through canShowAd, while one that fails to open looks ready until the show is tried.
    const Case cases[] = {
        {"refused", true, {}, false, "failed The ad is not ready."},
        {"fails to open", false, AdError{0, "test.domain", "Activity gone."}, true, "failed Activity gone."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdSimSettings settings;
        settings.defaultUnit.refuseShow = c.refuse;
        settings.defaultUnit.failToOpen = c.failToOpen;
        start(settings);
        auto ad = loadedAd(AdFormat::Interstitial, "unit");
        ASSERT_TRUE(ad);
        EXPECT_EQ(ad->canShowAd(), c.canShow);
        // Cleared after the load, so that the list compared below holds only what the show caused.
        journal.clear();
        show(*ad);
        EXPECT_TRUE(journal.empty()) << "the outcome of a show arrives in a later frame";
        world().step();
        EXPECT_THAT(journal, ElementsAre(c.failure));
        EXPECT_FALSE(sim().fullScreen());
        EXPECT_EQ(ad->canShowAd(), c.canShow) << "a failed show uses nothing up";
        EXPECT_TRUE(watcher->changes.empty()) << "the application never left";
    }
}

TEST_F(AdSimTest, AnAdShowsOnceAndOnlyOneFullScreenAdIsUpAtATime) {
    AdSimSettings settings;
    // Without a close time the first ad stays up until closeFullScreen is called, so the second
    // show is certain to meet an occupied screen.
    settings.user.closeFullScreenAfterSeconds.reset();
    start(settings);
    auto first = loadedAd(AdFormat::Interstitial, "unit-1");
    auto second = loadedAd(AdFormat::AppOpen, "unit-2");
    ASSERT_TRUE(first && second);
    show(*first);
    // The ad is used up by the show call itself, before a frame has run, so a second show in the
    // same frame cannot slip through.
    EXPECT_FALSE(first->canShowAd());
    show(*second);
    world().step();
    // Both shows were asked for in the same frame and both outcomes come in the next one, in the
    // order of the calls.
    EXPECT_THAT(journal, ElementsAre("opened", "impression", "paid 1500 USD",
                                     "failed Another full-screen ad is already showing."));
    // The refusal was about the screen and not about this ad, so it can still be shown later.
    EXPECT_TRUE(second->canShowAd());
    ASSERT_TRUE(sim().closeFullScreen());
    world().step();
    journal.clear();
    // The screen is free by now, so the failure must give the ad's own reason and not the one
    // about another ad showing.
    show(*first);
    world().step();
    EXPECT_THAT(journal, ElementsAre("failed The ad has already been shown."));
}

TEST_F(AdSimTest, WithoutNetworkEveryLoadFailsAndUsesUpNoAnswer) {
    struct Case {
        const char* name;
        std::optional<bool> simulated;
        bool device;
    };
    // The run's own setting wins when it has a value: the first case is offline although the
    // device is online. With no value the device decides, which makes the second case offline.
    const Case cases[] = {{"set for the run", false, true}, {"as the device reports", std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdSimSettings settings;
        settings.networkReachable = c.simulated;
        settings.defaultUnit.answers = {failWith(3, "No fill.")};
        start(settings, {}, c.device);
        std::vector<Outcome> outcomes(std::size(allFormats));
        for (std::size_t i = 0; i < outcomes.size(); ++i)
            load(allFormats[i], "unit", outcomes[i]);
        ASSERT_TRUE(stepUntil([&] { return outcomes.back().done; }));
        for (const Outcome& out : outcomes) {
            ASSERT_TRUE(out.error);
            EXPECT_EQ(*out.error, adsim::networkError());
            EXPECT_FALSE(out.ad);
        }
        // Back online, the unit's first answer is still the next one.
        sim().settings().networkReachable = true;
        // The setting was changed on the running simulation, so it is read again for new loads. In
        // the second case it also overrides the device, which still reports no network.
        Outcome online;
        load(AdFormat::Interstitial, "unit", online);
        ASSERT_TRUE(stepUntil([&] { return online.done; }));
        ASSERT_TRUE(online.error);
        // The unit holds just this one scripted answer. Had any of the five offline loads taken
        // it, this load would have fallen through to the unit's otherwise rule.
        EXPECT_EQ(online.error->message, "No fill.");
    }
}

// A host that puts a device of its own in the headless one's place (a window, a phone): the
// simulations ask that device, not the one it replaced.
TEST(AdSimOnAHostsDevice, LoadsAskTheDeviceTheHostGaveWhetherTheNetworkIsThere) {
    ProcessState::reset();
    // Declared before the world because the service factory captures it by reference; locals are
    // destroyed in reverse order, so it outlives the world that uses it.
    HeadlessHost headless;
    World world(WorldSettings{}, [&headless](HostContext& host) {
        HostServices services =
            headlessServices(host, headless, SqlitePreferenceStore::open(":memory:", host.log));
        HeadlessDevice::Settings offline;
        offline.networkReachable = false;
        // The device is swapped after headlessServices has put everything together. A simulation
        // that held on to the device it was built with would still see the network and fill the
        // ad.
        services.device = std::make_unique<HeadlessDevice>(host.log, offline);
        return services;
    });
    Outcome out;
    headless.ads().loadInterstitial("unit", AdRequest{},
                                    [&out](auto ad, const std::optional<AdError>& error) {
                                        out.done = true;
                                        out.ad = ad;
                                        out.error = error;
                                    });
    // Stops after 600 frames, so a missing answer ends in a failed assertion and not in an endless
    // loop.
    for (int frame = 0; frame < 600 && !out.done; ++frame)
        world.step();
    ASSERT_TRUE(out.done);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(*out.error, adsim::networkError());
}

TEST_F(AdSimTest, AFullScreenAdIsUpUntilTheUserClosesItAfterItsTime) {
    AdSimSettings settings;
    settings.user.closeFullScreenAfterSeconds = 5;
    start(settings);
    for (AdFormat format : fullScreenFormats) {
        SCOPED_TRACE(std::string(adFormatName(format)));
        journal.clear();
        watcher->changes.clear();
        auto ad = loadedAd(format, "unit");
        ASSERT_TRUE(ad);
        const double shown = now();
        // The loop includes the two rewarded formats, so a reward handler is passed even though
        // this test does not look at rewards.
        show(*ad, [](const Reward&) {});
        // The ad counts as up as soon as show returns, before the next frame delivers "opened";
        // its start time is therefore the time of the call.
        ASSERT_TRUE(sim().fullScreen());
        EXPECT_EQ(sim().fullScreen()->format, format);
        EXPECT_EQ(sim().fullScreen()->adUnitId, "unit");
        EXPECT_EQ(sim().fullScreen()->since, shown);
        world().step();
        EXPECT_THAT(journal, ElementsAre("opened", "impression", "paid 1500 USD"));
        // Each change is a pair: the time, and true for leaving or false for coming back.
        ASSERT_EQ(watcher->changes.size(), 1u);
        EXPECT_TRUE(watcher->changes[0].second) << "the ad sends the application to the background";

        double before = now();
        // Remembers the last frame that was still open, so the checks below can prove the close
        // came in the first frame at or after 5 s and not merely some time later.
        while (journal.back() != "closed" && now() < shown + 10) {
            before = now();
            world().step();
        }
        ASSERT_EQ(journal.back(), "closed");
        EXPECT_GE(now(), shown + 5);
        EXPECT_LT(before, shown + 5);
        EXPECT_FALSE(sim().fullScreen());
        ASSERT_EQ(watcher->changes.size(), 2u);
        EXPECT_FALSE(watcher->changes[1].second);
        EXPECT_EQ(watcher->changes[1].first, now()) << "resumed in the frame of the close";
    }
}

TEST_F(AdSimTest, WithoutACloseTimeOnlyAnExplicitCloseEndsTheAd) {
    AdSimSettings settings;
    settings.user.closeFullScreenAfterSeconds.reset();
    start(settings);
    EXPECT_FALSE(sim().closeFullScreen()) << "nothing is up";
    auto ad = loadedAd(AdFormat::Interstitial, "unit");
    ASSERT_TRUE(ad);
    show(*ad);
    // Long enough that a leftover default close time would very likely show; the last journal line
    // must still be the payment.
    world().advance(100);
    EXPECT_TRUE(sim().fullScreen());
    EXPECT_EQ(journal.back(), "paid 1500 USD");
    // The result tells whether there was an ad to close: true here, false for the same call on an
    // empty screen above. The call only asks for the close, which the next step carries out.
    EXPECT_TRUE(sim().closeFullScreen());
    EXPECT_TRUE(sim().fullScreen()) << "the close arrives in the next frame";
    world().step();
    EXPECT_FALSE(sim().fullScreen());
    EXPECT_EQ(journal.back(), "closed");
}

TEST_F(AdSimTest, ARewardedAdWatchedToTheEndRewardsBeforeClosingAndSkippedOnlyCloses) {
    struct Case {
        AdFormat format;
        bool watch;
        std::vector<std::string> ending;
    };
    // A skipped ad is expected to have the payment directly before "closed", which leaves no room
    // for a reward between them.
    const Case cases[] = {
        {AdFormat::Rewarded, true, {"reward Coins 5", "closed"}},
        {AdFormat::Rewarded, false, {"paid 1500 USD", "closed"}},
        {AdFormat::RewardedInterstitial, true, {"reward Coins 5", "closed"}},
        {AdFormat::RewardedInterstitial, false, {"paid 1500 USD", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(adFormatName(c.format)) + (c.watch ? " watched" : " skipped"));
        AdSimSettings settings;
        settings.user.watchRewardedToEnd = c.watch;
        settings.defaultUnit.reward = {"Coins", 5};
        start(settings);
        auto ad = loadedAd(c.format, "unit");
        ASSERT_TRUE(ad);
        // The amount is cast to int so that the journal line reads "Coins 5" without decimals.
        show(*ad, [this](const Reward& reward) {
            journal.push_back("reward " + reward.type + " " +
                              std::to_string(static_cast<int>(reward.amount)));
        });
        ASSERT_TRUE(stepUntil([&] { return !journal.empty() && journal.back() == "closed"; }));
        ASSERT_GE(journal.size(), 2u);
        // Only the last two lines are compared, since the order of reward and close matters here
        // and the opening lines are covered elsewhere.
        EXPECT_EQ(std::vector<std::string>(journal.end() - 2, journal.end()), c.ending);
    }
}

TEST_F(AdSimTest, ADestroyedAdCannotShowButOneOnScreenStillClosesAndRewards) {
    start();
    auto held = loadedAd(AdFormat::Rewarded, "unit");
    ASSERT_TRUE(held);
    held->destroy();
    EXPECT_FALSE(held->canShowAd());

    auto shown = loadedAd(AdFormat::Rewarded, "unit");
    ASSERT_TRUE(shown);
    bool rewarded = false;
    // The reward must reach this handler even after the ad object has been destroyed and released
    // below, so whatever is on screen has to keep the handler alive itself.
    show(*shown, [&](const Reward&) { rewarded = true; });
    world().step();
    shown->destroy();
    shown.reset(); // the game may drop it as well: the screen keeps it
    ASSERT_TRUE(stepUntil([&] { return journal.back() == "closed"; }));
    EXPECT_TRUE(rewarded);
}

TEST_F(AdSimTest, ABannerViewsStateFollowsTheCallsAndTheAnswers) {
    AdSimSettings settings;
    // One second leaves time to hide the view before its answer comes, which makes it possible to
    // see a fill without an impression.
    settings.defaultUnit.latencySeconds = 1;
    start(settings);
    auto view = sim().createBannerView("banner-unit", AdSize::mediumRectangle(), AdPosition::BottomLeft);
    watch(*view);
    const BannerState* state = sim().banner("banner-unit");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->size, (AdSize{300, 250}));
    EXPECT_EQ(state->position, AdPosition::BottomLeft);
    EXPECT_TRUE(state->shown);
    EXPECT_FALSE(state->filled);

    view->loadAd({});
    // hide, show and setPosition return an optional error, so false here means that the call
    // succeeded.
    EXPECT_FALSE(view->hide());
    EXPECT_FALSE(sim().banner("banner-unit")->shown);
    ASSERT_TRUE(stepUntil([&] { return !journal.empty(); }));
    EXPECT_THAT(journal, ElementsAre("loaded")) << "a hidden banner makes no impression";
    EXPECT_TRUE(sim().banner("banner-unit")->filled);
    // Filled alone is not enough: a banner is visible only while it is also shown and not
    // destroyed.
    EXPECT_FALSE(sim().banner("banner-unit")->visible());

    EXPECT_FALSE(view->show());
    EXPECT_FALSE(view->setPosition(AdPosition::TopRight));
    world().step();
    // The impression held back while the banner was hidden follows once it is shown, without a new
    // load.
    EXPECT_THAT(journal, ElementsAre("loaded", "impression", "paid 1500"));
    EXPECT_TRUE(sim().banner("banner-unit")->visible());
    EXPECT_EQ(sim().banner("banner-unit")->position, AdPosition::TopRight);
    EXPECT_EQ(view->position(), AdPosition::TopRight);
    // Hiding and showing the same fill again must not count or pay a second time.
    EXPECT_FALSE(view->hide());
    EXPECT_FALSE(view->show());
    world().step();
    EXPECT_EQ(journal.size(), 3u) << "one impression per fill";

    // A replacement view: the old one is destroyed while a new answer for it is on its way.
    view->loadAd({});
    view->destroy();
    auto next = sim().createBannerView("banner-unit", AdSize::banner(), AdPosition::BottomRight);
    // Ids count up from 0 in the order of creation, so 1 is the replacement although the destroyed
    // view of the same unit is still listed.
    EXPECT_EQ(sim().banner("banner-unit")->id, 1) << "the newest live view of the unit";
    // Three seconds is well past the one-second latency, so the answer still on its way to the
    // destroyed view would have arrived by now.
    world().advance(3);
    EXPECT_EQ(journal.size(), 3u) << "a destroyed view hears nothing more";
    ASSERT_EQ(sim().banners().size(), 2u);
    EXPECT_TRUE(sim().banners()[0].destroyed);
    EXPECT_FALSE(sim().banners()[0].visible());
    const std::optional<AdError> error = view->show();
    ASSERT_TRUE(error);
    EXPECT_THAT(error->text(), HasSubstr("destroyed"));
    EXPECT_TRUE(view->hide());
    EXPECT_TRUE(view->setPosition(AdPosition::Top));
    // Calls are counted whether or not they succeed: two successful shows and the one refused
    // after destroy.
    EXPECT_EQ(sim().callCount("banner.show"), 3);
    EXPECT_EQ(sim().callCount("createBannerView", "banner-unit"), 2);
}

// A long session keeps a bounded record: the last events and the last destroyed views; the call
// counts still cover the whole run, and a view destroyed long ago still refuses its calls.
TEST_F(AdSimTest, TheRecordOfALongSessionIsBoundedYetCountsEveryCall) {
    start();
    // The loop makes two calls per view, create and destroy, which is twice keptEvents; the live
    // view afterwards adds one more and pushes the total past the upper bound checked below.
    const std::size_t views = AdSimulation::keptEvents; // each makes two calls: more than the record keeps
    std::shared_ptr<BannerView> first;
    for (std::size_t i = 0; i < views; ++i) {
        auto view = sim().createBannerView("banner-unit", AdSize::banner(), AdPosition::Top);
        view->destroy();
        // Keeps the oldest view, whose state has long been dropped from the record by the time it
        // is called again.
        if (i == 0) first = view;
    }
    auto live = sim().createBannerView("banner-unit", AdSize::banner(), AdPosition::Top);
    EXPECT_EQ(sim().callCount("createBannerView", "banner-unit"), static_cast<int>(views) + 1);
    EXPECT_EQ(sim().callCount("banner.destroy"), static_cast<int>(views));
    // The record may grow to twice keptEvents before it is cut back, so its size is checked as a
    // range and not as one number.
    EXPECT_LE(sim().events().size(), 2 * AdSimulation::keptEvents);
    EXPECT_GE(sim().events().size(), AdSimulation::keptEvents);
    EXPECT_EQ(sim().events().back().name, "createBannerView");
    // The destroyed views are cut down to their limit; the one added is the live view, which must
    // not be dropped.
    EXPECT_EQ(sim().banners().size(), AdSimulation::keptDestroyedBanners + 1);
    // Ids keep counting when old views leave the record: the loop used 0 to views - 1, so the live
    // view has the id views, which is no longer its place in the list.
    EXPECT_EQ(sim().banner("banner-unit")->id, static_cast<int>(views)) << "the live view";

    const std::optional<AdError> error = first->show();
    ASSERT_TRUE(error);
    EXPECT_THAT(error->text(), HasSubstr("destroyed"));
    live->loadAd({});
    world().advance(1);
    EXPECT_TRUE(sim().banner("banner-unit")->filled);
}

TEST_F(AdSimTest, AFailedBannerReportsItsErrorAndARefreshingOneReportsAgain) {
    AdSimSettings settings;
    settings.units["failing"].answers = {failWith(3, "No fill.")};
    settings.units["refreshing"].refreshSeconds = 30;
    settings.units["refreshing"].latencySeconds = 1;
    start(settings);
    auto failing = sim().createBannerView("failing", AdSize::banner(), AdPosition::TopLeft);
    watch(*failing);
    failing->loadAd({});
    ASSERT_TRUE(stepUntil([&] { return !journal.empty(); }));
    EXPECT_THAT(journal, ElementsAre("load failed No fill."));
    EXPECT_FALSE(sim().banner("failing")->filled);

    auto refreshing = sim().createBannerView("refreshing", AdSize::banner(), AdPosition::TopRight);
    std::vector<double> loadedAt;
    refreshing->onAdLoaded = [&] { loadedAt.push_back(now()); };
    const double asked = now();
    refreshing->loadAd({});
    // Answers are due about 1, 32 and 63 s after asking and the next one at 94 s, so 65 s holds
    // exactly three.
    world().advance(65);
    // Each answer takes its latency (1 s); each refresh asks 30 s after the answer before.
    ASSERT_EQ(loadedAt.size(), 3u);
    // Answers land on frames, so each time may be off by up to one frame of the default 60 per
    // second.
    const double frame = 1.0 / 60;
    EXPECT_NEAR(loadedAt[0], asked + 1, frame);
    EXPECT_NEAR(loadedAt[1] - loadedAt[0], 31, frame);
    EXPECT_NEAR(loadedAt[2] - loadedAt[1], 31, frame);
    EXPECT_EQ(sim().banner("refreshing")->fills, 3);
    EXPECT_EQ(sim().banner("refreshing")->impressions, 3) << "each fill of a visible banner counts";
}

TEST_F(AdSimTest, ATapOnABannerOpensItsOverlayAndTakesTheUserOutOfTheGameForAWhile) {
    start();
    auto view = sim().createBannerView("banner-unit", AdSize::banner(), AdPosition::TopLeft);
    watch(*view);
    EXPECT_FALSE(sim().tapBanner("banner-unit")) << "an empty banner cannot be tapped";
    view->loadAd({});
    ASSERT_TRUE(stepUntil([&] { return sim().banner("banner-unit")->filled; }));
    view->hide();
    EXPECT_FALSE(sim().tapBanner("banner-unit")) << "a hidden banner cannot be tapped";
    // The impression of a banner shown again comes in the next frame; stepping before the journal
    // is cleared keeps it out of the tap's lines.
    view->show();
    world().step();
    journal.clear();

    // The second argument is how many seconds the user stays away before the overlay closes.
    ASSERT_TRUE(sim().tapBanner("banner-unit", 4));
    world().step();
    // Read after the step because the overlay opens in that frame, and the four seconds are
    // measured from there.
    const double tapped = now();
    EXPECT_THAT(journal, ElementsAre("clicked", "overlay opened"));
    EXPECT_TRUE(sim().banner("banner-unit")->overlayOpen);
    ASSERT_EQ(watcher->changes.size(), 1u);
    EXPECT_TRUE(watcher->changes[0].second);

    ASSERT_TRUE(stepUntil([&] { return journal.size() == 3; }));
    EXPECT_EQ(journal.back(), "overlay closed");
    EXPECT_GE(now(), tapped + 4);
    // Subtracting the frame's length gives the time of the frame before, which must not have
    // reached the end yet: the overlay closes in the first frame that does.
    EXPECT_LT(now() - world().clock().unscaledDeltaTime, tapped + 4);
    EXPECT_FALSE(sim().banner("banner-unit")->overlayOpen);
    ASSERT_EQ(watcher->changes.size(), 2u);
    EXPECT_FALSE(watcher->changes[1].second);
    EXPECT_EQ(watcher->changes[1].first, now());
}

TEST_F(AdSimTest, PlannedBannerTapsHappenAtTheirTimeWhenTheBannerIsVisible) {
    AdSimSettings settings;
    // Each entry gives the unit, the time of the tap and the seconds spent away. The third tap
    // falls at 11 s, while the second one's overlay is still open until about 12 s.
    settings.user.bannerTaps = {{"banner-unit", 0.3, 2}, {"banner-unit", 10, 2}, {"other-unit", 11, 2}};
    start(settings);
    auto view = sim().createBannerView("banner-unit", AdSize::banner(), AdPosition::TopLeft);
    watch(*view);
    view->loadAd({});
    // Runs past 12 s, so the return from the successful tap is included as well.
    world().advance(13);
    // A planned tap that finds nothing to hit is recorded as banner.tapMissed, so a plan that does
    // not fit the run can be seen in the record.
    const std::vector<SdkEvent>& events = sim().events();
    std::vector<std::string> taps;
    for (const SdkEvent& event : events)
        if (event.name == "banner.clicked" || event.name == "banner.tapMissed")
            taps.push_back(event.name + " " + event.adUnitId + " " + std::to_string(std::lround(event.time)));
    // At 0.3 s the banner is still empty; at 10 s it is up; the other unit has no banner.
    EXPECT_THAT(taps, ElementsAre("banner.tapMissed banner-unit 0", "banner.clicked banner-unit 10",
                                  "banner.tapMissed other-unit 11"));
    // Only the tap that hit sends the application away, which gives one departure and one return;
    // the missed taps leave no trace here.
    ASSERT_EQ(watcher->changes.size(), 2u);
    // The tolerance is a little more than one frame, about 0.017 s.
    EXPECT_NEAR(watcher->changes[1].first - watcher->changes[0].first, 2, 0.02);
}

TEST_F(AdSimTest, EveryCallAndAnswerIsRecordedAndGoesOnTheTimeline) {
    start();
    world().stepFrames(3);
    const double asked = now();
    Outcome out;
    load(AdFormat::AppOpen, "open-unit", out);
    ASSERT_TRUE(stepUntil([&] { return out.done; }));
    ASSERT_GE(sim().events().size(), 2u);
    // The record of a new world starts empty, so the load and its answer are the first two
    // entries.
    const SdkEvent& call = sim().events()[0];
    EXPECT_FALSE(call.answer);
    EXPECT_EQ(call.name, "loadAppOpen");
    EXPECT_EQ(call.adUnitId, "open-unit");
    EXPECT_EQ(call.detail, "orientation 1");
    EXPECT_EQ(call.time, asked);
    const SdkEvent& answer = sim().events()[1];
    EXPECT_TRUE(answer.answer);
    EXPECT_EQ(answer.name, "loaded");
    EXPECT_EQ(answer.time, out.at);
    EXPECT_EQ(sim().callCount("loadAppOpen"), 1);
    EXPECT_EQ(sim().callCount("loadAppOpen", "other"), 0);
    // Both kinds of entry share one list and are told apart by the answer flag, so counting by
    // name alone would mix them.
    EXPECT_EQ(sim().callCount("loaded"), 0) << "answers are not calls";
    EXPECT_THAT(timelineText.str(), HasSubstr("call loadAppOpen open-unit"));
    EXPECT_THAT(timelineText.str(), HasSubstr("answer loaded open-unit"));
}

TEST_F(AdSimTest, AdObjectsKeptPastTheirWorldAreHarmless) {
    // Declared outside the block so that both objects outlive the world they came from.
    std::shared_ptr<FullScreenAd> ad;
    std::shared_ptr<BannerView> view;
    {
        start();
        ad = loadedAd(AdFormat::Interstitial, "unit");
        view = sim().createBannerView("banner", AdSize::banner(), AdPosition::Top);
        Outcome pending;
        load(AdFormat::Rewarded, "unit", pending); // answered never: the world goes first
        start();                                   // replaces the world
        // Gives the load asked of the old world time to answer if it had survived the replacement.
        world().advance(2);
        EXPECT_FALSE(pending.done);
    }
    ASSERT_TRUE(ad);
    EXPECT_FALSE(ad->canShowAd());
    show(*ad);
    ad->destroy();
    // The view must notice that its simulation has ended and report an error, not reach into the
    // one that took its place.
    EXPECT_TRUE(view->show()) << "an error: the SDK behind the view is gone";
    view->loadAd({});
    view->destroy();
    EXPECT_TRUE(sim().events().empty()) << "the new world heard none of it";
}

} // namespace
} // namespace patrol::test
