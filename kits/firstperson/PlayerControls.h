#pragma once

#include "platform/object/Component.h"
#include "platform/services/Input.h"

#include <string_view>

namespace patrol {

// The player's on-foot controls as the kit reads them, from the runtime's input service by name.
// Every reading is of the frame being run, so the kit's components agree whatever their order.
// The controls go to the player whose view the screen shows: while this component is disabled, or
// while the live camera is another's (a cut-scene's, the get-in's), every axis reads 0 and every
// button up, and nothing is read, so a host shows no controls for a player who cannot act. With no
// camera live (a scene without any) they are read.
class PlayerControls : public Component {
public:
    static const ComponentType& componentType();

    // The names the input service knows the controls by.
    using Names = Input::Names;

    // Movement, -1..1 each (NaN reads 0): x to the right, y ahead.
    float moveX() const { return axis(Names::moveSideways, 1.0f); }
    float moveY() const { return axis(Names::moveAhead, 1.0f); }
    // Look, degrees this frame: x to the right, y up.
    float lookX() const { return axis(Names::lookSideways); }
    float lookY() const { return axis(Names::lookUp); }
    // Scroll-wheel notches this frame, positive away from the player.
    float scrollWheel() const { return axis(Names::scrollWheel); }

    bool toggleCameraPressed() const { return pressed(Names::toggleCamera); }
    bool toggleCameraHeld() const { return held(Names::toggleCamera); }
    bool fireHeld() const { return held(Names::fire); }
    bool grenadeHeld() const { return held(Names::grenade); }
    bool meleePressed() const { return pressed(Names::melee); }
    bool usePressed() const { return pressed(Names::use); }
    bool aimHeld() const { return held(Names::aim); }
    bool jumpPressed() const { return pressed(Names::jump); }
    bool crouchPressed() const { return pressed(Names::crouch); }
    bool pronePressed() const { return pressed(Names::prone); }
    bool sprintHeld() const { return held(Names::sprint); }
    bool leanLeftHeld() const { return held(Names::leanLeft); }
    bool leanRightHeld() const { return held(Names::leanRight); }
    bool switchWeaponPressed() const { return pressed(Names::switchWeapon); }

private:
    // Enabled, and the live camera is on this object or below it, or there is none.
    bool hasTheView() const;
    // The axis' value, held within ±`limit` when one is given.
    float axis(std::string_view name, float limit = 0.0f) const;
    bool held(std::string_view button) const;
    bool pressed(std::string_view button) const;
};

} // namespace patrol
