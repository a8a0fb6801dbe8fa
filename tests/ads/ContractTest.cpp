#include "AdsFixture.h"
#include "ads/LoadingAds.h"

namespace patrol::test {
namespace {

class ContractTest : public AdsTest {
protected:
    // Boots with an interstitial held, so that the loading screen's show request shows it.
    void bootWithInterstitial() {
        boot();
        advance(0.5);
        ASSERT_TRUE(manager().IsInterstitialAdReady());
    }
};

TEST_F(ContractTest, ShowIntRunsTheLoadingScreenByDelayedCalls) {
    struct Case {
        bool timeScaled;
        double goneAfter; // seconds from activation
    };
    for (const Case& c : {Case{false, 0.4}, Case{true, 0.3}}) {
        SCOPED_TRACE(c.timeScaled);
        restart();
        bootWithInterstitial();
        int afterLoading = 0;
        manager().ShowInt([&] { ++afterLoading; }, c.timeScaled);
        SceneObject& screen = loadingScreen();
        EXPECT_TRUE(screen.activeSelf());
        EXPECT_EQ(screen.getComponent<LoadingAds>()->IsTimeScaled, c.timeScaled);

        frames(9); // 0.15 s
        EXPECT_EQ(calls("show"), 0);
        frames(6); // 0.25 s: the show request has been made
        EXPECT_EQ(calls("show", unit::interstitial), 1);
        EXPECT_EQ(afterLoading, 0);
        frames(6); // 0.35 s: the callback, and the time-scaled screen is gone with it
        EXPECT_EQ(afterLoading, 1);
        EXPECT_EQ(screen.activeSelf(), c.goneAfter > 0.35);
        frames(6); // 0.45 s
        EXPECT_FALSE(screen.activeSelf());
        EXPECT_EQ(afterLoading, 1);
    }
}

TEST_F(ContractTest, ShowIntWhileTheScreenIsUpRunsTheNewCallbackOnce) {
    bootWithInterstitial();
    std::vector<std::string> ran;
    manager().ShowInt([&] { ran.push_back("first"); }, false);
    frames(6);
    manager().ShowInt([&] { ran.push_back("second"); }, false);
    frames(30);
    EXPECT_EQ(ran, std::vector<std::string>{"second"});
    EXPECT_EQ(calls("show"), 1);
    EXPECT_FALSE(loadingScreen().activeSelf());
    // The callback stays: putting the screen up by other means runs it again.
    loadingScreen().setActive(true);
    frames(30);
    EXPECT_EQ(ran, (std::vector<std::string>{"second", "second"}));
}

} // namespace
} // namespace patrol::test
