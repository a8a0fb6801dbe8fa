/*
 * Exercises the medium banner, which is requested at boot, through showing, replacing, failing,
 * hiding and being tapped. A view's shown flag records what the manager asked for, while visible
 * also needs the network to have filled it, so the tests check the two separately. The ready flag,
 * the tier switch and the hook are static members of the manager, and the hook's subscription
 * count tells how many requests still wait for an answer or were left behind by a failure.
 */
#include "AdsFixture.h"

namespace patrol::test {
namespace {

using MediumBannerTest = AdsTest;

const std::string showLine = "GR >> Admob_MB_ShowCall_M_Ecpm";
const std::string hideLine = "GR >> Admob:mediumBanner:Hide_H_Ecpm";

TEST_F(MediumBannerTest, TheShowLineIsWrittenEvenWithoutAView) {
    Boot options;
    options.network = false; // the start-up rule cannot ask for it
    boot(options);
    clearLog();
    manager().showmediumbanner();
    manager().HideMediumBannerEvent();
    // One line only: the hide writes nothing when there is no view to hide.
    EXPECT_EQ(lines(), std::vector<std::string>{showLine});
    EXPECT_EQ(calls("createBannerView", unit::medium), 0);
}

TEST_F(MediumBannerTest, LoadThenShowPutsTheNewViewUpAtBottomLeftAndItAppearsWhenFilled) {
    boot();                       // asked at start; not answered yet
    manager().LoadMediumBanner(); // replaces the unanswered view
    EXPECT_EQ(calls("createBannerView", unit::medium), 2);
    EXPECT_EQ(calls("banner.destroy", unit::medium), 1);
    // Destroying the first view does not remove its subscription, so both requests are subscribed
    // until an answer removes one of them, which leaves 1 further down.
    EXPECT_EQ(AdmobAdsManager::MediumbannerMediumEcpm.callbacks()->size(), 2u);
    clearLog();
    manager().showmediumbanner();
    EXPECT_EQ(lines(), std::vector<std::string>{showLine});
    const BannerState* view = banner(unit::medium);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size, AdSize::mediumRectangle());
    EXPECT_EQ(view->position, AdPosition::BottomLeft);
    EXPECT_TRUE(view->shown);
    // Shown but still empty, so nothing is on screen until the answer arrives.
    EXPECT_FALSE(view->visible());

    advance(0.6);
    EXPECT_TRUE(banner(unit::medium)->visible());
    EXPECT_EQ(count("GR >> Admob_MB_Loaded_H_Ecpm"), 1); // the replaced view never answers
    EXPECT_TRUE(AdmobAdsManager::isMediumBannerLoaded);
    EXPECT_TRUE(manager().IsMediumBannerReady());
    EXPECT_EQ(Handler::mediumBannerStatus, AdsLoadingStatus::Loaded);
    EXPECT_EQ(AdmobAdsManager::MediumbannerMediumEcpm.callbacks()->size(), 1u);

    // Filled: reused; each show moves it where it is asked to be.
    manager().LoadMediumBanner();
    // The default show used BottomLeft. Passing a position moves the existing view, and the create
    // count stays at 2.
    manager().ShowMediumBanner(AdPosition::TopRight);
    EXPECT_EQ(calls("createBannerView", unit::medium), 2);
    EXPECT_EQ(banner(unit::medium)->position, AdPosition::TopRight);
}

TEST_F(MediumBannerTest, AFailureSwitchesItOffButHidingStillWorks) {
    unitBehaviour(unit::medium).otherwise.fill = false;
    boot();
    // Shown before the answer, so the view is already marked as shown when the failure comes.
    manager().showmediumbanner();
    advance(0.6);
    EXPECT_EQ(count("GR >> Admob_MB_NoInventory_H_Ecpm"), 1);
    // A failed medium banner goes back to NotLoaded, where a failed interstitial or top small
    // banner ends in NoInventory.
    EXPECT_EQ(Handler::mediumBannerStatus, AdsLoadingStatus::NotLoaded);
    EXPECT_FALSE(AdmobAdsManager::MediumBanner_High_Ecpm);
    EXPECT_EQ(calls("createBannerView", unit::medium), 1); // the hook's re-run refused

    unitBehaviour(unit::medium).otherwise.fill = true;
    clearLog();
    manager().LoadMediumBanner();
    manager().showmediumbanner();
    EXPECT_TRUE(lines().empty());
    // Left over from the show made before the failure. The load and show just above wrote no line
    // and created no view, yet the hide below still reaches the old view.
    EXPECT_TRUE(banner(unit::medium)->shown);
    manager().HideMediumBannerEvent();
    EXPECT_EQ(lines(), std::vector<std::string>{hideLine});
    EXPECT_FALSE(banner(unit::medium)->shown);
    EXPECT_EQ(calls("createBannerView", unit::medium), 1);
}

TEST_F(MediumBannerTest, ATapOpensTheOverlayAndLeavesTheSmallBannersAlone) {
    boot();
    manager().Load_Left_SmallBanner();
    manager().Show_Left_SmallBanner();
    manager().showmediumbanner();
    advance(0.6);
    ASSERT_TRUE(banner(unit::medium)->visible());
    ASSERT_TRUE(banner(unit::firstBanner)->visible());
    ASSERT_TRUE(sim().tapBanner(unit::medium));
    // The tap is reported on the next frame, so the displayed line can be counted only after it.
    frames(1);
    EXPECT_EQ(count("GR >> Admob_MB_Displayed_H_Ecpm"), 1);
    manager().HideMediumBannerEvent();
    EXPECT_FALSE(banner(unit::medium)->visible());
    // Hiding the medium banner touches its own view only, even after its overlay was opened.
    EXPECT_TRUE(banner(unit::firstBanner)->visible());
}

} // namespace
} // namespace patrol::test
