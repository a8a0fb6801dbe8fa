// The gameplay controller's fail and pause panels, its three exits and the music buttons.

#include "ads/AdRequests.h"
#include "frontend/LevelSelection.h"
#include "gameplay/GamePlay.h"
#include "platform/object/Runtime.h"
#include "platform/services/Audio.h"
#include "platform/services/PreferenceStore.h"

namespace patrol {

// Asks for the left banner and hides the medium and right ones, which takes down the extra banners
// `makeEndPanelAdSet` brought up; `resume` relies on this.
void GamePlay::makePlayAdSet() {
    requestAds(runtime(), "the play ad set",
               {&AdmobAdsManager::Load_Left_SmallBanner, &AdmobAdsManager::Show_Left_SmallBanner,
                &AdmobAdsManager::HideMediumBannerEvent, &AdmobAdsManager::Hide_Right_SmallBannerEvent});
}

void GamePlay::makeEndPanelAdSet() {
    requestAds(runtime(), "the end-panel ad set",
               {&AdmobAdsManager::LoadMediumBanner, &AdmobAdsManager::showmediumbanner,
                &AdmobAdsManager::Load_Left_SmallBanner, &AdmobAdsManager::Show_Left_SmallBanner,
                &AdmobAdsManager::Load_Right_SmallBanner, &AdmobAdsManager::Show_Right_SmallBanner,
                &AdmobAdsManager::LoadInterstitialAd, &AdmobAdsManager::ShowInterstitialAd});
}

void GamePlay::fail() {
    makeEndPanelAdSet();
    show(Failpanel);
}

// The level, its sequences and physics run on behind the pause panel: time is not stopped.
void GamePlay::pause() {
    makeEndPanelAdSet();
    show(Pausepanel);
    // `resume` shows these same three positions again, so the two loops must cover the same range.
    for (int canvas = 0; canvas < 3; ++canvas)
        hide(Navcanvas, canvas);
}

void GamePlay::resume() {
    makePlayAdSet();
    hide(Pausepanel);
    for (int canvas = 0; canvas < 3; ++canvas)
        show(Navcanvas, canvas);
}

void GamePlay::Home() {
    runtime().audio().setMasterVolume(1);
    show(loading);
    m_leaving = true;
    startSequence("HDly", leaveThroughInterstitial(menuScene));
}

// Home's and Restart's way out: an interstitial after 1 s, the load 2 s later. An empty `scene` is
// the active scene again.
Sequence GamePlay::leaveThroughInterstitial(std::string scene) {
    // `scene` is taken by value so that its text lives in the coroutine across both waits, after
    // the caller has returned.
    co_await waitSeconds(1);
    requestAds(runtime(), "the exit interstitial",
               {&AdmobAdsManager::LoadInterstitialAd, &AdmobAdsManager::ShowInterstitialAd});
    co_await waitSeconds(2);
    if (scene.empty())
        runtime().loadScene(runtime().activeScene().index);
    else
        runtime().loadScene(scene);
}

void GamePlay::Next() {
    show(loading);
    m_leaving = true;
    startSequence("NDly", NDly());
    runtime().audio().setMasterVolume(1);
}

Sequence GamePlay::NDly() {
    co_await waitSeconds(3);
    // The size becomes an int before the subtraction, so an empty `Levels` gives -1 and leads to
    // the menu. With 10 levels, `LevelNo` 8 moves on to 9, while 9, the last, goes to the menu.
    if (LevelSelection::LevelNo < static_cast<int>(Levels.size()) - 1) {
        // Raised before the load because the same scene is loaded again and only this number tells
        // the levels apart.
        ++LevelSelection::LevelNo;
        runtime().loadScene(runtime().activeScene().index);
    } else {
        runtime().loadScene(menuScene);
    }
}

void GamePlay::Restart() {
    show(loading);
    m_leaving = true;
    // The empty name reloads the active scene, and `LevelNo` is left alone, so the same level
    // starts over.
    startSequence("RDlay", leaveThroughInterstitial({}));
}

void GamePlay::GameMMusic() {
    if (AudioSource* music = ref(Gamplay_Music)) music->volume = 1;
    // Stored even when there is no music source to change, so the preference and the buttons still
    // follow the press.
    runtime().preferences().setFloat("musicVolume", 1.0f);
    show(gplaymBiton);
    hide(gplaymBiton1);
}

// Mirror of `GameMMusic`: the source keeps playing at volume 0, and the two buttons swap back.
void GamePlay::GameMMusic1() {
    if (AudioSource* music = ref(Gamplay_Music)) music->volume = 0;
    runtime().preferences().setFloat("musicVolume", 0.0f);
    hide(gplaymBiton);
    show(gplaymBiton1);
}

} // namespace patrol
