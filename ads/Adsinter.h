#pragma once

#include "platform/object/Component.h"

namespace patrol {

// While its object is shown: an interstitial goes up and every banner is hidden. When the object
// is hidden again the top banners come back (the medium banner does not).
class Adsinter : public Component {
public:
    static const ComponentType& componentType();

protected:
    void onEnabled() override;
    void onDisabled() override;
};

} // namespace patrol
