#pragma once

#include "platform/object/Component.h"

#include <string>

namespace patrol {

// A light in the scene at its object's place: it lights what lies within `range` of it in `color`,
// `intensity` times as bright as a plain light. It shines while it is enabled and its object is
// shown. Only its state lives here, for the window's renderer to light the scene by; game code may
// change any field at any time (a flashing light bar changes its colour).
class Light : public Component {
public:
    static const ComponentType& componentType();

    std::string color = "Text"; // a colour of the content's colour table
    float range = 10.0f;        // metres
    float intensity = 1.0f;
};

} // namespace patrol
