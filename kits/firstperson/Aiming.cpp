/*
 * Works in two passes per frame. The frame update eases the look input into the sway values and
 * moves the zoom between hip and sights; the late update turns the zoom, the landing dip and the
 * weapon's own sway into a pose for the weapon object. The late pass relies on the controller
 * handle that the first pass looks up, so nothing is placed until that has succeeded.
 */
#include "kits/firstperson/Aiming.h"

#include "kits/firstperson/MouseLook.h"
#include "kits/firstperson/PlayerController.h"
#include "kits/firstperson/PlayerControls.h"
#include "kits/firstperson/WeaponSway.h"
#include "platform/math/SmoothDamp.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>
#include <glm/common.hpp>

namespace patrol {

const ComponentType& Aiming::componentType() {
    static const ComponentType type = TypeBuilder<Aiming>("Aiming")
                                          .summary("Holds the weapons up to the view, and the camera's bob, "
                                                   "roll and sway tuning for the player.")
                                          .field("cameraPositionBob", &Aiming::cameraPositionBob)
                                          .field("cameraAngleBob", &Aiming::cameraAngleBob)
                                          .field("sprintStrafeRoll", &Aiming::sprintStrafeRoll)
                                          .field("walkStrafeRoll", &Aiming::walkStrafeRoll)
                                          .field("lookRoll", &Aiming::lookRoll)
                                          .field("slowMotionLookRoll", &Aiming::slowMotionLookRoll)
                                          .field("swimLookRoll", &Aiming::swimLookRoll)
                                          .field("rollReturnSpeed", &Aiming::rollReturnSpeed)
                                          .field("swimRollReturnSpeed", &Aiming::swimRollReturnSpeed)
                                          .field("swaySpeed", &Aiming::swaySpeed)
                                          .field("hipOffset", &Aiming::hipOffset)
                                          .field("aimOffset", &Aiming::aimOffset)
                                          .field("zoomSpeed", &Aiming::zoomSpeed)
                                          .field("thirdPersonHand", &Aiming::thirdPersonHand)
                                          .build();
    return type;
}

void Aiming::onFrameUpdate() {
    // Both lookups are repeated in later frames for as long as a handle is empty, and without
    // either component the sway and zoom stay as they are.
    if (!m_input) m_input = requireComponent<PlayerControls>();
    if (!m_controller) m_controller = requireComponent<PlayerController>();
    const PlayerControls* input = m_input.get();
    const PlayerController* controller = m_controller.get();
    if (!input || !controller) return;
    const float seconds = time().deltaTime;
    // The clamp keeps a slow frame from overshooting the input: with a speed of 10, a 0.02 s frame
    // closes 0.2 of the gap, and one of 0.1 s or longer closes all of it.
    const float follow = std::clamp(swaySpeed * seconds, 0.0f, 1.0f);
    sidewaysSway += (input->lookX() - sidewaysSway) * follow;
    raiseSway += (input->lookY() - raiseSway) * follow;
    // The zoom runs at a constant rate, so at 8 per second a full raise takes 0.125 s, and letting
    // go halfway returns from there without a jump.
    m_zoom = moveTowards(m_zoom, controller->zoomed() ? 1.0f : 0.0f, zoomSpeed * seconds);
}

void Aiming::onLateFrameUpdate() {
    const PlayerController* controller = m_controller.get();
    if (!controller) return;
    SceneObject* weapons = controller->weapons();
    const SceneObject* camera = controller->camera();
    // A hidden camera means the on-foot view is off, and the weapon then keeps its last pose.
    if (!weapons || !camera || !camera->activeInHierarchy()) return;
    const MouseLook* look = controller->mouseLook();
    if (look && look->thirdPerson) {
        weapons->setPosition(object().transformPoint(thirdPersonHand));
        return;
    }
    // With the default offsets and a zoom of 0.5, the weapon is held at (0.125, -0.185, 0.4)
    // before the dip is added.
    glm::vec3 held = glm::mix(hipOffset, aimOffset, m_zoom) + glm::vec3(0.0f, jumpAmount, 0.0f);
    // The sway component is looked up only when the weapon object changes, and the id is
    // remembered even if none was found, so an object without sway is not searched every frame.
    if (weapons->id() != m_swayOf) {
        m_swayOf = weapons->id();
        m_sway = weapons->getComponent<WeaponSway>();
    }
    if (const WeaponSway* sway = m_sway.get(); sway && sway->isActiveAndEnabled())
        held += glm::vec3(sway->sideways, sway->raise, 0.0f);
    // The offset is in camera axes, so it must be turned by the camera's rotation before it is
    // added to a world position.
    weapons->setPosition(camera->position() + camera->rotation() * held);
    weapons->setRotation(camera->rotation());
}

} // namespace patrol
