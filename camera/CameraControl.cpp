#include "camera/CameraControl.h"

#include "kits/firstperson/Aiming.h"
#include "kits/firstperson/CharacterModel.h"
#include "kits/firstperson/MouseLook.h"
#include "kits/firstperson/PlayerController.h"
#include "kits/firstperson/PlayerControls.h"
#include "kits/firstperson/ViewAnimation.h"
#include "kits/firstperson/Walker.h"
#include "kits/firstperson/Weapon.h"
#include "kits/firstperson/WeaponHolder.h"
#include "kits/firstperson/WeaponSway.h"
#include "kits/firstperson/WorldRecenter.h"
#include "platform/math/Angles.h"
#include "platform/math/SmoothDamp.h"
#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <limits>

namespace patrol {

namespace {

// GLM's constructor takes w first, so this is the identity rotation.
const glm::quat noRotation(1.0f, 0.0f, 0.0f, 0.0f);
const glm::vec3 worldUp(0.0f, 1.0f, 0.0f);
constexpr float unlimited = std::numeric_limits<float>::infinity();

// The toggle button: held longer than this orbits freely; let go within this many frames of the
// press it is a tap.
constexpr float holdToOrbitSeconds = 0.2f;
constexpr float tapFrames = 30.0f;

// The follow point: no glide for this long after the world was moved back under the player (times
// the time scale) or after the kit placed him; a player riding something is followed this closely.
constexpr float recenterSeconds = 0.1f;
constexpr float placedSeconds = 0.75f;
constexpr float riderSmoothSeconds = 0.01f;

// The orbit's pivot rises by these shares of the shoulder height: up while crouch-walking, down
// prone and while aiming in the water; the stance eases at this rate per second.
constexpr float crouchWalkLift = 0.5f;
constexpr float proneLift = -0.7f;
constexpr float swimAimLift = -0.3f;
constexpr float stanceEasePerSecond = 4.0f;

// The first-person roll levels out fast in the first second of a level, so it opens level.
constexpr float firstSecondRollReturnSpeed = 32.0f;
// How strongly the turning of the view rolls it: sprinting in slow motion, in slow motion, under
// water, and normally.
constexpr float sprintSlowMotionLookRoll = -1000.0f;
constexpr float slowMotionLookRoll = -500.0f;
constexpr float swimLookRoll = -100.0f;
constexpr float lookRollScale = -100.0f;
// The head bob's and the animation's angles are given per frame of 1/75 s.
constexpr float angleFramesPerSecond = 75.0f;
// Degrees of roll per unit of lean.
constexpr float leanRoll = 3.0f;

// A landing dips the weapons after a fall of more than this (metres); the dip moves at most a frame
// of this length at a time; the weapons take this share of it (less down the sights).
constexpr float landingFall = 1.25f;
constexpr float longestDipFrame = 0.1f;
constexpr float gunDipShare = 0.3f;
constexpr float zoomedGunDipShare = 0.1f;

// What the fields a scene sets may hold: distances and heights of the rig (m), times (s); angles
// in degrees, the view's pitch between straight down and straight up.
constexpr double farthest = 100;
constexpr double longest = 60;

// A looked-up part of the rig, or null with a scene data fault naming it.
template <class T> T* part(const CameraControl& camera, const Handle<T>& handle, std::string_view name) {
    if (T* found = handle.get()) return found;
    camera.reportSceneFault(name);
    return nullptr;
}

} // namespace

const ComponentType& CameraControl::componentType() {
    static const ComponentType type =
        TypeBuilder<CameraControl>("CameraControl")
            .summary("The on-foot camera: the first-person view at the player's eyes and the third-person "
                     "orbit that keeps out of walls.")
            .field("playerObj", &CameraControl::playerObj)
            .required()
            .field("characterModel", &CameraControl::characterModel)
            .field("constantLooking", &CameraControl::constantLooking)
            .field("CameraAnglesAnim", &CameraControl::CameraAnglesAnim)
            .within(-360, 360)
            .field("landTime", &CameraControl::landTime)
            .within(0, longest)
            .field("landAmt", &CameraControl::landAmt)
            .within(0, farthest)
            .field("allowThirdPerson", &CameraControl::allowThirdPerson)
            .field("allowFirstPerson", &CameraControl::allowFirstPerson)
            .field("thirdPersonActive", &CameraControl::thirdPersonActive)
            .field("camSmoothSpeed", &CameraControl::camSmoothSpeed)
            .within(0, longest)
            .field("offset", &CameraControl::offset)
            .within(-farthest, farthest)
            .field("minZoom", &CameraControl::minZoom)
            .within(0, farthest)
            .field("maxZoom", &CameraControl::maxZoom)
            .within(0, farthest)
            .field("verticalMin", &CameraControl::verticalMin)
            .within(-90, 90)
            .field("verticalMax", &CameraControl::verticalMax)
            .within(-90, 90)
            .field("sphereSizeTpCol", &CameraControl::sphereSizeTpCol)
            .within(0, farthest)
            .field("rayTestPadding", &CameraControl::rayTestPadding)
            .within(-farthest, farthest)
            .field("nearestDistance", &CameraControl::nearestDistance)
            .within(0, 10)
            .field("fpZoomHeadHeight", &CameraControl::fpZoomHeadHeight)
            .within(0, farthest)
            .field("tpModeSwitchZoomDist", &CameraControl::tpModeSwitchZoomDist)
            .within(0, farthest)
            .field("clipMask", &CameraControl::clipMask)
            .listensFor(ComponentType::Contact::Cast, {"Usable", "NoHitMark"})
            .build();
    return type;
}

float CameraControl::ClampAngle(float angle, float min, float max) {
    return clampAngle(angle, min, max);
}

float CameraControl::pivotDistance() const {
    glm::vec3 pivot = camPos;
    if (thirdPersonActive) {
        const SceneObject* player = playerObj.get();
        pivot += (player ? player->up() : worldUp) * std::min(offsetAmt.y, m_headroom);
    }
    return glm::length(object().position() - pivot);
}

void CameraControl::onStarted() {
    SceneObject* player = ref(playerObj);
    SceneObject* parent = object().parent();
    if (!parent) reportSceneFault("CameraControl parent (the mouse-look's object)");
    PlayerController* controller = requireComponent<PlayerController>(player, "CameraControl.playerObj");
    playerComponent = controller;
    // The weapons' object is named by the player's controller, so the controller has to be found
    // before the sway and the weapon holder can be.
    if (controller) weaponObj = controller->weaponObj;
    SceneObject* weapons = controller ? controller->ref(controller->weaponObj) : nullptr;
    MouseLookComponent = requireComponent<MouseLook>(parent, "CameraControl parent");
    viewAnimComponent = requireComponent<ViewAnimation>(parent, "CameraControl parent");
    swayComponent = requireComponent<WeaponSway>(weapons, "CameraControl.weaponObj");
    playerWeaponHolder = requireComponent<WeaponHolder>(weapons, "CameraControl.weaponObj");
    playerWalker = requireComponent<Walker>(player, "CameraControl.playerObj");
    aimingComponent = requireComponent<Aiming>(player, "CameraControl.playerObj");
    InputComponent = requireComponent<PlayerControls>(player, "CameraControl.playerObj");
    // The recenter component is optional: its absence is not reported here, and rig() accepts a
    // null.
    recenterComponent = player ? player->getComponent<WorldRecenter>() : nullptr;
    offsetAmt = offset;
    currentDistance = 0.0f;
    zoomDistance = 0.0f;
    // The view opens at the player's eyes, not gliding there from the scene's origin and the feet.
    if (player) tempLerpPos = targetPos = player->position();
    // Starting at the full eye height keeps the smoothing in followPoint() from raising the view
    // up from the feet in the first frames.
    if (const Walker* walker = playerWalker.get()) dampOrg = walker->eyeHeight();
}

// Resolves every handle anew, so the pointers are meant for the current frame only. All lookups
// run before the test, so several missing components are each reported. Without a complete set the
// result is empty and the camera does not move; only recenter and weapon may be null in a returned
// rig.
std::optional<CameraControl::Rig> CameraControl::rig() {
    Rig rig{};
    rig.player = playerObj.get();
    rig.parent = object().parent();
    rig.walker = part(*this, playerWalker, "CameraControl.playerWalker");
    rig.aiming = part(*this, aimingComponent, "CameraControl.aimingComponent");
    rig.mouseLook = part(*this, MouseLookComponent, "CameraControl.MouseLookComponent");
    rig.controller = part(*this, playerComponent, "CameraControl.playerComponent");
    rig.input = part(*this, InputComponent, "CameraControl.InputComponent");
    rig.sway = part(*this, swayComponent, "CameraControl.swayComponent");
    rig.viewAnimation = part(*this, viewAnimComponent, "CameraControl.viewAnimComponent");
    rig.holder = part(*this, playerWeaponHolder, "CameraControl.playerWeaponHolder");
    rig.weapons = weaponObj.get();
    rig.recenter = recenterComponent.get();
    if (!rig.player || !rig.parent || !rig.walker || !rig.aiming || !rig.mouseLook || !rig.controller ||
        !rig.input || !rig.sway || !rig.viewAnimation || !rig.holder || !rig.weapons)
        return std::nullopt;
    // Read after the test because the holder may be null before it. A player with no weapon in
    // hand still has a valid rig.
    rig.weapon = rig.holder->currentWeapon();
    return rig;
}

void CameraControl::onFrameUpdate() {
    const Clock& clock = time();
    const float now = static_cast<float>(clock.now);
    const float frame = clock.deltaTime;
    const float smoothFrame = clock.smoothDeltaTime;
    std::optional<Rig> parts = rig();
    // A stopped clock freezes the camera where it is; the landing dip runs on.
    if (parts && clock.timeScale > 0.0f && frame > 0.0f && smoothFrame > 0.0f && now > 0.0f) {
        const Rig& r = *parts;
        currentWeapon = r.weapon;
        // The order matters: scopeWeapons() comes second so that a zoom can override a tap made in
        // the same frame, and both must finish before followPoint(), which computes camPos
        // differently for each mode.
        if (allowThirdPerson) toggleButton(r, now, frame);
        scopeWeapons(r, now);
        followPoint(r, now, frame, smoothFrame);
        if (thirdPersonActive)
            thirdPersonView(r, now, frame, smoothFrame);
        else
            firstPersonView(r, now, frame);
    }
    // Resolves its own handles because the rig may be missing; the player then counts as not
    // zoomed.
    landingDip(playerWalker.get(), aimingComponent.get(), parts && parts->controller->zoomed(), now, frame);
}

void CameraControl::toggleButton(const Rig& r, float now, float frame) {
    if (r.input->toggleCameraPressed()) {
        tpPressTime = now;
        tpPressState = false;
        if (!thirdPersonActive) {
            thirdPersonActive = true;
            tpPressState = true; // the tap that opens the orbit does not close it on release
        }
    }
    if (r.input->toggleCameraHeld()) {
        if (now > tpPressTime + holdToOrbitSeconds && !r.controller->zoomed()) rotating = true;
        return;
    }
    if (now < tpPressTime + tapFrames * frame && !tpPressState) {
        if (!thirdPersonActive)
            thirdPersonActive = true;
        else if (allowFirstPerson && !tpSwitching)
            tpSwitching = true;
    }
    rotating = false;
    if (idleRotating) rotated = false;
    tpPressState = true;
}

bool CameraControl::weaponReady(const Rig& r, float now) const {
    // With a switch at 10 s and a readyTime of 0.5, the weapon is ready after 10.5 s. Having no
    // weapon counts as not ready.
    return r.weapon && now > r.holder->lastSwitchTime() + r.weapon->readyTime;
}

// Moves the orbit to first person while such a weapon is zoomed, then back. tpScopeState remembers
// that the zoom caused the change, so a player who was already in first person stays there when
// the zoom ends.
void CameraControl::scopeWeapons(const Rig& r, float now) {
    if (!r.weapon || !r.weapon->zoomsInFirstPerson) {
        // Forgets the pending return, so losing the weapon or changing to another kind leaves the
        // view mode as it is.
        tpScopeState = false;
        return;
    }
    const bool zoomed = r.controller->zoomed();
    if (zoomed && thirdPersonActive && weaponReady(r, now)) {
        tpScopeState = true;
        thirdPersonActive = false;
    }
    if (tpScopeState && !zoomed) {
        thirdPersonActive = true;
        tpScopeState = false;
    }
}

void CameraControl::followPoint(const Rig& r, float now, float frame, float smoothFrame) {
    const SceneObject& player = *r.player;
    const float timeScale = time().timeScale;
    targetPos = player.position();
    if (!thirdPersonActive) targetPos += player.right() * r.walker->leanPosition();

    if (r.recenter && now < r.recenter->lastRecenterTime() + recenterSeconds * timeScale) {
        tempLerpPos = player.position(); // the world moved under the player: no glide across it
    } else if (now < movingTime + placedSeconds) {
        lerpSpeedAmt = 0.0f;
    } else {
        const SceneObject* home = r.controller->removePrefabRoot ? nullptr : r.walker->mainObject.get();
        const float wanted = player.parent() == home ? camSmoothSpeed : riderSmoothSeconds;
        lerpSpeedAmt = moveTowards(lerpSpeedAmt, wanted, frame);
    }
    tempLerpPos = smoothDamp(tempLerpPos, targetPos, dampVel, lerpSpeedAmt, smoothFrame, unlimited);
    dampOrg = smoothDamp(dampOrg, r.walker->eyeHeight(), dampVelocity, r.walker->eyeHeightSmoothTime(),
                         smoothFrame, unlimited);

    const Walker& walker = *r.walker;
    stancePos = 0.0f;
    if (walker.crouched && walker.moving())
        stancePos = offsetAmt.y * crouchWalkLift;
    else if (walker.prone)
        stancePos = offsetAmt.y * proneLift;
    else if (walker.swimming() && r.controller->zoomed())
        stancePos = offsetAmt.y * swimAimLift;
    stancePosAmt += (stancePos - stancePosAmt) * std::clamp(stanceEasePerSecond * frame, 0.0f, 1.0f);

    if (thirdPersonActive) {
        camPos = tempLerpPos + player.up() * stancePosAmt;
    } else {
        const glm::vec2 bob = r.viewAnimation->cameraPosition();
        const glm::vec2 share = r.aiming->cameraPositionBob;
        camPos = tempLerpPos + player.right() * (bob.x * share.x) + worldUp * (dampOrg + bob.y * share.y);
    }
}

void CameraControl::firstPersonView(const Rig& r, float now, float frame) {
    SceneObject& camera = object();
    SceneObject& parent = *r.parent;
    MouseLook& look = *r.mouseLook;
    if (tpState) {
        // Back from the orbit: the look takes over where the orbit looked.
        look.lastMoveTime = now;
        look.setEnabled(false);
        parent.setRotation(rotationFromEuler({-vertical, horizontal, 0.0f}));
        camera.setRotation(parent.rotation());
        look.setEnabled(true);
        look.yaw = horizontal;
        look.pitch = vertical;
        look.yawDelta = 0.0f;
        look.recoilX = look.recoilY = 0.0f;
        look.xQuat = look.yQuat = look.originalRotation = noRotation;
        r.sway->setEnabled(true);
        r.sway->sideways = r.sway->raise = 0.0f;
        tpState = false;
    }
    parent.setPosition(camPos);
    camera.setPosition(camPos);
    look.thirdPerson = false;

    const Aiming& aiming = *r.aiming;
    if (time().timeSinceSceneLoad() < 1.0)
        returnSpeedAmt = firstSecondRollReturnSpeed;
    else
        returnSpeedAmt = viewUnderwater ? aiming.swimRollReturnSpeed : aiming.rollReturnSpeed;

    const float timeScale = time().timeScale;
    if (r.walker->sprinting()) {
        rollAmt = aiming.sprintStrafeRoll;
        lookRollAmt = (1.0f - timeScale) * sprintSlowMotionLookRoll * aiming.slowMotionLookRoll;
    } else {
        rollAmt = aiming.walkStrafeRoll;
        if (viewUnderwater)
            lookRollAmt = aiming.swimLookRoll * swimLookRoll;
        else if (timeScale < 1.0f)
            lookRollAmt = (1.0f - timeScale) * slowMotionLookRoll * aiming.slowMotionLookRoll;
        else
            lookRollAmt = aiming.lookRoll * lookRollScale;
    }

    // The roll levels out; the head bob, the lean and the sideways walking roll it again.
    camera.setLocalRotation(slerpClamped(camera.localRotation(), noRotation, frame * returnSpeedAmt));
    deltaAmt = std::clamp(frame, 0.0f, 1.0f) * angleFramesPerSecond;
    const glm::vec3 e = eulerDegrees(camera.localRotation());
    const glm::vec3 bob = r.viewAnimation->cameraAngles();
    const glm::vec3 share = aiming.cameraAngleBob;
    const float returning = frame * returnSpeedAmt;
    const float pitch = e.x - bob.y * share.y * deltaAmt + deltaAmt * CameraAnglesAnim.x;
    const float yaw = e.y - bob.x * share.x * deltaAmt + deltaAmt * CameraAnglesAnim.y;
    const float roll = e.z - bob.z * share.z * deltaAmt + deltaAmt * CameraAnglesAnim.z -
                       leanRoll * r.walker->leanAmount() * returning -
                       r.walker->sidewaysInput() * rollAmt * returning -
                       aiming.sidewaysSway * lookRollAmt * returning;
    tempCamAngles = rotationFromEuler({pitch, yaw, roll});
    camera.setLocalRotation(tempCamAngles);
}

void CameraControl::landingDip(Walker* walker, Aiming* aiming, bool zoomed, float now, float frame) {
    if (!walker || !aiming) return;
    if (walker->fallingDistance() < landingFall && !walker->jumping()) {
        if (!landState) {
            landStartTime = now;
            landState = true;
        }
    } else if (landState && now > landStartTime + landTime) {
        landState = false;
    }
    if (now < landStartTime + landTime) {
        const float amount = landAmt * std::min(frame, longestDipFrame);
        if (now < landStartTime + landTime * 0.5f)
            landValue -= amount;
        else
            landValue += amount;
    } else {
        landValue = 0.0f;
    }
    gunDown = landValue * (zoomed ? zoomedGunDipShare : gunDipShare);
    aiming->jumpAmount = now > movingTime + placedSeconds ? gunDown : 0.0f;
}

} // namespace patrol
