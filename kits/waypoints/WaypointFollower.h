#pragma once

#include "platform/object/Component.h"

#include <cstddef>
#include <vector>

namespace patrol {

// Walks its figure along a path of markers while enabled: at `speed`, straight from where it stands
// to each marker's position in turn, turned on the level to face the way it walks, and it stops on
// the last one. Disabled, it stands where it is; enabled again, it goes on to the marker it was
// heading for. It moves the object itself, so a kinematic body on the figure follows it.
class WaypointFollower : public Component {
public:
    static const ComponentType& componentType();

    std::vector<Handle<SceneObject>> waypoints;
    float speed = 1.5f; // m/s
    bool faceTheWay = true;

    // The position in `waypoints` of the marker it walks to; the path's length once it has arrived.
    std::size_t nextWaypoint() const { return m_next; }
    bool arrived() const { return m_next >= waypoints.size(); }

protected:
    void onFrameUpdate() override;

private:
    std::size_t m_next = 0;
};

} // namespace patrol
