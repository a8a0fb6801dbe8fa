#pragma once

#include "platform/object/Component.h"

namespace patrol {

class PlayerControls;

// The weapons' lag behind the look, on the weapon object: turning the view leaves the weapons a
// little behind, up to `maxSway`, and they settle back at `returnSpeed`. The aiming component adds
// the offsets while this is enabled; the orbit camera disables it.
class WeaponSway : public Component {
public:
    static const ComponentType& componentType();

    Handle<PlayerControls> input;
    float swayPerDegree = 0.002f; // m of lag per degree of look in a frame
    float maxSway = 0.04f;        // m
    float returnSpeed = 6.0f;     // share of the lag made up per second

    // m in the camera's axes: to the right and up.
    float sideways = 0.0f;
    float raise = 0.0f;

protected:
    void onFrameUpdate() override;
};

} // namespace patrol
