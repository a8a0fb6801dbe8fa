#pragma once

#include "platform/object/Component.h"

#include <vector>

namespace patrol {

// The waypoints an NPC patrols, in the order it walks them: markers placed in the scene.
class WaypointGroup : public Component {
public:
    static const ComponentType& componentType();

    std::vector<Handle<SceneObject>> waypoints;

    // The position of `waypoint` in the list, or -1 when it is not in it.
    int indexOf(const SceneObject* waypoint) const;
};

} // namespace patrol
