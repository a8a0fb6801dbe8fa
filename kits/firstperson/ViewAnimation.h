#pragma once

#include "platform/object/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace patrol {

class Walker;

// The head bob of the first-person view, driven by the walker's steps: the head sways sideways
// once every two steps and dips at every footfall, and the view nods and rolls a little with it.
// The bob grows with the walking speed (full at the standing speed, more when sprinting) and dies
// away when the walker stands, jumps or falls. The camera reads it and scales it by the aiming
// component's bob amounts.
class ViewAnimation : public Component {
public:
    static const ComponentType& componentType();

    Handle<Walker> walker;
    glm::vec2 positionBob{0.04f, 0.05f};     // m: sideways, down at the footfall
    glm::vec3 angleBob{0.05f, 0.08f, 0.05f}; // per-frame turn of the view: yaw, pitch, roll
    float fadeSpeed = 6.0f;                  // how fast the bob grows and dies, per second

    // This frame's bob: the camera's sideways and upward shift (m) and its turn (x yaw, y pitch, z roll).
    glm::vec2 cameraPosition() const { return m_position; }
    glm::vec3 cameraAngles() const { return m_angles; }

protected:
    void onFrameUpdate() override;

private:
    float m_strength = 0.0f;
    glm::vec2 m_position{0.0f};
    glm::vec3 m_angles{0.0f};
};

} // namespace patrol
