#pragma once

#include "gameplay/Whereabouts.h"
#include "platform/object/Component.h"

namespace patrol {

// An arrow on the interface pointing the way to the current stop of the route in play, as seen
// from the way the player looks (up is straight ahead): its object's Glyph is turned to the stop's
// bearing, and its optional `distance` Label tells how far it is. Both are hidden while there is no
// stop to head for. The navigation canvases of the chases carry one each.
class ObjectivePointer : public Component {
public:
    static const ComponentType& componentType();

    Handle<SceneObject> distance; // optional

protected:
    void onFrameUpdate() override;

private:
    DistanceReadout m_readout;
};

} // namespace patrol
