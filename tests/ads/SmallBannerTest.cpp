/*
 * Tests the three small banner slots: first at top left, second at top right, third at bottom
 * right. The first two behave alike and run through one table of names, while the third has a high
 * tier and falls back to a medium one. A load creates a view and subscribes to the slot's hook,
 * the network's answer sets the flags and the status, and after a failure the hook runs the load
 * again. That second run is refused in the top slots and requests the medium tier in the third.
 * Flags, statuses and hooks are process-wide, so looping over slots needs a restart in between.
 */
#include "AdsFixture.h"

namespace patrol::test {
namespace {

using Op = void (AdmobAdsManager::*)();

// The first and second slots differ only in their row of names.
struct Slot {
    std::string name;
    std::string adUnitId;
    AdPosition position;
    // Member function pointers, run through the fixture's call helper, so one test body can drive
    // either slot.
    Op load, show, hide;
    // Pointers to the live process-wide values and not copies, so each dereference in a test reads
    // the state at that moment.
    ProcessWide<bool>* loadedFlag;
    ProcessWide<bool>* tier;
    ProcessWide<AdsLoadingStatus>* status;
    AdmobAdsManager::Hook* hook;
    // The log lines differ in more than the slot name: one slot writes Fail where the other writes
    // Failed, and the requestLine entries have no GR prefix. They are therefore stored whole and
    // not built from the name.
    std::string requestLine, loadedLine, failedLine, showLine, platformShowLine;
};

// The entries follow the member order of Slot. Several neighbouring members have the same type,
// such as the three operations and the two flags, so swapping two of them would still compile but
// test the wrong thing.
std::vector<Slot> topSlots() {
    using M = AdmobAdsManager;
    return {
        {"first", unit::firstBanner, AdPosition::TopLeft, &M::Load_Left_SmallBanner,
         &M::Show_Left_SmallBanner, &M::Hide_Left_SmallBannerEvent, &M::isSmallBannerLoadedFirst,
         &M::FirstBanner_High_Ecpm, &Handler::smallBannerStatus, &M::First_Small_Banner_Medium_Ecpm,
         "FirstSmallBanner_H_Ecpm", "GR >> FirstSmallBanner_H_Loaded_Ecpm",
         "GR >> FirstSmallBanner_H_Fail_Ecpm", "GR >> FirstBanner_High_Ecpm_Show", "first Banner high"},
        {"second", unit::secondBanner, AdPosition::TopRight, &M::Load_Right_SmallBanner,
         &M::Show_Right_SmallBanner, &M::Hide_Right_SmallBannerEvent, &M::isSmallBannerLoadedSecond,
         &M::SecondBanner_High_Ecpm, &Handler::small2ndBannerStatus, &M::Second_Small_banner_Medium_Ecpm,
         "SecondSmallBanner_H_Ecpm", "GR >> 2ndSmallBanner_H_Loaded_Ecpm",
         "GR >> 2ndSmallBanner_H_Failed_Ecpm", "GR >> SecondBanner_High__Ecpm_Show", "right banner high"},
    };
}

const std::string hideLine = "GR >> Admob:smallBanner:Hide_H_Ecpm";

class SmallBannerTest : public AdsTest {
protected:
    void call(Op op) { (manager().*op)(); }
};

TEST_F(SmallBannerTest, TopSlotsGoFromEmptyToFilledAndKeepTheirView) {
    for (const Slot& slot : topSlots()) {
        SCOPED_TRACE(slot.name);
        // Gives each slot a fresh run. Without it, flags and call counts from the first slot would
        // carry over into the second.
        restart();
        boot();
        clearLog();
        call(slot.show); // before any load: no view, nothing at all
        EXPECT_TRUE(lines().empty());
        EXPECT_EQ(banner(slot.adUnitId), nullptr);

        call(slot.load);
        call(slot.show);
        // A show first hides whatever the slot has up, then writes its own line and the
        // platform's. That is why a hide line appears although nothing was visible yet.
        EXPECT_EQ(lines(), (std::vector<std::string>{slot.requestLine, hideLine, slot.showLine,
                                                     slot.platformShowLine}));
        const BannerState* view = banner(slot.adUnitId);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->size, AdSize::banner());
        EXPECT_EQ(view->position, slot.position);
        EXPECT_TRUE(view->shown);
        EXPECT_FALSE(view->visible()); // empty until the network fills it
        // One subscription waits for the answer, and a successful load removes it, so the hook is
        // empty further down.
        EXPECT_EQ(slot.hook->callbacks()->size(), 1u);

        advance(0.6);
        EXPECT_TRUE(banner(slot.adUnitId)->visible());
        EXPECT_TRUE(*slot.loadedFlag);
        EXPECT_EQ(*slot.status, AdsLoadingStatus::Loaded);
        EXPECT_EQ(count(slot.loadedLine), 1);
        EXPECT_TRUE(slot.hook->empty());

        // Filled: a load does nothing, a show hides and re-shows the same view.
        call(slot.load);
        call(slot.show);
        EXPECT_EQ(calls("createBannerView", slot.adUnitId), 1);
        // One call for each show that had a view. The show before the first load had none and does
        // not count.
        EXPECT_EQ(calls("banner.setPosition", slot.adUnitId), 2);
        EXPECT_TRUE(banner(slot.adUnitId)->visible());
        call(slot.hide);
        EXPECT_FALSE(banner(slot.adUnitId)->visible());
        // Two of the three lines come from the shows after a load, which hide before showing, and
        // the third comes from the explicit hide. The show made without a view wrote none.
        EXPECT_EQ(count(hideLine), 3);
    }
}

TEST_F(SmallBannerTest, AFailedTopSlotIsOffForTheRunAndItsShowsOnlyHide) {
    for (const Slot& slot : topSlots()) {
        SCOPED_TRACE(slot.name);
        restart();
        // Set after the restart and before the load, so that the slot's first request already
        // meets the failure.
        unitBehaviour(slot.adUnitId).otherwise.fill = false;
        boot();
        call(slot.load);
        call(slot.show);
        advance(0.6);
        EXPECT_EQ(count(slot.failedLine), 1);
        EXPECT_FALSE(*slot.tier);
        EXPECT_FALSE(*slot.loadedFlag);
        EXPECT_EQ(*slot.status, AdsLoadingStatus::NoInventory);
        // The hook's re-run refused; the subscription stays, the view stays hidden.
        EXPECT_EQ(calls("createBannerView", slot.adUnitId), 1);
        EXPECT_EQ(slot.hook->callbacks()->size(), 1u);

        // The network could fill again now, so the tier switch alone keeps the slot off in the
        // rest of the loop.
        unitBehaviour(slot.adUnitId).otherwise.fill = true;
        clearLog();
        call(slot.load);
        call(slot.show);
        advance(0.6);
        // The load writes no request line. The show still performs its hiding step but stops
        // before showing, so the old view ends up hidden.
        EXPECT_EQ(lines(), std::vector<std::string>{hideLine});
        EXPECT_EQ(calls("createBannerView", slot.adUnitId), 1);
        EXPECT_FALSE(banner(slot.adUnitId)->shown);
    }
}

TEST_F(SmallBannerTest, ASecondLoadBeforeTheAnswerReplacesTheViewAndDoublesTheHook) {
    boot();
    manager().Load_Left_SmallBanner();
    manager().Load_Left_SmallBanner();
    EXPECT_EQ(calls("createBannerView", unit::firstBanner), 2);
    EXPECT_EQ(calls("banner.destroy", unit::firstBanner), 1);
    // Replacing the view destroys it but leaves its subscription, so two are present for a single
    // live view.
    EXPECT_EQ(AdmobAdsManager::First_Small_Banner_Medium_Ecpm.callbacks()->size(), 2u);
    advance(0.6);
    // Only the second view answers; its load removes one of the two subscriptions.
    EXPECT_EQ(count("GR >> FirstSmallBanner_H_Loaded_Ecpm"), 1);
    EXPECT_EQ(AdmobAdsManager::First_Small_Banner_Medium_Ecpm.callbacks()->size(), 1u);
}

TEST_F(SmallBannerTest, RepeatedAnswersOfAFilledViewAreHandledAgain) {
    unitBehaviour(unit::firstBanner).refreshSeconds = 1.0;
    // The three answers are used in order: the first load fills, the first refresh fills again,
    // and the second refresh fails. They are checked 0.6, 2.1 and 3.6 seconds after the load.
    unitBehaviour(unit::firstBanner).answers = {filled(), filled(), noFill()};
    boot();
    manager().Load_Left_SmallBanner();
    advance(0.6);
    ASSERT_TRUE(AdmobAdsManager::isSmallBannerLoadedFirst);
    advance(1.5); // the refresh fills again: only the loaded line again
    EXPECT_EQ(count("GR >> FirstSmallBanner_H_Loaded_Ecpm"), 2);
    EXPECT_TRUE(AdmobAdsManager::FirstBanner_High_Ecpm);
    advance(1.5); // the next refresh fails: the filled slot goes off
    EXPECT_EQ(count("GR >> FirstSmallBanner_H_Fail_Ecpm"), 1);
    // A late failure undoes an earlier success: both the loaded flag and the tier go down, so a
    // later load is refused as after a first failure.
    EXPECT_FALSE(AdmobAdsManager::isSmallBannerLoadedFirst);
    EXPECT_FALSE(AdmobAdsManager::FirstBanner_High_Ecpm);
}

TEST_F(SmallBannerTest, TheThirdSlotFallsBackToItsMediumTierAndStaysThere) {
    // The high tier fails every time, while the medium tier fails only its first request and then
    // fills, which lets the test follow a retry.
    unitBehaviour(unit::thirdHigh).otherwise.fill = false;
    unitBehaviour(unit::thirdMedium).answers = {noFill()};
    boot(); // the start-up rule asks for the high tier
    ASSERT_NE(banner(unit::thirdHigh), nullptr);
    EXPECT_EQ(banner(unit::thirdHigh)->position, AdPosition::BottomRight);
    advance(0.6);
    // High failed: the hook's re-run asked the medium tier at once; the failed view stays.
    EXPECT_EQ(count("GR >> ThirdSmallBanner_H_Fail_Ecpm"), 1);
    EXPECT_EQ(count("ThirdSmallBanner_M_Ecpm"), 1);
    EXPECT_FALSE(AdmobAdsManager::ThirdBanner_High_Ecpm);
    EXPECT_TRUE(AdmobAdsManager::ThirdBanner_Medium_Ecpm);
    EXPECT_NE(banner(unit::thirdHigh), nullptr);
    ASSERT_NE(banner(unit::thirdMedium), nullptr);
    EXPECT_EQ(banner(unit::thirdMedium)->position, AdPosition::BottomRight);

    // Shown at once, before it has loaded.
    clearLog();
    manager().Show_Left_SmallBannerBottom();
    // The show hides the views of both tiers before showing the active one, so the failed high
    // view cannot stay up beside the medium view.
    EXPECT_EQ(lines(), (std::vector<std::string>{"GR >> Admob:smallBannerBottom:Hide_H_Ecpm",
                                                 "GR >> Admob:smallBannerBottom:Hide_M_Ecpm",
                                                 "GR >> ThirdBanner_Medium_Ecpm_Show", "botom Medium"}));
    EXPECT_TRUE(banner(unit::thirdMedium)->shown);
    EXPECT_FALSE(banner(unit::thirdHigh)->shown);

    advance(0.6); // the medium tier fails once: it stays on, the next request tries it again
    EXPECT_EQ(count("GR >> ThirdSmallBanner_M_Fail_Ecpm"), 1);
    EXPECT_TRUE(AdmobAdsManager::ThirdBanner_Medium_Ecpm);
    // The medium tier's failure does not trigger another request by itself. A load has to be
    // called again, and it goes to the medium tier because the high one is still off.
    manager().Load_Left_SmallBannerBottom();
    advance(0.6);
    EXPECT_EQ(count("GR >> ThirdSmallBanner_M_Loaded_Ecpm"), 1);
    EXPECT_TRUE(AdmobAdsManager::isSmallBannerLoadedThird);
    EXPECT_EQ(calls("createBannerView", unit::thirdHigh), 1);
    // One view for the medium request that failed and one for the retry. The high tier keeps its
    // single view from boot.
    EXPECT_EQ(calls("createBannerView", unit::thirdMedium), 2);
    EXPECT_FALSE(AdmobAdsManager::ThirdBanner_High_Ecpm);
}

TEST_F(SmallBannerTest, ADoubledThirdHookRequestsTheMediumTierTwiceAndKeepsTheSecondView) {
    unitBehaviour(unit::thirdHigh).otherwise.fill = false;
    boot();
    manager().Load_Left_SmallBannerBottom(); // a second ask before the first answered
    // One subscription comes from the boot request and one from the load just above.
    EXPECT_EQ(AdmobAdsManager::Third_Small_Banner_Medium_Ecpm.callbacks()->size(), 2u);
    advance(0.6);
    // The single high failure runs both subscriptions, and each sends a medium request. The second
    // destroys the view of the first, which leaves one live view and gives only one loaded line
    // below.
    EXPECT_EQ(calls("createBannerView", unit::thirdMedium), 2);
    EXPECT_EQ(calls("banner.destroy", unit::thirdMedium), 1);
    EXPECT_EQ(count("ThirdSmallBanner_M_Ecpm"), 2);
    advance(0.6);
    EXPECT_EQ(count("GR >> ThirdSmallBanner_M_Loaded_Ecpm"), 1);
    EXPECT_TRUE(banner(unit::thirdMedium)->filled);
}

TEST_F(SmallBannerTest, TheFirstAndThirdSlotsShareOneStatusThatTheLatestAnswerSets) {
    // The latencies keep the answers apart. The first slot fills within 0.6 seconds, the third's
    // high tier fails at about 1.0, and its medium tier, requested at that moment, fills at about
    // 2.0. The checks fall at 0.6, 1.1 and 2.1 seconds.
    unitBehaviour(unit::thirdHigh).latencySeconds = 1.0;
    unitBehaviour(unit::thirdHigh).otherwise.fill = false;
    unitBehaviour(unit::thirdMedium).latencySeconds = 1.0;
    boot();
    manager().Load_Left_SmallBanner();
    advance(0.6);
    EXPECT_EQ(Handler::smallBannerStatus, AdsLoadingStatus::Loaded);
    advance(0.5);
    // The first slot's banner is still filled although the shared status says NoInventory, so this
    // status cannot tell which of the two slots it describes.
    EXPECT_EQ(Handler::smallBannerStatus, AdsLoadingStatus::NoInventory); // the third's high tier failed
    // The status never blocks: the first slot is held back by its loaded flag only.
    EXPECT_TRUE(AdmobAdsManager::isSmallBannerLoadedFirst);
    advance(1.0);
    EXPECT_EQ(Handler::smallBannerStatus, AdsLoadingStatus::Loaded); // the medium tier filled
}

TEST_F(SmallBannerTest, ShowsNeedTheSdkButLoadsDoNot) {
    Boot options;
    // No adapter reports in, so the SDK stays uninitialised while the network is available.
    options.adapters = {};
    boot(options);
    manager().Load_Left_SmallBanner();
    manager().Show_Left_SmallBanner();
    advance(0.6);
    ASSERT_NE(banner(unit::firstBanner), nullptr);
    EXPECT_TRUE(AdmobAdsManager::isSmallBannerLoadedFirst);
    // The view loaded and raised its flag, but the show was refused before it reached the view,
    // and loading later does not make up for it.
    EXPECT_FALSE(banner(unit::firstBanner)->shown);
    EXPECT_EQ(count("first Banner high"), 0);
    // Loads do depend on the network: without it the second slot gets no view at all.
    setNetwork(false);
    manager().Load_Right_SmallBanner();
    EXPECT_EQ(banner(unit::secondBanner), nullptr);
}

} // namespace
} // namespace patrol::test
