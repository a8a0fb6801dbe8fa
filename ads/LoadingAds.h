#pragma once

#include "ads/Handler.h"
#include "platform/object/Component.h"
#include "platform/object/ProcessState.h"

namespace patrol {

// The loading screen in front of an interstitial. Enabled by Handler::ShowInt, it asks for the
// interstitial 0.2 s later, runs the stored callback 0.1 s after that and goes away by itself.
class LoadingAds : public Component {
public:
    static const ComponentType& componentType();

    // The callback of the most recent ShowInt; kept after the screen has gone, so that it runs
    // again if the screen is put up by other means. A callback must not reach an object it does
    // not hold a handle to: it may run after the scene that gave it is gone.
    static inline ProcessWide<Handler::AfterLoading> Notify;

    Handle<Handler> handler; // the ad service; in practice the ad manager
    bool IsTimeScaled = false;

    void ShowInt();
    void ShowNextScreen();
    void DisableLoading();

protected:
    void onEnabled() override;
};

} // namespace patrol
