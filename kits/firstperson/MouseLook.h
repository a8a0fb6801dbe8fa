#pragma once

#include "platform/object/Component.h"

#include <glm/gtc/quaternion.hpp>

namespace patrol {

class PlayerControls;

// Turns its object (the camera's parent) by the player's look input: `yaw` to the right and `pitch`
// up, in degrees, plus the weapons' recoil, which wears off by `recoilRecovery` of itself per
// second, measured from `originalRotation` (none unless code sets one). The look starts where its
// object faces when it starts.
//
// The orbit camera takes the turning over: while `thirdPerson` is set the look is still counted but
// the object is left where the camera puts it, and while `idleOrbit` is set the camera orbits an
// idle player, who keeps his facing. For `settleTime` after `lastMoveTime`, when the camera last
// switched views, the look input is not counted, so the drag that switched does not jerk the view.
class MouseLook : public Component {
public:
    static const ComponentType& componentType();

    Handle<PlayerControls> input;
    float sensitivity = 1.0f;    // degrees of turn per degree of look input
    float minimumPitch = -85.0f; // degrees
    float maximumPitch = 85.0f;  // degrees
    float recoilRecovery = 8.0f; // per second
    float settleTime = 0.1f;     // s

    float yaw = 0.0f;
    float pitch = 0.0f;
    float yawDelta = 0.0f;                   // the yaw's change in the last frame update
    float recoilX = 0.0f;                    // degrees of yaw kick
    float recoilY = 0.0f;                    // degrees of pitch kick, upwards
    glm::quat xQuat{1.0f, 0.0f, 0.0f, 0.0f}; // the yaw part of the rotation
    glm::quat yQuat{1.0f, 0.0f, 0.0f, 0.0f}; // the pitch part
    glm::quat originalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float lastMoveTime = -1.0f; // s of scaled game time
    bool thirdPerson = false;
    bool idleOrbit = false;

    // A shot's kick: degrees up and to the right.
    void kick(float upwards, float sideways);
    // Looks along `yawDegrees` (to the right of +z) from level, with no kick: where the kit puts a
    // player facing.
    void faceYaw(float yawDegrees);

protected:
    void onStarted() override;
    void onFrameUpdate() override;
};

} // namespace patrol
