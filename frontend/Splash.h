#pragma once

#include "platform/object/Component.h"

namespace patrol {

// The splash screen: two seconds after it starts an interstitial goes up, two seconds later the
// main menu loads.
class Splash : public Component {
public:
    static const ComponentType& componentType();

protected:
    void onStarted() override;

private:
    Sequence WAit();
};

} // namespace patrol
