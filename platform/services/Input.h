#pragma once

#include <string_view>

namespace patrol {

// The player's controls as the host reads them, by name, for the frame being run. Axes: "Horizontal"
// and "Vertical" (-1 .. 1: left/back to right/ahead), "Mouse X" and "Mouse Y" (degrees of look this
// frame), "Mouse Scroll Wheel" (notches this frame, positive away from the player). Buttons: any
// name the kits read ("Fire", "Jump", "Crouch", ...). A name nobody sets reads 0 or up.
class Input {
public:
    virtual ~Input() = default;
    virtual float axis(std::string_view name) const = 0;
    // Down in this frame.
    virtual bool held(std::string_view button) const = 0;
    // Went down (or up) between the last frame and this one.
    virtual bool pressed(std::string_view button) const = 0;
    virtual bool released(std::string_view button) const = 0;
};

} // namespace patrol
