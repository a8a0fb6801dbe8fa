/*
 * Asks `wayOn` for the current stop in the late update, then moves this object there and switches
 * its Renderer to match.
 */
#include "gameplay/ObjectiveMarker.h"

#include "gameplay/ObjectiveRoute.h"
#include "platform/components/Renderer.h"
#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& ObjectiveMarker::componentType() {
    static const ComponentType type =
        TypeBuilder<ObjectiveMarker>("ObjectiveMarker")
            .summary("The marker over where the player goes next: stands at the current stop of the route in "
                     "play, drawn only while there is one.")
            .build();
    return type;
}

void ObjectiveMarker::onLateFrameUpdate() {
    Renderer* renderer = requireComponent<Renderer>();
    if (!renderer) return;
    const std::optional<WayOn> way = wayOn(*this);
    // Only the Renderer is switched, so the object stays active and this update can show the
    // marker again. Without a stop it keeps its last position, undrawn.
    renderer->setEnabled(way.has_value());
    if (way) object().setPosition(way->target);
}

} // namespace patrol
