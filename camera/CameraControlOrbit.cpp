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
}

// Each frame this settles the angles and distances first and leaves the placing to placeOrbit,
// which reads direction, smoothedDistance, currentDistance and offsetAmt as left here.
// smoothedDistance follows the wanted zoom, while currentDistance is a correction added to it,
// negative when something stands in the way.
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
        // Starting just short of the switch distance, at 0.45 m with the default 0.65, or 0.3 m
        // when sprinting, makes the view ease out from the head instead of jumping.
        smoothedDistance = tpModeSwitchZoomDist - (r.walker->sprinting() ? 0.35f : 0.2f);
        zoomDistance = 0.65f * maxZoom;
        r.sway->setEnabled(false);
        tpState = true;
    }
    r.weapons->setRotation(camera.rotation());

    look.thirdPerson = true;
    horizontal = look.yaw;
    vertical = look.pitch + look.recoilY;
    // Recoil is added before the clamp, so a kick cannot push the orbit past its pitch limits. The
    // yaw limits of a full turn only wrap: 725 becomes 5.
    vertical = ClampAngle(vertical, verticalMin, verticalMax);
    horizontal = ClampAngle(horizontal, -360.0f, 360.0f);

    // At a smoothFrame of 1/60 s this closes 0.15 of the remaining gap per frame; the clamp keeps
    // a long frame from overshooting.
    smoothedDistance += (zoomDistance - smoothedDistance) * std::clamp(9.0f * smoothFrame, 0.0f, 1.0f);
    targetPos2 = camPos + player.up() * 1.25f * offsetAmt.y;
    camRotation = slerpClamped(camRotation, rotationFromEuler({-vertical, horizontal, 0.0f}),
                               smoothFrame * 0.35f * 60.0f / time().timeScale);
    // The sideways part is divided by the distance because placeOrbit multiplies it back, so the
    // shoulder offset stays the same in metres at any zoom. At zero distance the last direction is
    // kept.
    if (smoothedDistance != 0.0f)
        direction = camRotation * glm::vec3(-offsetAmt.x / smoothedDistance, 0.0f, -1.0f);

    const float ease = std::clamp(6.0f * smoothFrame, 0.0f, 1.0f);
    if (tpSwitching) {
        // Back to the head: the view turns first person once the distance is short.
        offsetAmt.x += (0.0f - offsetAmt.x) * ease;
        offsetAmt.y += (fpZoomHeadHeight - offsetAmt.y) * ease;
        zoomDistance = tpModeSwitchZoomDist;
        currentDistance = smoothDamp(currentDistance, 0.0f, distanceVelocity, 0.075f, frame, unlimited);
        // Gliding in from 6.5 m towards 0.65 m takes about 21 frames at 60 per second to get below
        // 0.85 m. Zeroing all the distances then puts the camera on the player's axis in this same
        // frame.
        if (smoothedDistance < tpModeSwitchZoomDist + 0.2f) {
            currentDistance = smoothedDistance = targetDistance = zoomDistance = 0.0f;
            if (CharacterModel* model = characterModel.get()) model->switchTime = now;
            thirdPersonActive = false;
            targetPos2 = camPos + player.up() * offsetAmt.y * 0.5f * r.walker->capsuleHeight();
            tpSwitching = false;
        }
    } else {
        // If a wall moves the target from 0 to -3, the correction drops at once to -2.5 or lower
        // and eases the rest.
        targetDistance = AdjustLineOfSight(targetPos2, direction);
        // Never more than half a metre behind an obstacle coming closer; eased back out when it is gone.
        currentDistance =
            std::min(smoothDamp(currentDistance, targetDistance, distanceVelocity, 0.15f, frame, unlimited),
                     targetDistance + 0.5f);
        offsetAmt += (offset - offsetAmt) * ease;
        if (r.controller->zoomed()) {
            // The distance is saved on the first aiming frame only; saving it later would store
            // minZoom and lose the player's own zoom.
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
            // A scroll of 0.1 brings the camera half a metre closer. The inner max keeps the
            // clamp's bounds in order if maxZoom is set below minZoom.
            if (rotating)
                zoomDistance = std::clamp(zoomDistance - 5.0f * r.input->scrollWheel(), minZoom,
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
                      (!r.weapon || r.weapon->releaseTimeStamp + 0.1f <= now) &&
                      !r.holder->offHandThrowing() && !constantLooking && !r.controller->zoomed();
    SceneObject* placed = nullptr;
    if (rotating || idle) {
        // Free orbit: the camera moves round the player, who keeps his facing.
        if (angleState) {
            // This also turns the camera as the parent's child, so it must come before the camera
            // gets its own rotation below.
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
                // After a free look on the move, the yaw returns to the parent's heading.
                // thirdPersonView has already read the yaw, so this shows from the next frame.
                look.yaw = eulerDegrees(parent.rotation()).y;
                rotated = false;
            }
            // The camera is laid exactly on its parent before the parent moves; any offset left
            // from the free orbit would otherwise be carried along.
            camera.setPosition(parent.position());
            camera.setRotation(parent.rotation());
            angleState = true;
        }
        idleRotating = false;
        look.idleOrbit = false;
        parent.setRotation(camRotation);
        placed = &parent;
    }
    placed->setPosition(camPos + direction * (smoothedDistance + currentDistance) +
                        r.player->up() * offsetAmt.y);
}

// Returns the correction to the zoom distance, 0 when the way is free. With a zoom of 6.5 m and a
// hit at 4 m it gives 4 - 6.5 - 0.5 = -3, which leaves the camera 3.5 m out, half a metre before
// the contact.
float CameraControl::AdjustLineOfSight(glm::vec3 origin, glm::vec3 along) const {
    const std::optional<RaycastHit> hit =
        runtime().physics().sphereCast(origin, sphereSizeTpCol, along, zoomDistance, clipMask);
    if (!hit) return 0.0f;
    const SceneObject& struck = hit->collider->object();
    if (struck.compareTag("Usable") || struck.compareTag("NoHitMark")) return 0.0f;
    return hit->distance - zoomDistance + rayTestPadding;
}

} // namespace patrol
