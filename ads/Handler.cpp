/*
 * Holds the parts of the ad contract that are common to its implementations: putting the loading
 * screen up before an interstitial and taking turns between the rewarded formats. ShowInt only
 * stores its arguments and activates the screen; LoadingAds then does the timing and the show.
 */
#include "ads/Handler.h"

#include "ads/LoadingAds.h"
#include "platform/object/ComponentType.h"
#include "platform/object/Runtime.h"
#include "platform/services/Log.h"

namespace patrol {

const ComponentType& Handler::componentType() {
    static const ComponentType type("Handler");
    return type;
}

void Handler::ShowInt(AfterLoading afterLoading, bool IsTimeScaled) {
    SceneObject* screen = ref(Loading);
    if (!screen) return;
    LoadingAds* loading = screen->getComponent<LoadingAds>();
    if (!loading) return;
    // Both values are stored before the screen is activated, because activation starts the
    // sequence that reads them.
    loading->IsTimeScaled = IsTimeScaled;
    LoadingAds::Notify = std::move(afterLoading);
    // Already up: its pending sequence runs the new callback; no second sequence starts.
    screen->setActive(true);
}

ShowOutcome Handler::ShowRewardedAdsBoth(RewardUserDelegate onReward) {
    if (a == 0) {
        if (ShowOutcome error = ShowRewardedVideo(std::move(onReward))) return error;
        a = 1;
    } else if (a == 1) {
        if (ShowOutcome error = ShowRewardedInterstitialAd(std::move(onReward))) return error;
        a = 0;
    }
    return std::nullopt;
}

ShowOutcome Handler::ShowRewardVideo() {
    // The delegate holds a handle, since the reward may come after this component has gone.
    return ShowRewardedAdsBoth([self = Handle<Handler>(this)] {
        if (Handler* handler = self.get()) handler->GiveReward();
    });
}

void Handler::GiveReward() {
    runtime().log().info("RewardGiven");
}

void Handler::ShowRewardVideoFromControl() {
    if (ShowOutcome error = ShowRewardVideo()) runtime().log().error(error->text());
}

} // namespace patrol
