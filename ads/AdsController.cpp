/*
 * Passes button presses on to the ad façade held in adcall and keeps no state beyond that handle.
 * Each method resolves the handle anew and does nothing when it yields null. Only the rewarded
 * path returns a result, which RewardedFromControl turns into a log line for scene controls.
 */
#include "ads/AdsController.h"

#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"
#include "platform/services/Log.h"

namespace patrol {

// The description is built on the first call and shared by later ones. The operation named
// Rewarded is bound to RewardedFromControl, because a control has no use for a returned error and
// it would be lost.
const ComponentType& AdsController::componentType() {
    static const ComponentType type = TypeBuilder<AdsController>("AdsController")
                                          .summary("Eight button operations passed on to an ad facade.")
                                          .field("adcall", &AdsController::adcall)
                                          .operation("ShowTopLeft", &AdsController::ShowTopLeft)
                                          .operation("HideTopLeft", &AdsController::HideTopLeft)
                                          .operation("ShowTopRight", &AdsController::ShowTopRight)
                                          .operation("HideTopRight", &AdsController::HideTopRight)
                                          .operation("ShowLargeBanner", &AdsController::ShowLargeBanner)
                                          .operation("HideLargeBanner", &AdsController::HideLargeBanner)
                                          .operation("Interstitial", &AdsController::Interstitial)
                                          .operation("Rewarded", &AdsController::RewardedFromControl)
                                          .build();
    return type;
}

void AdsController::ShowTopLeft() {
    if (AdCallBack* facade = ref(adcall)) facade->Show_SmallBanner();
}

void AdsController::HideTopLeft() {
    if (AdCallBack* facade = ref(adcall)) facade->Hide_SmallBanner();
}

void AdsController::ShowTopRight() {
    if (AdCallBack* facade = ref(adcall)) facade->Show_SmallBanner_Right();
}

void AdsController::HideTopRight() {
    if (AdCallBack* facade = ref(adcall)) facade->Hide_SmallBanner_Right();
}

void AdsController::ShowLargeBanner() {
    if (AdCallBack* facade = ref(adcall)) facade->Show_LargeBanner();
}

void AdsController::HideLargeBanner() {
    if (AdCallBack* facade = ref(adcall)) facade->Hide_LargeBanner();
}

void AdsController::Interstitial() {
    if (AdCallBack* facade = ref(adcall)) facade->Show_Admob_InterstitialMain();
}

ShowOutcome AdsController::Rewarded() {
    if (AdCallBack* facade = ref(adcall)) return facade->ShowAdmobRewardedVideo();
    // Without a façade there is no error to report, so the caller cannot tell this from a show
    // that was accepted.
    return std::nullopt;
}

void AdsController::RewardedFromControl() {
    // An outcome holds a value only when there is an error, so the success case writes nothing.
    if (const ShowOutcome outcome = Rewarded()) runtime().log().error(outcome->text());
}

} // namespace patrol
