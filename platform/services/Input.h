#pragma once

#include <string_view>

namespace patrol {

// The player's controls as the host reads them, by name, for the frame being run. A name nobody
// sets reads 0 or up. Hosts and the game meet on the names below: a host feeds whatever its keys,
// pads and touches give under these names, and the kits read them.
class Input {
public:
    struct Names {
        // On foot, -1 .. 1.
        static constexpr std::string_view moveSideways = "Horizontal"; // left .. right
        static constexpr std::string_view moveAhead = "Vertical";      // back .. ahead
        // Counted per frame: what happened since the last frame, 0 again after it.
        static constexpr std::string_view lookSideways = "Mouse X";           // degrees to the right
        static constexpr std::string_view lookUp = "Mouse Y";                 // degrees up
        static constexpr std::string_view scrollWheel = "Mouse Scroll Wheel"; // notches away
        // At the wheel.
        static constexpr std::string_view throttle = "Throttle"; // -1 full reverse .. 1 full ahead
        static constexpr std::string_view brake = "Brake";       // 0 released .. 1 full
        static constexpr std::string_view steer = "Steer";       // -1 full left .. 1 full right
        // The officer's buttons.
        static constexpr std::string_view fire = "Fire";
        static constexpr std::string_view grenade = "Grenade";
        static constexpr std::string_view melee = "Melee";
        static constexpr std::string_view use = "Use";
        static constexpr std::string_view toggleCamera = "Toggle Camera";
        static constexpr std::string_view aim = "Aim";
        static constexpr std::string_view jump = "Jump";
        static constexpr std::string_view crouch = "Crouch";
        static constexpr std::string_view prone = "Prone";
        static constexpr std::string_view sprint = "Sprint";
        static constexpr std::string_view leanLeft = "Lean Left";
        static constexpr std::string_view leanRight = "Lean Right";
        static constexpr std::string_view switchWeapon = "Switch Weapon";
    };

    virtual ~Input() = default;
    virtual float axis(std::string_view name) const = 0;
    // Down in this frame.
    virtual bool held(std::string_view button) const = 0;
    // Went down (or up) between the last frame and this one.
    virtual bool pressed(std::string_view button) const = 0;
    virtual bool released(std::string_view button) const = 0;
};

} // namespace patrol
