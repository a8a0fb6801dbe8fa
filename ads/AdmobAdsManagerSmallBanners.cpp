/*
 * Runs three small banner slots, top-left, top-right and bottom-right, and holds the view helpers
 * that the class's medium banner uses too. A load creates the view, hooks its handlers and
 * requests it hidden, and the handlers record the result. A show first hides what the slot holds,
 * then puts up and places the current view. Each slot has its own loaded flag and tier flags, but
 * the first and third share smallBannerStatus. On failure the first two slots switch their only
 * tier off, whereas the third falls back from high to medium.
 */
#include "ads/AdmobAdsManager.h"
#include "ads/Logging.h"
#include "platform/object/Runtime.h"
#include "platform/services/Log.h"

namespace patrol {

namespace {

// The SDK's answer to a call on a banner view; an error ends the request it happened in.
using Outcome = std::optional<AdError>;

// Hides, shows and places the view, stopping at the first error the SDK raises.
Outcome reshow(BannerView& view, AdPosition position) {
    if (Outcome error = view.hide()) return error;
    if (Outcome error = view.show()) return error;
    return view.setPosition(position);
}

} // namespace

bool AdmobAdsManager::IsSmallFirstBannerReady() {
    return isSmallBannerLoadedFirst;
}
bool AdmobAdsManager::IsSecondBannerReady() {
    return isSmallBannerLoadedSecond;
}
bool AdmobAdsManager::IsSmallThirdBannerReady() {
    return isSmallBannerLoadedThird;
}

// Fills the slot and returns a second owner of the same view, so that the caller can attach
// handlers to it. A view already in the slot is destroyed first, so any pointer to it kept from an
// earlier call then refers to a destroyed view.
std::shared_ptr<BannerView> AdmobAdsManager::createBanner(std::shared_ptr<BannerView>& slot,
                                                          const std::string& adUnitId, AdSize size,
                                                          AdPosition position) {
    if (slot) {
        slot->destroy();
        slot.reset();
    }
    slot = runtime().ads().createBannerView(adUnitId, size, position);
    return slot;
}

// Handlers must be attached before this call, because it starts the load. The result of the hide
// is not used: hideBanner has logged the error by then, and the load has already been asked for.
void AdmobAdsManager::requestBanner(BannerView& view) {
    view.loadAd(AdRequest{});
    // Created hidden: a show request puts it up, and it appears once the SDK has filled it.
    hideBanner(view);
}

// Returns false after logging the SDK's error; the show methods stop on that and leave the rest of
// their work undone.
bool AdmobAdsManager::hideBanner(BannerView& view) {
    // Nothing catches an error here; it ends the request, and the frame loop reports it.
    if (Outcome error = view.hide()) {
        runtime().log().error(error->text());
        return false;
    }
    return true;
}

// First slot, top-left.

void AdmobAdsManager::Load_Left_SmallBanner() {
    // The third slot reads and writes this status too, so a value of Loading holds back both
    // slots, whichever of them it belongs to.
    if (isSmallBannerLoadedFirst || smallBannerStatus == AdsLoadingStatus::Loading) return;
    if (!networkReachable() || !FirstBanner_High_Ecpm) return;
    auto view = createBanner(SmallBanner_L_High_Ecpm, ADMOB_ID->SmallBanner_L_High_Ecpm, AdSize::banner(),
                             AdPosition::TopLeft);
    // Lets onFirstBannerFailed re-run this method through the invoke; a successful load takes it
    // off again.
    First_Small_Banner_Medium_Ecpm.subscribe(callback(&AdmobAdsManager::Load_Left_SmallBanner));
    Logging::Log(runtime().log(), "FirstSmallBanner_H_Ecpm");
    view->onAdLoaded = relay(&AdmobAdsManager::onFirstBannerLoaded);
    // The handler takes no argument, so the lambda drops the SDK's error: the log tells that the
    // load failed, but not why.
    view->onAdLoadFailed = [handler = relay(&AdmobAdsManager::onFirstBannerFailed)](const AdError&) {
        handler();
    };
    requestBanner(*view);
}

void AdmobAdsManager::onFirstBannerLoaded() {
    // A result that arrives after the tier was switched off is ignored and changes neither the
    // status nor the loaded flag.
    if (!FirstBanner_High_Ecpm) return;
    smallBannerStatus = AdsLoadingStatus::Loaded;
    First_Small_Banner_Medium_Ecpm.unsubscribe(callback(&AdmobAdsManager::Load_Left_SmallBanner));
    Logging::Log(runtime().log(), "GR >> FirstSmallBanner_H_Loaded_Ecpm");
    isSmallBannerLoadedFirst = true;
}

void AdmobAdsManager::onFirstBannerFailed() {
    if (!FirstBanner_High_Ecpm) return;
    smallBannerStatus = AdsLoadingStatus::NoInventory;
    Logging::Log(runtime().log(), "GR >> FirstSmallBanner_H_Fail_Ecpm");
    isSmallBannerLoadedFirst = false;
    // Off before the invoke, so that the re-run of Load_Left_SmallBanner stops at this flag. If it
    // were still on, NoInventory would pass the guard and each failure would send another request
    // at once.
    FirstBanner_High_Ecpm = false;
    First_Small_Banner_Medium_Ecpm.invoke();
}

void AdmobAdsManager::Show_Left_SmallBanner() {
    // The banner goes down before any other test, so the early returns below leave it hidden. If
    // it cannot be hidden, the call ends here.
    if (!hideFirstBanner()) return;
    if (!isAdmobInitialized) return;
    if (!FirstBanner_High_Ecpm) {
        Load_Left_SmallBanner();
        return;
    }
    if (!SmallBanner_L_High_Ecpm) return;
    Logging::Log(runtime().log(), "GR >> FirstBanner_High_Ecpm_Show");
    // The loaded flag is not consulted: a view whose ad is still on its way is put up as well and
    // appears when it is filled.
    if (Outcome error = reshow(*SmallBanner_L_High_Ecpm, AdPosition::TopLeft)) {
        Logging::Log(runtime().log(), "Small Banner Error: " + error->text());
        return;
    }
    runtime().log().info("first Banner high");
}

void AdmobAdsManager::Hide_Left_SmallBannerEvent() {
    hideFirstBanner();
}

bool AdmobAdsManager::hideFirstBanner() {
    // An empty slot counts as success, so a show is not stopped for having nothing to hide.
    if (!SmallBanner_L_High_Ecpm) return true;
    if (!hideBanner(*SmallBanner_L_High_Ecpm)) return false;
    Logging::Log(runtime().log(), "GR >> Admob:smallBanner:Hide_H_Ecpm");
    return true;
}

// Second slot, top-right.

void AdmobAdsManager::Load_Right_SmallBanner() {
    // Follows the same course as the first slot, but with a status of its own, so the other two
    // slots do not hold it back.
    if (isSmallBannerLoadedSecond || small2ndBannerStatus == AdsLoadingStatus::Loading) return;
    if (!networkReachable() || !SecondBanner_High_Ecpm) return;
    auto view = createBanner(SmallBanner_R_High_Ecpm, ADMOB_ID->SmallBanner_R_High_Ecpm, AdSize::banner(),
                             AdPosition::TopRight);
    Second_Small_banner_Medium_Ecpm.subscribe(callback(&AdmobAdsManager::Load_Right_SmallBanner));
    Logging::Log(runtime().log(), "SecondSmallBanner_H_Ecpm");
    view->onAdLoaded = relay(&AdmobAdsManager::onSecondBannerLoaded);
    view->onAdLoadFailed = [handler = relay(&AdmobAdsManager::onSecondBannerFailed)](const AdError&) {
        handler();
    };
    requestBanner(*view);
}

void AdmobAdsManager::onSecondBannerLoaded() {
    if (!SecondBanner_High_Ecpm) return;
    small2ndBannerStatus = AdsLoadingStatus::Loaded;
    Logging::Log(runtime().log(), "GR >> 2ndSmallBanner_H_Loaded_Ecpm");
    Second_Small_banner_Medium_Ecpm.unsubscribe(callback(&AdmobAdsManager::Load_Right_SmallBanner));
    isSmallBannerLoadedSecond = true;
}

void AdmobAdsManager::onSecondBannerFailed() {
    if (!SecondBanner_High_Ecpm) return;
    small2ndBannerStatus = AdsLoadingStatus::NoInventory;
    isSmallBannerLoadedSecond = false;
    // As in the first slot, the flag goes off before the invoke, so the re-run ends without a new
    // request.
    SecondBanner_High_Ecpm = false;
    Logging::Log(runtime().log(), "GR >> 2ndSmallBanner_H_Failed_Ecpm");
    Second_Small_banner_Medium_Ecpm.invoke();
}

void AdmobAdsManager::Show_Right_SmallBanner() {
    // Same order as in the first slot: hide first, then test whether there is something to show.
    if (!hideSecondBanner()) return;
    if (!isAdmobInitialized) return;
    if (!SecondBanner_High_Ecpm) {
        Load_Right_SmallBanner();
        return;
    }
    if (!SmallBanner_R_High_Ecpm) return;
    if (Outcome error = reshow(*SmallBanner_R_High_Ecpm, AdPosition::TopRight)) {
        Logging::Log(runtime().log(), "Small Banner Error: " + error->text());
        return;
    }
    Logging::Log(runtime().log(), "GR >> SecondBanner_High__Ecpm_Show");
    runtime().log().info("right banner high");
}

void AdmobAdsManager::Hide_Right_SmallBannerEvent() {
    hideSecondBanner();
}

bool AdmobAdsManager::hideSecondBanner() {
    if (!SmallBanner_R_High_Ecpm) return true;
    if (!hideBanner(*SmallBanner_R_High_Ecpm)) return false;
    // The text is the same as the first slot's, so this line alone does not tell which of the two
    // top banners was hidden.
    Logging::Log(runtime().log(), "GR >> Admob:smallBanner:Hide_H_Ecpm");
    return true;
}

// Third slot, bottom-right, with a medium tier that takes over for good once the high tier fails.

void AdmobAdsManager::Load_Left_SmallBannerBottom() {
    if (isSmallBannerLoadedThird || smallBannerStatus == AdsLoadingStatus::Loading) return;
    if (!networkReachable()) return;
    std::shared_ptr<BannerView> view;
    // The high tier wins when both flags are on. Each tier has a view slot of its own, and only
    // the high branch subscribes this method, because no further tier follows the medium one. With
    // both flags off nothing is requested.
    if (ThirdBanner_High_Ecpm) {
        view = createBanner(SmallBannerBottom_L_High_Ecpm, ADMOB_ID->SmallBannerBottom_L_High_Ecpm,
                            AdSize::banner(), AdPosition::BottomRight);
        Third_Small_Banner_Medium_Ecpm.subscribe(callback(&AdmobAdsManager::Load_Left_SmallBannerBottom));
        Logging::Log(runtime().log(), "ThirdSmallBannerBottom_H_Ecpm");
        view->onAdLoaded = relay(&AdmobAdsManager::onThirdBannerHighLoaded);
        view->onAdLoadFailed = [handler = relay(&AdmobAdsManager::onThirdBannerHighFailed)](const AdError&) {
            handler();
        };
    } else if (ThirdBanner_Medium_Ecpm) {
        view = createBanner(SmallBannerBottom_L_Medium_Ecpm, ADMOB_ID->SmallBannerBottom_L_Medium_Ecpm,
                            AdSize::banner(), AdPosition::BottomRight);
        Logging::Log(runtime().log(), "ThirdSmallBanner_M_Ecpm");
        view->onAdLoaded = relay(&AdmobAdsManager::onThirdBannerMediumLoaded);
        view->onAdLoadFailed =
            [handler = relay(&AdmobAdsManager::onThirdBannerMediumFailed)](const AdError&) { handler(); };
    } else {
        return;
    }
    requestBanner(*view);
}

void AdmobAdsManager::onThirdBannerHighLoaded() {
    if (!ThirdBanner_High_Ecpm) return;
    smallBannerStatus = AdsLoadingStatus::Loaded;
    Third_Small_Banner_Medium_Ecpm.unsubscribe(callback(&AdmobAdsManager::Load_Left_SmallBannerBottom));
    Logging::Log(runtime().log(), "GR >> ThirdSmallBanner_H_Loaded_Ecpm");
    isSmallBannerLoadedThird = true;
    ThirdBanner_Medium_Ecpm = false;
}

void AdmobAdsManager::onThirdBannerHighFailed() {
    if (!ThirdBanner_High_Ecpm) return;
    // The re-run has to pass the guard of Load_Left_SmallBannerBottom, which needs a status other
    // than Loading and the loaded flag off, so both are set before the invoke.
    smallBannerStatus = AdsLoadingStatus::NoInventory;
    Logging::Log(runtime().log(), "GR >> ThirdSmallBanner_H_Fail_Ecpm");
    isSmallBannerLoadedThird = false;
    ThirdBanner_High_Ecpm = false;
    ThirdBanner_Medium_Ecpm = true;
    // The re-run finds the medium tier on and asks for it at once.
    Third_Small_Banner_Medium_Ecpm.invoke();
}

void AdmobAdsManager::onThirdBannerMediumLoaded() {
    if (!ThirdBanner_Medium_Ecpm) return;
    smallBannerStatus = AdsLoadingStatus::Loaded;
    Logging::Log(runtime().log(), "GR >> ThirdSmallBanner_M_Loaded_Ecpm");
    isSmallBannerLoadedThird = true;
    ThirdBanner_High_Ecpm = false;
}

// Unlike the high tier's handler, this one invokes nothing: a re-run would choose the medium unit
// again and could repeat for as long as its loads fail.
void AdmobAdsManager::onThirdBannerMediumFailed() {
    // The medium tier stays on: the slot's next request tries the medium unit again.
    smallBannerStatus = AdsLoadingStatus::NoInventory;
    Logging::Log(runtime().log(), "GR >> ThirdSmallBanner_M_Fail_Ecpm");
    isSmallBannerLoadedThird = false;
}

void AdmobAdsManager::Show_Left_SmallBannerBottom() {
    if (!hideThirdBanner()) return;
    if (!isAdmobInitialized) return;
    const bool high = ThirdBanner_High_Ecpm;
    // Refers to the chosen slot without copying the pointer. It is null when the tier has switched
    // but its view was not created, for example because the network was unreachable during the
    // re-run; nothing is shown then.
    const std::shared_ptr<BannerView>& view =
        high ? SmallBannerBottom_L_High_Ecpm : SmallBannerBottom_L_Medium_Ecpm;
    if (!view) return;
    Logging::Log(runtime().log(),
                 high ? "GR >> ThirdBanner_High_Ecpm_Show" : "GR >> ThirdBanner_Medium_Ecpm_Show");
    if (Outcome error = reshow(*view, AdPosition::BottomRight)) {
        Logging::Log(runtime().log(), "Small Banner Error: " + error->text());
        return;
    }
    runtime().log().info(high ? "botom High" : "botom Medium");
}

void AdmobAdsManager::Hide_Left_SmallBannerBottomEvent() {
    hideThirdBanner();
}

bool AdmobAdsManager::hideThirdBanner() {
    // Both slots are hidden, because the high view stays in its slot after the switch to the
    // medium tier. If the high view cannot be hidden, the medium one is left as it is.
    if (SmallBannerBottom_L_High_Ecpm) {
        if (!hideBanner(*SmallBannerBottom_L_High_Ecpm)) return false;
        Logging::Log(runtime().log(), "GR >> Admob:smallBannerBottom:Hide_H_Ecpm");
    }
    if (SmallBannerBottom_L_Medium_Ecpm) {
        if (!hideBanner(*SmallBannerBottom_L_Medium_Ecpm)) return false;
        Logging::Log(runtime().log(), "GR >> Admob:smallBannerBottom:Hide_M_Ecpm");
    }
    return true;
}

} // namespace patrol
