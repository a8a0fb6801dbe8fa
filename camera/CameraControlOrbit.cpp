// The third-person view of CameraControl: the orbit behind the player, its zoom, its pull-in before
// obstacles and the glide back to the head.

#include "camera/CameraControl.h"
#include "kits/firstperson/Aiming.h"
#include "kits/firstperson/CharacterModel.h"
#include "kits/firstperson/MouseLook.h"
#include "kits/firstperson/PlayerController.h"
#include "kits/firstperson/PlayerControls.h"
#include "kits/firstperson/Walker.h"
#include "kits/firstperson/Weapon.h"
#include "kits/firstperson/WeaponHolder.h"
#include "kits/firstperson/WeaponSway.h"
#include "platform/components/Collider.h"
#include "platform/math/Angles.h"
#include "platform/math/SmoothDamp.h"
#include "platform/object/Runtime.h"

#include <algorithm>
#include <limits>

namespace patrol {

namespace {

constexpr float unlimited = std::numeric_limits<float>::infinity();

// Opening the orbit: the eased distance starts this much short of the switching distance (more
// while sprinting), and the wanted distance is this share of the farthest zoom.
constexpr float openingShortfall = 0.2f;
constexpr float sprintOpeningShortfall = 0.35f;
constexpr float openingZoomShare = 0.65f;
// The obstacle cast starts this many shoulder heights above the pivot.
constexpr float castHeightShare = 1.25f;
// The cast for the room overhead starts this far above the sphere's radius over the follow point.
constexpr float headroomCastStart = 0.05f;
// Per-second rates of the eased distance, of the shoulder offset, and of the rotation (per frame of
// 1/60 s, at this share).
constexpr float zoomEasePerSecond = 9.0f;
constexpr float offsetEasePerSecond = 6.0f;
constexpr float rotationEaseShare = 0.35f;
constexpr float rotationEaseFramesPerSecond = 60.0f;
// Smoothing times of the obstacle correction: gliding back to the head, and in the orbit.
constexpr float switchSmoothSeconds = 0.075f;
constexpr float obstacleSmoothSeconds = 0.15f;
// The camera never lags further than this behind an obstacle coming closer.
constexpr float obstacleLag = 0.5f;
// The glide back to the head ends this far beyond the switching distance.
constexpr float switchEndMargin = 0.2f;
// Metres of zoom per notch of the scroll wheel.
constexpr float zoomPerNotch = 5.0f;
// A shot released this recently still counts as the player acting.
constexpr float releaseSeconds = 0.1f;

// The props the orbit may stand in front of: its obstacle cast passes over them to the nearest
// obstacle behind, so a crate on a table never lets the camera through the wall beyond it.
class StandInFrontOf final : public ColliderFilter {
public:
    bool passesOver(const Collider& collider) const override {
        const SceneObject& prop = collider.object();
        return prop.compareTag("Usable") || prop.compareTag("NoHitMark");
    }
};

} // namespace

void CameraControl::thirdPersonView(const Rig& r, float now, float frame, float smoothFrame) {
    SceneObject& camera = object();
    SceneObject& parent = *r.parent;
    MouseLook& look = *r.mouseLook;
    const SceneObject& player = *r.player;
    if (!tpState) {
        // Opening the orbit: it starts at the head and eases out.
        look.lastMoveTime = now;
        look.yaw = eulerDegrees(parent.rotation()).y;
        camRotation = parent.rotation();
        currentDistance = 0.0f;
        smoothedDistance =
            tpModeSwitchZoomDist - (r.walker->sprinting() ? sprintOpeningShortfall : openingShortfall);
        zoomDistance = openingZoomShare * maxZoom;
        r.sway->setEnabled(false);
        tpState = true;
    }
    r.weapons->setRotation(camera.rotation());

    look.thirdPerson = true;
    horizontal = look.yaw;
    vertical = look.pitch + look.recoilY;
    vertical = ClampAngle(vertical, verticalMin, verticalMax);
    horizontal = ClampAngle(horizontal, -360.0f, 360.0f);

    smoothedDistance +=
        (zoomDistance - smoothedDistance) * std::clamp(zoomEasePerSecond * smoothFrame, 0.0f, 1.0f);
    m_headroom = headroom(player);
    targetPos2 = camPos + player.up() * std::min(castHeightShare * offsetAmt.y, m_headroom);
    camRotation =
        slerpClamped(camRotation, rotationFromEuler({-vertical, horizontal, 0.0f}),
                     smoothFrame * rotationEaseShare * rotationEaseFramesPerSecond / time().timeScale);
    if (smoothedDistance != 0.0f)
        direction = camRotation * glm::vec3(-offsetAmt.x / smoothedDistance, 0.0f, -1.0f);

    const float ease = std::clamp(offsetEasePerSecond * smoothFrame, 0.0f, 1.0f);
    if (tpSwitching) {
        // Back to the head: the view turns first person once the distance is short.
        offsetAmt.x += (0.0f - offsetAmt.x) * ease;
        offsetAmt.y += (fpZoomHeadHeight - offsetAmt.y) * ease;
        zoomDistance = tpModeSwitchZoomDist;
        currentDistance =
            smoothDamp(currentDistance, 0.0f, distanceVelocity, switchSmoothSeconds, frame, unlimited);
        if (smoothedDistance < tpModeSwitchZoomDist + switchEndMargin) {
            currentDistance = smoothedDistance = targetDistance = zoomDistance = 0.0f;
            if (CharacterModel* model = characterModel.get()) model->switchTime = now;
            thirdPersonActive = false;
            targetPos2 = camPos + player.up() * offsetAmt.y * 0.5f * r.walker->capsuleHeight();
            tpSwitching = false;
        }
    } else {
        targetDistance = AdjustLineOfSight(targetPos2, direction);
        // Never more than half a metre behind an obstacle coming closer; eased back out when it is gone.
        currentDistance = std::min(smoothDamp(currentDistance, targetDistance, distanceVelocity,
                                              obstacleSmoothSeconds, frame, unlimited),
                                   targetDistance + obstacleLag);
        offsetAmt += (offset - offsetAmt) * ease;
        if (r.controller->zoomed()) {
            if (!zoomState) {
                zoomState = true;
                previousZoomDist = zoomDistance;
            }
            if (weaponReady(r, now) && r.weapon->meleeSwingDelay == 0.0f) zoomDistance = minZoom;
        } else {
            if (zoomState) {
                zoomState = false;
                zoomDistance = previousZoomDist;
            }
            if (rotating)
                zoomDistance = std::clamp(zoomDistance - zoomPerNotch * r.input->scrollWheel(), minZoom,
                                          std::max(minZoom, maxZoom));
        }
    }
    placeOrbit(r, now);
    if (!r.walker->moving()) r.aiming->sidewaysSway = r.aiming->raiseSway = 0.0f;
}

void CameraControl::placeOrbit(const Rig& r, float now) {
    SceneObject& camera = object();
    SceneObject& parent = *r.parent;
    MouseLook& look = *r.mouseLook;
    const PlayerControls& input = *r.input;
    const bool moving = input.moveX() != 0.0f || input.moveY() != 0.0f;
    const bool idle = !moving && !input.fireHeld() && !input.grenadeHeld() && !input.meleePressed() &&
                      (!r.weapon || r.weapon->releaseTimeStamp + releaseSeconds <= now) &&
                      !r.holder->offHandThrowing() && !constantLooking && !r.controller->zoomed();
    SceneObject* placed = nullptr;
    if (rotating || idle) {
        // Free orbit: the camera moves round the player, who keeps his facing.
        if (angleState) {
            parent.setRotation(camera.rotation());
            angleState = false;
        }
        idleRotating = !(rotating && moving);
        if (rotating && moving) rotated = true;
        look.idleOrbit = true;
        camera.setRotation(camRotation);
        placed = &camera;
    } else {
        // Aim-aligned: the camera rides on its parent, which turns with the aim.
        if (!angleState) {
            if (rotated) {
                look.yaw = eulerDegrees(parent.rotation()).y;
                rotated = false;
            }
            camera.setPosition(parent.position());
            camera.setRotation(parent.rotation());
            angleState = true;
        }
        idleRotating = false;
        look.idleOrbit = false;
        parent.setRotation(camRotation);
        placed = &parent;
    }
    placed->setPosition(orbitPoint(*r.player));
}

glm::vec3 CameraControl::orbitPoint(const SceneObject& player) const {
    const glm::vec3 up = player.up();
    const float distance = smoothedDistance + currentDistance;
    // An obstacle close behind (a wall the officer backs against, a door frame) leaves less room than
    // `nearestDistance`: the camera never comes in front of the shoulder, and what room it lacks it
    // takes above the officer's head, as far as the space overhead allows.
    const float floor = std::min(nearestDistance, smoothedDistance);
    const glm::vec3 behind = camPos + up * std::min(offsetAmt.y, m_headroom) + direction * std::max(distance, 0.0f);
    if (tpSwitching || !(distance < floor)) return behind;
    float lift = floor - std::max(distance, 0.0f);
    const StandInFrontOf props;
    if (const std::optional<RaycastHit> ceiling =
            runtime().physics().sphereCast(behind, sphereSizeTpCol, up, lift, clipMask, nullptr, &props))
        lift = ceiling->distance;
    return behind + up * lift;
}

float CameraControl::headroom(const SceneObject& player) const {
    // Cast from just above the feet, so that the sphere starts clear of the ground and below any roof.
    const float start = sphereSizeTpCol + headroomCastStart;
    const glm::vec3 up = player.up();
    const StandInFrontOf props;
    const std::optional<RaycastHit> ceiling = runtime().physics().sphereCast(
        camPos + up * start, sphereSizeTpCol, up, castHeightShare * offsetAmt.y, clipMask, nullptr, &props);
    return ceiling ? start + ceiling->distance : unlimited;
}

float CameraControl::AdjustLineOfSight(glm::vec3 origin, glm::vec3 along) const {
    const StandInFrontOf props;
    const std::optional<RaycastHit> hit = runtime().physics().sphereCast(
        origin, sphereSizeTpCol, along, zoomDistance, clipMask, nullptr, &props);
    if (!hit) return 0.0f;
    return hit->distance - zoomDistance + rayTestPadding;
}

} // namespace patrol
