/*
 * Boots the ads manager in a simulated world and checks what start-up leaves behind: flags, log
 * lines and the number of requests per ad unit. The tests share one pattern: pick Boot options,
 * call boot(), let time pass where answers are needed, then compare call counts and log text. The
 * table-driven tests call restart() before each row, because exact counts such as one interstitial
 * load would not hold with an earlier boot's calls still in them.
 */
#include "AdsFixture.h"
#include "platform/services/Device.h"

namespace patrol::test {
namespace {

using StartUpTest = AdsTest;

TEST_F(StartUpTest, CreationClaimsTheInstanceKeepsTheScreenOnAndSurvivesLoads) {
    boot();
    EXPECT_EQ(AdmobAdsManager::Instance.get(), &manager());
    EXPECT_EQ(world().device().screenSleepTimeout(), Device::neverSleep);
    EXPECT_TRUE(manager().object().survivesLoads());
    EXPECT_FALSE(AdmobAdsManager::Logs);
    // "Splash" is not in this run's scene list: an error line, and the run goes on.
    EXPECT_EQ(errorLines(),
              std::vector<std::string>{"cannot load scene \"Splash\": it is not in the scene list"});
    EXPECT_EQ(calls("initialize"), 1);
    EXPECT_TRUE(manager().isAdmobInitialized);
}

TEST_F(StartUpTest, SwitchesChosenInTheSceneDecideTheRecordAndTheGate) {
    struct Case {
        bool testMode;
        bool gateOpen;
        std::string interstitialUnit;
        // Logs comes out as the opposite of the gate: the two rows with an open gate expect false,
        // the row with a closed one expects true.
        bool logs;
    };
    // The rows differ from the first in one switch each. Turning test mode off swaps the
    // interstitial unit for the live one, and closing the gate silences the "GR >>" line while the
    // load still goes out.
    for (const Case& c :
         {Case{true, true, unit::interstitial, false}, Case{false, true, unit::liveInterstitial, false},
          Case{true, false, unit::interstitial, true}}) {
        restart();
        Boot options;
        options.testMode = c.testMode;
        options.gateOpen = c.gateOpen;
        boot(options);
        EXPECT_EQ(calls("loadInterstitial", c.interstitialUnit), 1) << "test mode " << c.testMode;
        // The count without a unit covers all interstitial loads, so together with the line above
        // it shows that no second unit was asked as well.
        EXPECT_EQ(calls("loadInterstitial"), 1);
        EXPECT_EQ(AdmobAdsManager::Logs, c.logs);
        EXPECT_EQ(count("GR >> AdmobInitializing"), c.gateOpen ? 1 : 0);
    }
}

TEST_F(StartUpTest, TheAdapterReportDecidesWhatLoadsAtStart) {
    const AdapterStatus ready{AdapterState::Ready, "Ready"};
    // The description matters as much as the state: the "not ready" row finds this "Timeout" again
    // inside its log line.
    const AdapterStatus notReady{AdapterState::NotReady, "Timeout"};
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, AdapterStatus>> adapters;
        bool initialized;
        std::vector<std::string> logAfterInitializing; // gated lines, in order
        // Requests per unit: first, second, third (high), medium banner, interstitial, rewarded, rewarded
        // int.
        std::vector<int> requests;
    };
    // The rows show two rules keyed on text inside the adapter's name. "MobileAds" asks for the
    // third banner, the medium banner and the interstitial; "ExampleClass" asks for all seven
    // units. A name holding both gives the two request rows added up, except that the interstitial
    // stays at 1 instead of 2. A ready adapter with another name is logged as initialized, yet
    // leaves the flag false and requests nothing.
    const std::vector<Case> cases = {
        {"MobileAds",
         {{mobileAds, ready}},
         true,
         {"GR >> AdmobInitialized", "ThirdSmallBannerBottom_H_Ecpm"},
         {0, 0, 1, 1, 1, 0, 0}},
        {"ExampleClass",
         {{exampleClass, ready}},
         true,
         {"GR >> AdmobInitialized", "FirstSmallBanner_H_Ecpm", "SecondSmallBanner_H_Ecpm",
          "GR >> Admob_rAd_LoadRequest_H_Ecpm", "ThirdSmallBannerBottom_H_Ecpm"},
         {1, 1, 1, 1, 1, 1, 1}},
        // Both rules: the banners are asked twice (each ask replaces the view), the interstitial once.
        {"both names",
         {{"ExampleClass.MobileAds", ready}},
         true,
         {"GR >> AdmobInitialized", "FirstSmallBanner_H_Ecpm", "SecondSmallBanner_H_Ecpm",
          "GR >> Admob_rAd_LoadRequest_H_Ecpm", "ThirdSmallBannerBottom_H_Ecpm",
          "ThirdSmallBannerBottom_H_Ecpm"},
         {1, 1, 2, 2, 1, 1, 1}},
        {"not ready",
         {{mobileAds, notReady}},
         false,
         {"GR >> Adapter: Timeout not ready.Name=com.google.android.gms.ads.MobileAds"},
         {0, 0, 0, 0, 0, 0, 0}},
        {"no entries", {}, false, {}, {0, 0, 0, 0, 0, 0, 0}},
        {"other name",
         {{"com.example.OtherAdapter", ready}},
         false,
         {"GR >> AdmobInitialized"},
         {0, 0, 0, 0, 0, 0, 0}},
        {"unknown state",
         {{mobileAds, {static_cast<AdapterState>(2), "?"}}},
         false,
         {},
         {0, 0, 0, 0, 0, 0, 0}},
        {"case matters",
         {{"com.google.android.gms.ads.mobileads", ready}},
         false,
         {"GR >> AdmobInitialized"},
         {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        Boot options;
        options.adapters = c.adapters;
        boot(options);
        EXPECT_EQ(manager().isAdmobInitialized, c.initialized);
        std::vector<std::string> gated;
        bool after = false;
        for (const std::string& line : lines()) {
            // Keeps the gated lines by their text: the "GR >> " prefix or "_Ecpm" somewhere in the
            // line. Other log lines may come between them without failing the comparison.
            if (after && (line.starts_with("GR >> ") || line.find("_Ecpm") != std::string::npos))
                gated.push_back(line);
            // Set after the check above, so the marker line, which itself starts with "GR >> ", is
            // not collected.
            after = after || line == "GR >> AdmobInitializing";
        }
        EXPECT_EQ(gated, c.logAfterInitializing);
        // The order has to match the request columns of the table. For the "MobileAds" row this
        // builds {0, 0, 1, 1, 1, 0, 0}: the third, fourth and fifth entries are the units that
        // rule asks for.
        const std::vector<int> requests = {calls("createBannerView", unit::firstBanner),
                                           calls("createBannerView", unit::secondBanner),
                                           calls("createBannerView", unit::thirdHigh),
                                           calls("createBannerView", unit::medium),
                                           calls("loadInterstitial", unit::interstitial),
                                           calls("loadRewarded", unit::rewarded),
                                           calls("loadRewardedInterstitial", unit::rewardedInt)};
        EXPECT_EQ(requests, c.requests);
    }
}

TEST_F(StartUpTest, ASecondInitialisationRunsTheRulesAgainUnderEachRequestsConditions) {
    boot();
    advance(0.5);
    manager().InitializeallAds();
    // Gives the second initialisation time to report. Two "AdmobInitialized" lines then prove that
    // the rules did run again, so the single requests below come from the requests' own conditions
    // and not from a report that had yet to arrive.
    advance(0.25);
    EXPECT_EQ(calls("initialize"), 2);
    EXPECT_EQ(count("GR >> AdmobInitialized"), 2);
    // The interstitial had loaded and waits to be shown (still Loading); the banners had loaded too.
    EXPECT_EQ(calls("loadInterstitial"), 1);
    EXPECT_EQ(calls("createBannerView", unit::medium), 1);
    EXPECT_EQ(calls("createBannerView", unit::thirdHigh), 1);
}

TEST_F(StartUpTest, OrvixLoadedListenerSwitchesTheMatchingFormatToOrvix) {
    struct Case {
        std::string adUnitId;
        AdsLoadingStatus interstitial, rewarded;
        bool interstitialTier, rewardedTier, orvixRewarded;
    };
    // A matching unit marks its format Loaded and turns that format's high tier off; the rewarded
    // unit also sets OrvixRewarded. The last row matches neither, so it shows the values start-up
    // left: the interstitial is Loading because boot() already asked for one, and both tiers are
    // on.
    for (const Case& c :
         {Case{unit::orvixInterstitial, AdsLoadingStatus::Loaded, AdsLoadingStatus::NotLoaded, false, true,
               false},
          Case{unit::orvixRewarded, AdsLoadingStatus::Loading, AdsLoadingStatus::Loaded, true, false, true},
          Case{"orvix/other", AdsLoadingStatus::Loading, AdsLoadingStatus::NotLoaded, true, true, false}}) {
        SCOPED_TRACE(c.adUnitId);
        restart();
        boot();
        // The check below compares the whole log with one line, so the lines of the start have to
        // go first.
        clearLog();
        manager().OnOrvixAdsAdLoaded(c.adUnitId);
        EXPECT_EQ(lines(), std::vector<std::string>{"Enter1"});
        EXPECT_EQ(Handler::iAdStatus, c.interstitial);
        EXPECT_EQ(Handler::rAdStatus, c.rewarded);
        EXPECT_EQ(AdmobAdsManager::Interstitial_HighEcpm, c.interstitialTier);
        EXPECT_EQ(AdmobAdsManager::RewardVideo_High_Ecpm, c.rewardedTier);
        EXPECT_EQ(AdmobAdsManager::OrvixRewarded, c.orvixRewarded);
    }
    // Once the interstitial is Orvix's, the loaded AdMob one is never shown.
    restart();
    boot();
    // One second lets the AdMob interstitial load, so that there is an ad which could have been
    // shown. Without it, zero show calls would prove nothing.
    advance(1);
    manager().OnOrvixAdsAdLoaded(unit::orvixInterstitial);
    manager().ShowInterstitialAd();
    // Gives a show that is put off to a later frame the chance to happen before it is counted.
    frames(2);
    EXPECT_EQ(calls("show"), 0);
}

} // namespace
} // namespace patrol::test
