#pragma once

#include "ads/AdCallBack.h"
#include "platform/object/Component.h"

namespace patrol {

// Eight button operations passed on to an ad façade.
class AdsController : public Component {
public:
    static const ComponentType& componentType();

    Handle<AdCallBack> adcall; // editor-set; without one the buttons do nothing

    // Each pair moves both top banners.
    void ShowTopLeft();
    void HideTopLeft();
    void ShowTopRight();
    void HideTopRight();
    void ShowLargeBanner();
    void HideLargeBanner();
    void Interstitial();
    // The ad manager cannot show rewarded ads this way: the error reaches the caller.
    [[nodiscard]] ShowOutcome Rewarded();

private:
    // What a control bound to "Rewarded" calls: the error is written to the log.
    void RewardedFromControl();
};

} // namespace patrol
