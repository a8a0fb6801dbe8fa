/*
 * Finds a scene object in an ordered list of handles by identity, the first match winning, and
 * declares that list as a field of at least one entry.
 */
#include "kits/firstperson/WaypointGroup.h"

#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& WaypointGroup::componentType() {
    static const ComponentType type =
        TypeBuilder<WaypointGroup>("WaypointGroup")
            .summary("The waypoints an NPC patrols, in the order it walks them.")
            .field("waypoints", &WaypointGroup::waypoints)
            .atLeast(1)
            .build();
    return type;
}

int WaypointGroup::indexOf(const SceneObject* waypoint) const {
    // Without this, a null argument would match the first entry whose handle gives null.
    if (!waypoint) return -1;
    for (std::size_t i = 0; i < waypoints.size(); ++i)
        if (waypoints[i].get() == waypoint) return static_cast<int>(i);
    return -1;
}

} // namespace patrol
