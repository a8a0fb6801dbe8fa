/*
 * Keeps the look as separate yaw, pitch and recoil angles and rebuilds the object's rotation from
 * them every frame, so no error builds up in the rotation itself. Input changes yaw and pitch,
 * kick adds recoil that decays by itself, and faceYaw restarts the look at a given heading. The
 * camera's flags and times decide whether input counts and whether the rotation is written.
 */
#include "kits/firstperson/MouseLook.h"

#include "kits/firstperson/PlayerControls.h"
#include "platform/math/Angles.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>

namespace patrol {

const ComponentType& MouseLook::componentType() {
    static const ComponentType type =
        TypeBuilder<MouseLook>("MouseLook")
            .summary("Turns the camera's parent by the player's look input, with the weapons' recoil.")
            .field("input", &MouseLook::input)
            .required()
            .field("sensitivity", &MouseLook::sensitivity)
            .field("minimumPitch", &MouseLook::minimumPitch)
            .field("maximumPitch", &MouseLook::maximumPitch)
            .field("recoilRecovery", &MouseLook::recoilRecovery)
            .field("settleTime", &MouseLook::settleTime)
            .build();
    return type;
}

void MouseLook::onStarted() {
    // The look starts where its object faces.
    const glm::vec3 facing = eulerDegrees(object().rotation());
    originalRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    yaw = facing.y;
    // Euler x grows downwards while pitch grows upwards, hence the minus: an x of 350 degrees is
    // -10 signed and gives a pitch of 10.
    pitch = std::min(std::max(-signedAngle(facing.x), minimumPitch), maximumPitch);
}

void MouseLook::kick(float upwards, float sideways) {
    recoilY += upwards;
    recoilX += sideways;
}

// Only the angles are reset here; the object itself turns at the next frame update.
void MouseLook::faceYaw(float yawDegrees) {
    originalRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    yaw = yawDegrees;
    pitch = 0.0f;
    recoilX = recoilY = 0.0f;
    yawDelta = 0.0f;
}

void MouseLook::onFrameUpdate() {
    const float seconds = time().deltaTime;
    const PlayerControls* controls = ref(input);
    if (!controls || !(seconds > 0.0f)) return;
    const float now = static_cast<float>(time().now);
    // Cleared first, so that during the settle time the reported change is 0 and not the last
    // turn.
    yawDelta = 0.0f;
    if (now >= lastMoveTime + settleTime) {
        yawDelta = controls->lookX() * sensitivity;
        yaw += yawDelta;
        pitch = std::min(std::max(pitch + controls->lookY() * sensitivity, minimumPitch), maximumPitch);
    }
    // At 8 per second a 0.02 s frame keeps 0.84 of the kick. The lower clamp makes frames of 0.125
    // s or longer remove it entirely instead of reversing it.
    const float recovered = std::clamp(1.0f - recoilRecovery * seconds, 0.0f, 1.0f);
    recoilX *= recovered;
    recoilY *= recovered;
    // Recoil is added only to the rotation, never to yaw or pitch, so the view comes back to where
    // the player was aiming. It can also carry the view past the pitch limits.
    xQuat = rotationFromEuler({0.0f, yaw + recoilX, 0.0f});
    yQuat = rotationFromEuler({-(pitch + recoilY), 0.0f, 0.0f});
    // Yaw is applied outside pitch, so looking up or down tilts about the already turned sideways
    // axis and brings in no roll.
    if (!thirdPerson) object().setRotation(originalRotation * xQuat * yQuat);
}

} // namespace patrol
