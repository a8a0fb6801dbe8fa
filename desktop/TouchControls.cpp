/*
 * Hangs each control from a bottom corner of the screen, with offsets and sizes scaled by the
 * screen's height alone, so a wider screen moves the two groups apart without stretching them.
 */
#include "desktop/TouchControls.h"

namespace patrol {

TouchControls::TouchControls(MobileControllerType chosen, glm::vec2 screenSize) : type(chosen) {
    const float unit = screenSize.y / 720.0f;
    const glm::vec2 bottomLeft(0.0f, screenSize.y), bottomRight = screenSize;
    // Negative y goes up from the corner: at a height of 1440, `unit` is 2, so the left button's
    // top is 380 pixels above the bottom edge.
    auto box = [unit](glm::vec2 corner, glm::vec2 offset, glm::vec2 size) {
        const glm::vec2 min = corner + offset * unit;
        return ScreenRect{min, min + size * unit};
    };
    left = box(bottomLeft, {40, -190}, {150, 150});
    right = box(bottomLeft, {210, -190}, {150, 150});
    wheelCentre = bottomLeft + glm::vec2(200, -200) * unit;
    wheelRadius = 150 * unit;
    tiltGauge = box(bottomLeft, {40, -110}, {320, 60});
    accelerator = box(bottomRight, {-190, -250}, {150, 210});
    brake = box(bottomRight, {-360, -190}, {150, 150});
}

} // namespace patrol
