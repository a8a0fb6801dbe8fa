#include "ads/LoadingAds.h"

#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& LoadingAds::componentType() {
    static const ComponentType type = TypeBuilder<LoadingAds>("LoadingAds")
                                          .summary("The loading screen in front of an interstitial: asks for "
                                                   "it, runs the stored callback and goes away by itself.")
                                          .field("handler", &LoadingAds::handler)
                                          .required()
                                          .field("IsTimeScaled", &LoadingAds::IsTimeScaled)
                                          .operation("ShowInt", &LoadingAds::ShowInt)
                                          .operation("ShowNextScreen", &LoadingAds::ShowNextScreen)
                                          .operation("DisableLoading", &LoadingAds::DisableLoading)
                                          .build();
    return type;
}

void LoadingAds::onEnabled() {
    invoke("ShowInt", 0.2);
}

void LoadingAds::ShowInt() {
    // A show request only: the interstitial was asked for earlier, or is not there.
    if (Handler* contract = ref(handler)) contract->ShowInterstitialAd();
    invoke("ShowNextScreen", 0.1);
}

void LoadingAds::ShowNextScreen() {
    if (IsTimeScaled)
        object().setActive(false);
    else
        invoke("DisableLoading", 0.1);
    // A copy: the callback may start another ShowInt, which replaces Notify while it runs.
    if (Handler::AfterLoading callback = Notify.value()) callback();
}

void LoadingAds::DisableLoading() {
    object().setActive(false);
}

} // namespace patrol
