#pragma once

#include "platform/object/Component.h"

#include <vector>

namespace patrol {

// The vehicle package's chase camera: in the late frame update, once the car has moved, it puts its
// object `distance` metres behind the car's back on the level and `height` metres above the car's
// top, looking at the point `lookHeight` metres above the car's origin, so that the car shows whole
// with the road ahead above it whatever its size. The car's back and top are those of its box
// collider (its origin when it has none). It swings round behind a turning car
// at `rotationDamping` and follows rises and falls at `heightDamping` (per second; 0 or less snaps
// at once), so a car that keeps its heading has the camera exactly behind it. Each time the camera
// is enabled it starts right behind the car. The distance and height may be changed at any time
// (the course mode sets them per vehicle); the next late frame update uses them.
class ChaseCamera : public Component {
public:
    static const ComponentType& componentType();

    // The cars it may follow, in order; it follows the first one shown. Scenes list every vehicle
    // the player can choose, of which only the chosen one is shown.
    std::vector<Handle<SceneObject>> targets;
    float distance = 4.0f;        // m, behind the car's back, measured on the level
    float height = 1.0f;          // m, above the car's top
    float lookHeight = 0.5f;      // m, above the car's origin
    float rotationDamping = 3.0f; // per second
    float heightDamping = 2.0f;   // per second

    // The car it follows now, or null when none of `targets` is shown.
    SceneObject* following() const;

protected:
    void onEnabled() override { m_placed = false; }
    void onLateFrameUpdate() override;

private:
    bool m_placed = false;
    float m_yaw = 0.0f;    // radians about the world's up, 0 facing +z
    float m_height = 0.0f; // world y of the camera
};

} // namespace patrol
