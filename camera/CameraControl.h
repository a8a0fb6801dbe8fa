#pragma once

#include "kits/firstperson/PlayerView.h"
#include "platform/object/Component.h"
#include "platform/services/Physics.h"

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <limits>
#include <optional>

namespace patrol {

class Aiming;
class CharacterModel;
class MouseLook;
class PlayerController;
class PlayerControls;
class ViewAnimation;
class Walker;
class Weapon;
class WeaponHolder;
class WeaponSway;
class WorldRecenter;

// The on-foot camera, on the main camera of the on-foot segments, which hangs below the object the
// mouse-look turns. Every frame it places and turns the camera for the player on `playerObj`:
//   - in the first-person view at the player's eyes, with the head bob, the lean, the roll of
//     sideways walking and of the look, and a dip of the weapons after each landing;
//   - in the third-person view orbiting behind and above the player at the look's angles, easing
//     out to a zoom distance, pulled in before what lies behind (the layers of `clipMask`; props
//     tagged "Usable" or "NoHitMark" are passed over to the nearest obstacle beyond), never nearer
//     the shoulder than `nearestDistance` (it rises over the head instead), zoomed by the scroll
//     wheel while the toggle button is held and brought in while the player aims; a tap of the
//     toggle button opens it and glides it back to the head again, a hold orbits it freely, and an
//     idle player is orbited freely too.
// The follow point both views share trails the player by a critically damped smoothing of
// `camSmoothSpeed`, none for 0.75 s after the kit moved the player (`movingTime`), 0.01 s while he
// rides something. NPCs find the player through `playerObj` and `weaponObj`.
//
// Angles are in degrees, distances in metres, times in seconds of scaled game time.
class CameraControl : public Component, public PlayerView {
public:
    static const ComponentType& componentType();

    Handle<SceneObject> playerObj;
    Handle<SceneObject> weaponObj; // the player controller's, from the scene start
    Handle<Walker> playerWalker;
    Handle<Aiming> aimingComponent;
    Handle<MouseLook> MouseLookComponent;
    Handle<WorldRecenter> recenterComponent; // only when the player has one
    Handle<PlayerController> playerComponent;
    Handle<PlayerControls> InputComponent;
    Handle<WeaponSway> swayComponent;
    Handle<ViewAnimation> viewAnimComponent;
    Handle<WeaponHolder> playerWeaponHolder;
    Handle<Weapon> currentWeapon;          // the holder's, each frame
    Handle<CharacterModel> characterModel; // set from outside when the player has one
    bool constantLooking = false;          // keep the orbit aim-aligned when the player is idle
    glm::vec3 CameraAnglesAnim{0.0f};      // extra first-person angles: pitch, yaw, roll
    glm::quat tempCamAngles{1.0f, 0.0f, 0.0f, 0.0f};
    float deltaAmt = 0.0f;
    float returnSpeedAmt = 4.0f;
    bool landState = false;
    float landStartTime = 0.0f;
    float landTime = 0.35f;
    float landAmt = 1.0f;
    float landValue = 0.0f;
    float gunDown = 0.0f;
    bool allowThirdPerson = true;
    bool allowFirstPerson = true;
    bool thirdPersonActive = false;
    glm::vec3 dampVel{0.0f};
    float camSmoothSpeed = 0.075f;
    float lerpSpeedAmt = 0.0f;
    float movingTime = 0.0f;
    glm::vec3 targetPos{1.0f};
    glm::vec3 targetPos2{0.0f};
    glm::vec3 camPos{0.0f};
    glm::vec3 tempLerpPos{1.0f};
    float rollAmt = 0.0f;
    float lookRollAmt = 0.0f;
    glm::vec2 offset{0.0f}; // third-person shoulder offset: x sideways, y height
    glm::vec2 offsetAmt{0.0f};
    float minZoom = 1.45f;
    float maxZoom = 10.0f;
    float vertical = 0.0f;
    float horizontal = 0.0f;
    float verticalMin = -25.0f;
    float verticalMax = 85.0f;
    bool angleState = false;
    bool tpState = false;
    float tpPressTime = 0.0f;
    bool tpPressState = true;
    bool rotating = false;
    bool idleRotating = false;
    bool rotated = false;
    float zoomDistance = 0.0f;
    float previousZoomDist = 0.0f;
    bool zoomState = false;
    float sphereSizeTpCol = 0.3f;
    float rayTestPadding = -0.5f;
    // The orbit keeps at least this far from the shoulder it looks over, rising over the officer's
    // head where an obstacle leaves less room behind him.
    float nearestDistance = 0.8f;
    float smoothedDistance = 0.0f;
    float targetDistance = 0.0f;
    float currentDistance = 0.0f;
    glm::vec3 direction{0.0f};
    glm::quat camRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool tpSwitching = false;
    bool tpScopeState = false;
    float fpZoomHeadHeight = 1.27f;
    float tpModeSwitchZoomDist = 0.65f;
    float distanceVelocity = 0.0f;
    float dampVelocity = 0.0f;
    float dampOrg = 0.0f;
    float stancePos = 0.0f;
    float stancePosAmt = 0.0f;
    bool viewUnderwater = false;
    std::int32_t clipMask = allLayers;

    // The remainder of `angle` divided by 360, keeping its sign, held within [min, max].
    static float ClampAngle(float angle, float min, float max);

    // How far the camera stands from the point it looks over: the shoulder above the follow point in
    // the orbit, the eyes in the first-person view; m.
    float pivotDistance() const;

    // PlayerView: what the kit tells the camera.
    void setMovingTime(float now) override { movingTime = now; }
    void setViewUnderwater(bool underwater) override { viewUnderwater = underwater; }

protected:
    void onStarted() override;
    void onFrameUpdate() override;

private:
    // What the frame works on, looked up afresh each frame; none of it null but the last two.
    struct Rig {
        SceneObject* player;
        SceneObject* parent; // the camera's, turned by the mouse-look
        Walker* walker;
        Aiming* aiming;
        MouseLook* mouseLook;
        PlayerController* controller;
        PlayerControls* input;
        WeaponSway* sway;
        ViewAnimation* viewAnimation;
        WeaponHolder* holder;
        SceneObject* weapons;
        WorldRecenter* recenter;
        Weapon* weapon;
    };
    // Every part, or nothing with the missing one reported as a scene data fault.
    std::optional<Rig> rig();

    void toggleButton(const Rig& rig, float now, float frame);
    void scopeWeapons(const Rig& rig, float now);
    void followPoint(const Rig& rig, float now, float frame, float smoothFrame);
    void firstPersonView(const Rig& rig, float now, float frame);
    void thirdPersonView(const Rig& rig, float now, float frame, float smoothFrame);
    void placeOrbit(const Rig& rig, float now);
    // Where the orbit stands this frame.
    glm::vec3 orbitPoint(const SceneObject& player) const;
    // The room above the follow point under what is overhead (the low roof the officer crouches
    // under), m; infinite in the open. The orbit's shoulder and its obstacle cast stay below it.
    float headroom(const SceneObject& player) const;
    float AdjustLineOfSight(glm::vec3 origin, glm::vec3 direction) const;
    void landingDip(Walker* walker, Aiming* aiming, bool zoomed, float now, float frame);
    bool weaponReady(const Rig& rig, float now) const;

    float m_headroom = std::numeric_limits<float>::infinity(); // this frame's headroom()
};

} // namespace patrol
