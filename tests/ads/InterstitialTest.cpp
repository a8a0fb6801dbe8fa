/*
 * Follows the interstitial from the request sent at boot through loading, showing, failing and
 * expiring, all in simulated time. The tests boot the manager, move the clock with advance or
 * frames, then compare the log, the call counts and the manager's state. Clearing the log does not
 * reset the call counts, so a count of 2 after a clear still includes the boot request. How the
 * network answers the first request has to be set before boot, because boot sends that request.
 */
#include "AdsFixture.h"

namespace patrol::test {
namespace {

class InterstitialTest : public AdsTest {
protected:
    // The scenes' pattern: a load request followed at once by a show request.
    void pair() {
        manager().LoadInterstitialAd();
        manager().ShowInterstitialAd();
    }
};

TEST_F(InterstitialTest, TheFirstPairOfARunFindsTheRequestPendingAndALaterPairShows) {
    boot(); // the start-up rule has sent the run's first request
    ASSERT_EQ(Handler::iAdStatus, AdsLoadingStatus::Loading);
    clearLog();
    pair();
    frames(1);
    // Still the boot request alone: the load half of the pair is refused while that request is
    // pending, and the show half has no ad to show.
    EXPECT_EQ(calls("loadInterstitial"), 1);
    EXPECT_EQ(calls("show"), 0);
    EXPECT_TRUE(lines().empty());

    advance(0.5);
    // The medium banner, asked first at start, took the network's first response.
    EXPECT_EQ(count("Interstitial High ad loaded with response : " + responseText(2)), 1);
    EXPECT_TRUE(manager().IsInterstitialAdReady());
    // The status stays Loading even though the ad has arrived, so readiness must be read from
    // IsInterstitialAdReady and not from the status.
    EXPECT_EQ(Handler::iAdStatus, AdsLoadingStatus::Loading);
    EXPECT_EQ(AdmobAdsManager::Int_Orvix.callbacks()->size(), 1u);

    clearLog();
    pair();
    EXPECT_TRUE(manager().minimizedByAdShow);
    EXPECT_EQ(lines(), std::vector<std::string>{"GR >> Admob_iAd_WillDisplay_H_Ecpm"});
    EXPECT_EQ(calls("show", unit::interstitial), 1);
    EXPECT_EQ(calls("loadInterstitial"), 1);
}

TEST_F(InterstitialTest, TheNextRequestGoesOutWhenTheShownAdOpensNotWhenItCloses) {
    // With no automatic close, the ad stays on screen until closeFullScreen is called, which
    // separates the effects of opening from those of closing.
    sim().settings().user.closeFullScreenAfterSeconds.reset();
    boot();
    advance(0.5);
    pair();
    clearLog();
    frames(1); // opened
    ASSERT_TRUE(sim().fullScreen());
    EXPECT_EQ(lines(), std::vector<std::string>{"GR >> Admob_iAd_Displayed_H_Ecpm"});
    EXPECT_EQ(calls("loadInterstitial"), 2);
    EXPECT_EQ(Handler::iAdStatus, AdsLoadingStatus::Loading);
    EXPECT_EQ(manager().Interstitial_High_Ecpm, nullptr);
    // Unsubscribed at the opening, subscribed again by the next request.
    EXPECT_EQ(AdmobAdsManager::Int_Orvix.callbacks()->size(), 1u);
    EXPECT_EQ(calls("destroy"), 0);

    ASSERT_TRUE(sim().closeFullScreen());
    frames(2);
    // Two requests in total, one from boot and one from the opening. Closing adds none.
    EXPECT_EQ(calls("loadInterstitial"), 2);
    advance(0.5);
    pair();
    EXPECT_EQ(calls("show", unit::interstitial), 2);
}

TEST_F(InterstitialTest, OneFailedRequestEndsInterstitialsForTheRun) {
    unitBehaviour(unit::interstitial).otherwise.fill = false;
    boot();
    advance(0.5);
    EXPECT_EQ(
        errorLines().back(),
        "interstitial ad failed to load an ad with error : Code: 3, Domain: com.google.android.gms.ads, "
        "Message: No fill.");
    EXPECT_EQ(Handler::iAdStatus, AdsLoadingStatus::NoInventory);
    EXPECT_FALSE(AdmobAdsManager::Interstitial_HighEcpm);
    // The hook re-ran the request, which refused: still one request, and the subscription stays.
    EXPECT_EQ(calls("loadInterstitial"), 1);

    // The network could fill again from here on, so the missing requests below come from the
    // manager's own switch and not from the network.
    unitBehaviour(unit::interstitial).otherwise.fill = true;
    clearLog();
    for (int i = 0; i < 3; ++i) {
        pair();
        advance(1);
    }
    EXPECT_EQ(calls("loadInterstitial"), 1);
    EXPECT_EQ(calls("show"), 0);
    EXPECT_TRUE(lines().empty());
}

TEST_F(InterstitialTest, AHeldAdThatExpiredBlocksEveryLaterRequest) {
    unitBehaviour(unit::interstitial).expirySeconds = 1.0;
    boot();
    advance(0.5);
    ASSERT_TRUE(manager().IsInterstitialAdReady());
    // The ad lives 1.0 second and loaded within the first 0.5, so another 1.5 seconds takes it
    // past its expiry.
    advance(1.5);
    EXPECT_FALSE(manager().IsInterstitialAdReady());
    EXPECT_EQ(Handler::iAdStatus, AdsLoadingStatus::Loading);
    clearLog();
    pair();
    advance(1);
    EXPECT_EQ(calls("loadInterstitial"), 1);
    EXPECT_EQ(calls("show"), 0);
    EXPECT_TRUE(lines().empty());
}

TEST_F(InterstitialTest, RequestsNeedTheNetworkAndLeaveTheStatusAsItWas) {
    Boot options;
    options.network = false;
    boot(options);
    EXPECT_EQ(calls("loadInterstitial"), 0);
    EXPECT_EQ(Handler::iAdStatus, AdsLoadingStatus::NotLoaded);
    // A refused request leaves no subscription behind either, so the later pair starts from an
    // empty hook.
    EXPECT_TRUE(AdmobAdsManager::Int_Orvix.empty());
    setNetwork(true);
    pair();
    EXPECT_EQ(calls("loadInterstitial"), 1);
}

TEST_F(InterstitialTest, AShowThatFailsToOpenIsIgnored) {
    unitBehaviour(unit::interstitial).failToOpen = AdError{1, "sim", "Cannot open"};
    boot();
    advance(0.5);
    pair();
    frames(2);
    EXPECT_FALSE(sim().fullScreen());
    EXPECT_EQ(Handler::iAdStatus, AdsLoadingStatus::Loading);
    // The ad is still held after the failed opening, and no second request goes out, since that
    // one is tied to a successful opening.
    EXPECT_NE(manager().Interstitial_High_Ecpm, nullptr);
    EXPECT_EQ(calls("loadInterstitial"), 1);
}

TEST_F(InterstitialTest, NothingIsRequestedOrShownBeforeTheSdkIsInitialised) {
    Boot options;
    // With an empty adapter map the SDK never counts as initialised in this test, even after a
    // further second.
    options.adapters = {};
    boot(options);
    pair();
    advance(1);
    EXPECT_EQ(calls("loadInterstitial"), 0);
    EXPECT_EQ(Handler::iAdStatus, AdsLoadingStatus::NotLoaded);
}

} // namespace
} // namespace patrol::test
