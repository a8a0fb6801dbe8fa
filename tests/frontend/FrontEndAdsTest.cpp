#include "FrontEndScene.h"
#include "ads/AdsFixture.h"
#include "frontend/LevelSelection.h"
#include "frontend/Maimenu.h"

namespace patrol::test {
namespace {

// The front end's ad requests, made to the real ad manager in front of a network that fills.
class FrontEndAds : public AdsTest {
protected:
    // Boots the manager, lets its first interstitial fill, then opens the front-end scene beside it.
    void open() {
        boot();
        advance(0.5);
        ASSERT_TRUE(manager().IsInterstitialAdReady());
        ASSERT_TRUE(world().loadSceneData(frontEndScene())) << "the scene is refused";
        frames(1);
        ASSERT_NE(Maimenu::instance.get(), nullptr);
    }
    Maimenu& menu() { return *Maimenu::instance.get(); }
    bool visible(const std::string& adUnitId) {
        const BannerState* state = banner(adUnitId);
        return state && state->visible();
    }
};

TEST_F(FrontEndAds, EveryPressOfPlayRequestsAnInterstitialAlsoRightAfterOneWasShown) {
    open();
    menu().Play();
    EXPECT_EQ(calls("show", unit::interstitial), 1);
    frames(1); // opened: the manager asks for the next one
    ASSERT_TRUE(sim().closeFullScreen());
    advance(0.5);
    ASSERT_TRUE(manager().IsInterstitialAdReady());

    menu().ModeBack();
    menu().Play();
    EXPECT_EQ(calls("show", unit::interstitial), 2);
}

TEST_F(FrontEndAds, TheMenuPutsUpBothTopBannersAndTakesDownTheMediumOne) {
    boot();
    manager().showmediumbanner();
    advance(0.5);
    ASSERT_TRUE(visible(unit::medium));
    ASSERT_TRUE(world().loadSceneData(frontEndScene()));
    advance(0.5);
    EXPECT_TRUE(visible(unit::firstBanner));
    EXPECT_TRUE(visible(unit::secondBanner));
    EXPECT_FALSE(visible(unit::medium));
}

TEST_F(FrontEndAds, ChoosingALevelPutsUpTheMediumAndBothTopBanners) {
    open();
    manager().HideMediumBannerEvent();
    manager().Hide_Left_SmallBannerEvent();
    manager().Hide_Right_SmallBannerEvent();
    ASSERT_FALSE(visible(unit::medium));
    LevelSelection* screen = nullptr;
    world().forEachObject([&](SceneObject& object) {
        if (!screen) screen = object.getComponent<LevelSelection>();
    });
    ASSERT_NE(screen, nullptr);
    screen->SelectLevel(2);
    advance(0.5);
    EXPECT_TRUE(visible(unit::medium));
    EXPECT_TRUE(visible(unit::firstBanner));
    EXPECT_TRUE(visible(unit::secondBanner));
}

} // namespace
} // namespace patrol::test
