#pragma once

#include "gameplay/Whereabouts.h"
#include "platform/object/Component.h"

namespace patrol {

// A small round map on the interface, turned with the player: its centre is where he stands, up is
// the way he looks. Its `dot` (a widget pinned to the map's centre) marks the current stop of the
// route in play at its bearing, out from the centre by the square root of its share of `range`
// (near stops spread out), at the rim for `range` metres or more, so that it points the way;
// `distance` (a Label) tells how far it is. The dot and the distance are hidden while there is no
// stop to head for, and the whole map (every widget below it) while no route is in play.
class MiniMap : public Component {
public:
    static const ComponentType& componentType();

    Handle<SceneObject> dot;
    Handle<SceneObject> distance; // optional
    float range = 150.0f;         // m from the centre to the rim

protected:
    void onFrameUpdate() override;

private:
    DistanceReadout m_readout;
};

} // namespace patrol
