#pragma once

#include "platform/object/Component.h"

#include <cstdint>

namespace patrol {

// A view into the scene from its object, looking along the object's forward axis (+z) with its up
// axis (+y) up. Of the cameras shown, the one of highest `depth` is live: the screen shows its
// view and the player's controls go to what it belongs to.
class Camera : public Component {
public:
    static const ComponentType& componentType();

    float fieldOfView = 60.0f; // degrees, top to bottom
    float nearClip = 0.1f;     // metres
    float farClip = 1500.0f;   // metres
    std::int32_t depth = 0;
};

} // namespace patrol
