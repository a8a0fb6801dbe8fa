#pragma once

#include "platform/object/Component.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace patrol {

class PlayerController;
class PlayerControls;
class WeaponSway;

// Holds the weapons up to the view, on the player's object. While the view is shown, after the
// frame's camera work, it puts the player controller's weapon object in front of the camera at
// `hipOffset` (in the camera's axes), moving to `aimOffset` while the player aims down the sights,
// lowered by the landing dip (`jumpAmount`, which the camera hands it) and shifted by the weapon
// sway; in the third-person view it puts it at the figure's hand, `thirdPersonHand` in the body's
// axes, and the camera turns it.
//
// It also keeps the look's sway, the look input eased over a few frames (degrees per frame: x to
// the right, y up), which the camera turns into a roll of the view. The other values are the
// camera's tuning for this player: how much of the view-animation's head bob it takes, how far the
// view rolls with sideways walking and with the look, and how fast the roll levels out again.
class Aiming : public Component {
public:
    static const ComponentType& componentType();

    glm::vec2 cameraPositionBob{1.0f, 1.0f};     // share of the head bob's shift: sideways, up
    glm::vec3 cameraAngleBob{1.0f, 1.0f, 1.0f};  // share of the head bob's turn: yaw, pitch, roll
    float sprintStrafeRoll = 2.5f;               // degrees of roll at full sideways input, sprinting
    float walkStrafeRoll = 1.5f;                 // degrees of roll at full sideways input, walking
    float lookRoll = 0.01f;                      // roll per degree of look sway, ×100
    float slowMotionLookRoll = 0.01f;            // the same while the game runs slow
    float swimLookRoll = 0.02f;                  // the same with the view under water
    float rollReturnSpeed = 4.0f;                // share of the roll levelled per second
    float swimRollReturnSpeed = 2.0f;            // the same with the view under water
    float swaySpeed = 10.0f;                     // how fast the look's sway follows the look, per second
    glm::vec3 hipOffset{0.25f, -0.25f, 0.45f};   // m, in the camera's axes
    glm::vec3 aimOffset{0.0f, -0.12f, 0.35f};    // m, in the camera's axes
    float zoomSpeed = 8.0f;                      // full aims per second
    glm::vec3 thirdPersonHand{0.3f, 1.3f, 0.4f}; // m, in the body's axes

    // Written by the camera.
    float jumpAmount = 0.0f; // m, negative lowers the weapon
    float sidewaysSway = 0.0f;
    float raiseSway = 0.0f;

    // 0 at the hip .. 1 aiming down the sights.
    float zoomAmount() const { return m_zoom; }

protected:
    void onFrameUpdate() override;
    void onLateFrameUpdate() override;

private:
    Handle<PlayerControls> m_input;
    Handle<PlayerController> m_controller;
    Handle<WeaponSway> m_sway; // on the weapon object
    Id m_swayOf;               // the weapon object it was found on
    float m_zoom = 0.0f;
};

} // namespace patrol
