#pragma once

#include "kits/vehicle/MobileControllerType.h"
#include "platform/components/Layout.h"

#include <glm/vec2.hpp>
#include <string_view>
#include <vector>

namespace patrol {

// The window's on-screen controls, as a phone player's thumbs find them: at the wheel the chosen
// mobile control on the left (two buttons, a wheel to turn, or a tilt gauge) and the pedals on the
// right; on foot a move stick on the left and the officer's buttons on the right (the rest of the
// screen turns the view when dragged). Rectangles are in pixels of a screen of the given size, on
// the same 1280 x 720 canvas as the game's, held at the screen's height.
struct TouchControl {
    enum class Kind { SteerLeft, SteerRight, Wheel, TiltGauge, Accelerator, Brake, MoveStick, Fire, Use, Jump,
                      Crouch, Camera };
    Kind kind;
    ScreenRect rect; // the wheel and the stick: the square round their circle

    bool round() const { return kind == Kind::Wheel || kind == Kind::MoveStick; }
    glm::vec2 centre() const { return rect.centre(); }
    float radius() const { return rect.size().x * 0.5f; }
    // Whether a touch at `point` works it: inside it, or for the wheel and the stick within a
    // little more than their circle.
    bool reaches(glm::vec2 point) const;
    // Its caption: "GO", "BRAKE", "FIRE", ...; empty for the wheel, the stick and the gauge.
    std::string_view caption() const;
};

class TouchControls {
public:
    enum class Set { None, Driving, OnFoot };

    TouchControls() = default;
    // Lays the set out on a screen of `screen` pixels: each control at its own place, or, where a
    // widget of the scene's is in the way (`taken`, in pixels), at the nearest place clear of it and
    // of the controls laid before it; a control that finds no such place is left out. The tilt
    // gauge only shows the tilt: it takes no touches.
    static TouchControls lay(Set set, MobileControllerType type, glm::vec2 screen,
                             const std::vector<ScreenRect>& taken);

    Set set() const { return m_set; }
    MobileControllerType type() const { return m_type; }
    const std::vector<TouchControl>& controls() const { return m_controls; }
    // The control a touch at `point` works, or null.
    const TouchControl* at(glm::vec2 point) const;
    const TouchControl* find(TouchControl::Kind kind) const;

private:
    Set m_set = Set::None;
    MobileControllerType m_type = MobileControllerType::TouchScreen;
    std::vector<TouchControl> m_controls;
};

} // namespace patrol
