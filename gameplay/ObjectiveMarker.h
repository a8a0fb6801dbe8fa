#pragma once

#include "platform/object/Component.h"

namespace patrol {

// The marker over where the player goes next: every late frame update it stands at the place of the
// current stop of the route in play (a chased car is followed as it drives) and its object's
// Renderer is drawn; with no stop to head for it is not drawn.
class ObjectiveMarker : public Component {
public:
    static const ComponentType& componentType();

protected:
    void onLateFrameUpdate() override;
};

} // namespace patrol
