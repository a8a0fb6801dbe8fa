#pragma once

#include "platform/object/Component.h"

#include <glm/vec2.hpp>

namespace patrol {

// Scrolls the main texture of its object's first material after every frame's updates.
class Animationtexture : public Component {
public:
    static const ComponentType& componentType();

    glm::vec2 Animationspeed{-0.5f, 0.0f}; // texture widths per second

    glm::vec2 offset() const { return uvOffset; }

protected:
    void onLateFrameUpdate() override;

private:
    glm::vec2 uvOffset{0.0f, 0.0f};
};

} // namespace patrol
