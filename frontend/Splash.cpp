/*
 * Runs the splash screen as one timed sequence, launched when the component starts and ending with
 * the scene load that replaces it.
 */
#include "frontend/Splash.h"

#include "ads/AdRequests.h"
#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"

namespace patrol {

namespace {

constexpr const char* menuScene = "ManiMenu";

} // namespace

const ComponentType& Splash::componentType() {
    static const ComponentType type =
        TypeBuilder<Splash>("Splash")
            .summary("The splash screen: an interstitial 2 s after it starts, the main menu 2 s later.")
            .loadsScene(menuScene)
            .build();
    return type;
}

void Splash::onStarted() {
    startSequence("WAit", WAit());
}

Sequence Splash::WAit() {
    co_await waitSeconds(2);
    // Nothing here awaits the ad or reads a result, so the second wait follows directly and leads
    // on to the menu.
    requestAds(runtime(), "the splash interstitial",
               {&AdmobAdsManager::LoadInterstitialAd, &AdmobAdsManager::ShowInterstitialAd});
    co_await waitSeconds(2);
    runtime().loadScene(menuScene);
}

} // namespace patrol
