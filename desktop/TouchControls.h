#pragma once

#include "kits/vehicle/MobileControllerType.h"
#include "platform/components/Layout.h"

#include <glm/vec2.hpp>

namespace patrol {

// The on-screen driving controls of a phone, in the places a thumb finds them: steering on the
// left (two buttons, a wheel to turn, or a tilt gauge), the pedals on the right. Rectangles are in
// pixels of a screen of the given size, laid out on the same 1280 x 720 canvas as the game's.
struct TouchControls {
    TouchControls(MobileControllerType type, glm::vec2 screenSize);

    MobileControllerType type;
    ScreenRect left, right;   // touch buttons
    glm::vec2 wheelCentre{0}; // steering wheel, dragged round its centre
    float wheelRadius = 0;
    ScreenRect tiltGauge; // gyro: shows the tilt the mouse or stick gives
    ScreenRect accelerator, brake;
};

} // namespace patrol
