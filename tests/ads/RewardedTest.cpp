/*
 * Covers rewarded videos and rewarded interstitials, and the way each affects the other. A failed
 * video switches the manager to its Orvix state, and opening a rewarded interstitial switches it
 * back and requests a new video. Shows without arguments drive the real ads, while those taking a
 * callback, and ShowRewardVideo, return a NotImplementedError and change nothing. Both kinds are
 * requested at start only when the example adapter reports Ready, so most tests boot through the
 * helper.
 */
#include "AdsFixture.h"

namespace patrol::test {
namespace {

class RewardedTest : public AdsTest {
protected:
    // Boots with exampleClass as the one adapter, in the Ready state. After this boot the rewarded
    // video and the rewarded interstitial are already requested, whereas a plain boot requests no
    // rewarded video.
    void bootWithRewarded() {
        Boot options;
        options.adapters = {{exampleClass, {AdapterState::Ready, "Ready"}}};
        boot(options);
    }
};

TEST_F(RewardedTest, AShowBeforeAnyLoadOnlyWritesItsCall) {
    boot(); // the MobileAds rule asks for no rewarded ad
    clearLog();
    manager().ShowRewardedVideo();
    EXPECT_EQ(lines(), std::vector<std::string>{"GR >> Admob_rAd_ShowCall_H_Ecpm"});
    // The show line is written before the manager checks for an ad. The flag is set only once that
    // check has passed, so here it stays false.
    EXPECT_FALSE(manager().minimizedByAdShow);
    EXPECT_EQ(calls("loadRewarded"), 0);
}

TEST_F(RewardedTest, TheVideoShowsAndItsOpeningSendsTheNextRequest) {
    // Keeps the video open until closeFullScreen, so that the second request can be seen while the
    // first ad is still on screen.
    sim().settings().user.closeFullScreenAfterSeconds.reset();
    bootWithRewarded();
    EXPECT_EQ(Handler::rAdStatus, AdsLoadingStatus::Loading);
    advance(0.5);
    ASSERT_TRUE(manager().IsRewardedAdReady());
    EXPECT_EQ(
        count("Rewarded ad loaded with response : " + manager().rewardBasedVideo->responseInfo().text()), 1);
    manager().LoadRewardedVideo(); // held and showable: nothing
    EXPECT_EQ(calls("loadRewarded"), 1);

    clearLog();
    manager().ShowRewardedVideo();
    EXPECT_TRUE(manager().minimizedByAdShow);
    frames(1); // opened
    // The order matters: the call and will-display lines come from the show itself, and the
    // displayed line comes with the opening, which then triggers the next load request.
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "GR >> Admob_rAd_ShowCall_H_Ecpm", "GR >> Admob_rAd_WillDisplay_H_Ecpm",
                           "GR >> Admob_rAd_Displayed_H_Ecpm", "GR >> Admob_rAd_LoadRequest_H_Ecpm"}));
    // The opened ad is no longer showable: it is destroyed and the next one asked for, while on screen.
    EXPECT_EQ(calls("destroy", unit::rewarded), 1);
    EXPECT_EQ(calls("loadRewarded"), 2);
    EXPECT_EQ(Handler::rAdStatus, AdsLoadingStatus::Loading);
    // The opening drops the old subscription and the new request adds its own, so the count does
    // not grow with each video.
    EXPECT_EQ(AdmobAdsManager::RewardVideo_Orvix.callbacks()->size(), 1u);

    ASSERT_TRUE(sim().closeFullScreen());
    advance(0.5);
    EXPECT_TRUE(manager().IsRewardedAdReady());
    // The ad that is ready now is the one requested at the opening. Closing the first video sent
    // no third request.
    EXPECT_EQ(calls("loadRewarded"), 2);
}

TEST_F(RewardedTest, AFailedRequestSwitchesToOrvixAndARewardedInterstitialBringsAdmobBack) {
    // Only the first answer is a failure. The request sent later in this test gets the unit's
    // default answer.
    unitBehaviour(unit::rewarded).answers = {noFill()};
    bootWithRewarded();
    advance(0.5);
    EXPECT_EQ(errorLines().back(), "Rewarded ad failed to load an ad with error : Code: 3, Domain: "
                                   "com.google.android.gms.ads, Message: No fill.");
    EXPECT_EQ(count("Orvix rewarded loaded bcz admob failed"), 1);
    EXPECT_EQ(Handler::rAdStatus, AdsLoadingStatus::NoInventory);
    EXPECT_FALSE(AdmobAdsManager::RewardVideo_High_Ecpm);
    EXPECT_TRUE(AdmobAdsManager::OrvixRewarded);
    EXPECT_EQ(calls("loadRewarded"), 1);

    // The Orvix state: loads do nothing, shows only mark the coming return as caused by an ad.
    clearLog();
    manager().LoadRewardedVideo();
    manager().ShowRewardedVideo();
    EXPECT_TRUE(lines().empty());
    EXPECT_TRUE(manager().minimizedByAdShow);
    EXPECT_EQ(calls("loadRewarded"), 1);
    EXPECT_EQ(calls("show"), 0);

    // The rewarded interstitial has its own request and its own answer, so the failed video leaves
    // it ready.
    ASSERT_TRUE(manager().IsRewardedInterstitialAdReady());
    manager().ShowRewardedInterstitialAd();
    frames(1); // opened, paid
    // Opening restores the video tier and requests a video before the reward is paid, so the load
    // request line comes ahead of the reward line.
    EXPECT_EQ(lines(), (std::vector<std::string>{"GR >> Admob_riAd_ShowCall_H_Ecpm",
                                                 "GR >> Admob_rAd_LoadRequest_H_Ecpm",
                                                 "GG >> give reward to user after watching riAd_H_Ecpm"}));
    EXPECT_TRUE(AdmobAdsManager::RewardVideo_High_Ecpm);
    EXPECT_FALSE(AdmobAdsManager::OrvixRewarded);
    // The ad just opened is used up and its successor is still loading, so the loaded flag is down
    // while the request count is already 2.
    EXPECT_FALSE(manager().rewardedInterstitialHighECPMLoaded);
    EXPECT_EQ(calls("loadRewardedInterstitial"), 2);
    EXPECT_EQ(calls("loadRewarded"), 2);
    EXPECT_EQ(Handler::riAdStatus, AdsLoadingStatus::Loading);
}

TEST_F(RewardedTest, AFailedRewardedInterstitialEndsThemForTheRun) {
    unitBehaviour(unit::rewardedInt).answers = {noFill()};
    bootWithRewarded();
    advance(0.5);
    EXPECT_EQ(count("rewarded interstitial ad failed to load an ad with error : Code: 3, Domain: "
                    "com.google.android.gms.ads, Message: No fill."),
              1);
    // The status keeps its Loading value after the failure, unlike the rewarded video's, which
    // turns to NoInventory. It cannot be used to detect that the request has ended.
    EXPECT_EQ(Handler::riAdStatus, AdsLoadingStatus::Loading);
    // One second between the attempts leaves time for an answer, so a pending request cannot be
    // the reason for the refusals.
    for (int i = 0; i < 3; ++i) {
        manager().LoadRewardedInterstitial();
        advance(1);
    }
    EXPECT_EQ(calls("loadRewardedInterstitial"), 1);
    clearLog();
    manager().ShowRewardedInterstitialAd();
    EXPECT_EQ(lines(), std::vector<std::string>{"GR >> Admob_riAd_ShowCall_H_Ecpm"});
    EXPECT_FALSE(manager().minimizedByAdShow);
}

TEST_F(RewardedTest, ARewardedInterstitialThatFailsToOpenStaysReady) {
    unitBehaviour(unit::rewardedInt).failToOpen = AdError{1, "sim", "Cannot open"};
    bootWithRewarded();
    advance(0.5);
    manager().ShowRewardedInterstitialAd();
    frames(1);
    EXPECT_EQ(Handler::riAdStatus, AdsLoadingStatus::NotLoaded);
    // Readiness and status disagree after a failed opening: the status is NotLoaded, but the ad is
    // kept, and the second show below hands the same ad to the platform again.
    EXPECT_TRUE(manager().IsRewardedInterstitialAdReady());
    manager().ShowRewardedInterstitialAd();
    EXPECT_EQ(calls("show", unit::rewardedInt), 2);
}

TEST_F(RewardedTest, TheShowsThatTakeACallbackReportNotImplementedAndChangeNothing) {
    bootWithRewarded();
    advance(0.5);
    // The calls go through the Handler reference, so it is the interface's own overloads that are
    // checked, with errors returned as values and not thrown.
    Handler& contract = manager();
    int rewards = 0;
    for (int call = 0; call < 2; ++call) {
        // Always the rewarded video's error: the alternation never moves on.
        EXPECT_EQ(contract.ShowRewardedAdsBoth([&] { ++rewards; }), NotImplementedError{"ShowRewardedVideo"});
    }
    EXPECT_EQ(contract.ShowRewardedInterstitialAd([&] { ++rewards; }),
              NotImplementedError{"ShowRewardedInterstitialAd"});
    EXPECT_EQ(contract.ShowRewardVideo(), NotImplementedError{"ShowRewardedVideo"});
    frames(2);
    // Neither callback ran, even two frames later, so a caller gets no reward from these shows and
    // has to look at the returned error.
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(calls("show"), 0);
    EXPECT_FALSE(manager().minimizedByAdShow);
    EXPECT_TRUE(manager().IsRewardedAdReady());
}

TEST_F(RewardedTest, AControlBoundToShowRewardVideoLogsTheErrorAndTheGameGoesOn) {
    boot();
    clearLog();
    // Looks the method up by name in the component's table, the way a bound control reaches it. A
    // missing entry gives null, hence the assertion before the call.
    const ComponentType::Operation* operation = AdmobAdsManager::componentType().operation("ShowRewardVideo");
    ASSERT_NE(operation, nullptr);
    operation->call(manager(), 0);
    frames(1);
    // The returned error becomes one error line, written under the name NotImplementedException,
    // and the frame after it runs as usual.
    EXPECT_EQ(errorLines(),
              std::vector<std::string>{"NotImplementedException: ShowRewardedVideo is not implemented"});
}

TEST_F(RewardedTest, GiveRewardWritesItsLine) {
    boot();
    clearLog();
    manager().GiveReward();
    EXPECT_EQ(lines(), std::vector<std::string>{"RewardGiven"});
}

} // namespace
} // namespace patrol::test
