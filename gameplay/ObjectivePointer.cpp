/*
 * Turns the answer of `wayOn` into an arrow angle and a distance readout, each frame.
 */
#include "gameplay/ObjectivePointer.h"

#include "gameplay/ObjectiveRoute.h"
#include "platform/components/Glyph.h"
#include "platform/components/Layout.h"
#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& ObjectivePointer::componentType() {
    static const ComponentType type =
        TypeBuilder<ObjectivePointer>("ObjectivePointer")
            .summary("An arrow pointing the way to the route's current stop from the way the player looks; "
                     "`distance` says how far it is.")
            .field("distance", &ObjectivePointer::distance)
            .build();
    return type;
}

void ObjectivePointer::onFrameUpdate() {
    Glyph* arrow = requireComponent<Glyph>();
    Layout* layout = requireComponent<Layout>();
    if (!arrow || !layout) return;
    const std::optional<WayOn> way = wayOn(*this);
    // Hidden through opacity, so the object stays active and can bring the arrow back once there
    // is a stop.
    layout->opacity = way ? 1.0f : 0.0f;
    // The bearing is in degrees, as the mini map's conversion of it to radians shows. Without a
    // stop the old angle stays, unseen.
    if (way) arrow->angle = way->player.bearingTo(way->target);
    // An empty optional is passed on when there is no stop, so the readout is updated in both
    // cases.
    m_readout.show(*this, distance, "ObjectivePointer.distance",
                   way ? std::optional(way->player.distanceTo(way->target)) : std::nullopt);
}

} // namespace patrol
