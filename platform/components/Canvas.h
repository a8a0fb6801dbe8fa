#pragma once

#include "platform/object/Component.h"

#include <cstdint>
#include <glm/vec2.hpp>

namespace patrol {

// The root of a screen of the user interface. Its widgets (labels, buttons, sliders below it) are
// placed by their Layout in a canvas of `referenceSize` units: on a wider screen the canvas keeps
// the reference height and stretches sideways, on a narrower one it keeps the reference width and
// grows downwards, so widgets anchored to an edge stay on it and none falls off the screen. Canvases are drawn over the 3D view in `sortOrder`, the lowest first.
class Canvas : public Component {
public:
    static const ComponentType& componentType();

    glm::vec2 referenceSize{1280.0f, 720.0f}; // a phone held in landscape
    std::int32_t sortOrder = 0;
};

} // namespace patrol
