/*
 * Turns the player's buttons into actions on weapons, usable things and carried props. Each frame
 * update handles the use button first, then the weapon switch and the off hand, and only then the
 * weapon in hand, because the earlier steps decide whether the hands are free. A use casts a ray
 * from the camera and either calls a receiver or picks up a prop, which the late frame update then
 * keeps in front of the camera. m_carried and m_carriedLayers belong together: drop() needs both
 * to undo what pickUp() changed.
 */
#include "kits/firstperson/PlayerController.h"

#include "kits/firstperson/MouseLook.h"
#include "kits/firstperson/PlayerControls.h"
#include "kits/firstperson/PlayerView.h"
#include "kits/firstperson/UseReceiver.h"
#include "kits/firstperson/Walker.h"
#include "kits/firstperson/Weapon.h"
#include "kits/firstperson/WeaponHolder.h"
#include "platform/components/Collider.h"
#include "platform/components/Rigidbody.h"
#include "platform/math/Angles.h"
#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"

#include <glm/geometric.hpp>

namespace patrol {

namespace {

// Records the whole tree, parent first, with a layer per object, since children may be on other
// layers than their parent.
void collectLayers(SceneObject& object, std::vector<std::pair<Handle<SceneObject>, int>>& layers) {
    layers.emplace_back(&object, object.layer());
    for (SceneObject* child : object.children())
        collectLayers(*child, layers);
}

} // namespace

const ComponentType& PlayerController::componentType() {
    static const ComponentType type =
        TypeBuilder<PlayerController>("PlayerController")
            .summary("The on-foot player's hands: aiming down the sights, firing, the use button (using, "
                     "carrying props) and placing the player.")
            .field("weaponObj", &PlayerController::weaponObj)
            .required()
            .field("cameraObj", &PlayerController::cameraObj)
            .required()
            .field("removePrefabRoot", &PlayerController::removePrefabRoot)
            .field("useRange", &PlayerController::useRange)
            .field("useLayers", &PlayerController::useLayers)
            .field("carryDistance", &PlayerController::carryDistance)
            .field("carryMass", &PlayerController::carryMass)
            .listensFor(ComponentType::Contact::Cast, {"Usable"})
            .build();
    return type;
}

const PlayerController::Parts& PlayerController::parts() const {
    Parts& parts = m_parts;
    const SceneObject* eyes = cameraObj.get();
    const SceneObject* weapons = weaponObj.get();
    // A part that was not found keeps this condition true, so it is looked up at every call and
    // one added later is still picked up.
    if (!eyes || eyes->id() != parts.camera || !parts.look || !parts.viewComponent) {
        parts.camera = eyes ? eyes->id() : Id{};
        SceneObject* parent = eyes ? eyes->parent() : nullptr;
        parts.look = parent ? parent->getComponent<MouseLook>() : nullptr;
        parts.view = eyes ? eyes->getComponent<PlayerView>() : nullptr;
        // PlayerView is no Component, so its bare pointer cannot tell when the object behind it is
        // gone. The handle to the same object as a Component can, and view() checks it before
        // giving out the pointer.
        parts.viewComponent = dynamic_cast<Component*>(parts.view);
    }
    if (!weapons || weapons->id() != parts.weapons || !parts.holder) {
        parts.weapons = weapons ? weapons->id() : Id{};
        parts.holder = weapons ? weapons->getComponent<WeaponHolder>() : nullptr;
    }
    return parts;
}

MouseLook* PlayerController::mouseLook() const {
    return parts().look.get();
}

WeaponHolder* PlayerController::holder() const {
    return parts().holder.get();
}

PlayerView* PlayerController::view() const {
    const Parts& found = parts();
    return found.viewComponent ? found.view : nullptr;
}

void PlayerController::onStarted() {
    SceneObject& self = object();
    if (!removePrefabRoot || !self.parent()) return;
    // Read before the parent is cleared and written back after it, so that leaving the parent does
    // not move or turn the player.
    const glm::vec3 position = self.position();
    const glm::quat rotation = self.rotation();
    self.setParent(nullptr);
    self.setPosition(position);
    self.setRotation(rotation);
}

std::optional<RaycastHit> PlayerController::crosshairHit(float reach, std::int32_t layers,
                                                         glm::vec3& direction) const {
    const SceneObject* eyes = ref(cameraObj);
    if (!eyes) return std::nullopt;
    const Walker* walker = m_walker.get();
    const glm::vec3 head = object().position() + glm::vec3(0.0f, walker ? walker->eyeHeight() : 0.0f, 0.0f);
    direction = eyes->forward();
    // The reach counts from the head, but the ray starts at the camera, so the gap is added: with
    // a reach of 2 m and a camera 3 m behind the head, the ray is 5 m long.
    const float behind = glm::length(head - eyes->position());
    return runtime().physics().raycast(eyes->position(), direction, reach + behind, layers,
                                       getComponent<Rigidbody>());
}

void PlayerController::placeAt(glm::vec3 position) {
    // A placement may come before the first frame update has filled m_walker, hence the second
    // lookup. The walker is preferred because its own placement also resets the fall, the jump and
    // the lean.
    if (Walker* walker = m_walker.get() ? m_walker.get() : getComponent<Walker>())
        walker->placeAt(position);
    else
        object().setPosition(position);
    if (PlayerView* eyes = view()) eyes->setMovingTime(static_cast<float>(time().now));
}

void PlayerController::placeAt(glm::vec3 position, const glm::quat& facing) {
    // Only the heading is kept, so the body stays upright: angles of (20, 90, 0) turn it to (0,
    // 90, 0). The mouse-look must get the same yaw, as the walker turns the body to the look
    // object's heading every frame.
    const float yaw = eulerDegrees(facing).y;
    object().setRotation(rotationFromEuler({0.0f, yaw, 0.0f}));
    if (MouseLook* look = mouseLook()) look->faceYaw(yaw);
    placeAt(position);
}

void PlayerController::onFrameUpdate() {
    if (!m_input) m_input = requireComponent<PlayerControls>();
    if (!m_walker) m_walker = requireComponent<Walker>();
    const PlayerControls* input = m_input.get();
    Walker* walker = m_walker.get();
    WeaponHolder* weapons = holder();
    if (!weapons) requireComponent<WeaponHolder>(ref(weaponObj), "PlayerController.weaponObj");
    if (!input || !weapons) return;

    // Ahead of the weapon, so a prop picked up in this frame already blocks firing and aiming, and
    // one let go already frees the hands.
    if (input->usePressed()) use(walker);
    if (input->switchWeaponPressed()) weapons->switchWeapon();
    // Called every frame, with the button up as well, so the holder also learns of the release.
    // The throw starts half a metre ahead of the camera.
    if (const SceneObject* eyes = ref(cameraObj))
        weapons->offHand(input->grenadeHeld(), eyes->position() + eyes->forward() * 0.5f, eyes->forward(),
                         *this);
    // Asked for after the switch and the off hand, so that the rest of the frame sees the weapon
    // and the throw as those calls left them.
    Weapon* weapon = weapons->currentWeapon();
    const bool handsFree = !weapons->offHandThrowing() && !m_carried.get();
    m_zoomed = input->aimHeld() && weapon && handsFree;
    if (weapon && handsFree)
        weapon->handle(input->fireHeld(), input->meleePressed(), weapons->lastSwitchTime(), *this);
    if (PlayerView* eyes = view(); eyes && walker) eyes->setViewUnderwater(walker->eyesUnderwater());
}

void PlayerController::use(Walker* walker) {
    if (m_carried.get()) {
        drop(walker);
        return;
    }
    glm::vec3 direction(0.0f);
    const std::optional<RaycastHit> hit = crosshairHit(useRange, useLayers, direction);
    if (!hit) return;
    // What was looked at, or the nearest whole it is a part of, that a use acts on: a receiver of
    // uses, or a prop light enough to carry.
    const auto carriable = [this](const SceneObject& at) {
        const Rigidbody* body = at.getComponent<Rigidbody>();
        // The limit is inclusive: with carryMass 40, a prop of 40 kg can be carried and one of
        // 40.5 kg cannot.
        return at.compareTag("Usable") && body && body->isActiveAndEnabled() && body->mass <= carryMass;
    };
    // One walk upwards tests for both kinds, so the nearest match decides. If a single object is
    // both, the receiver is used and the prop is not picked up.
    SceneObject* used = hit->collider->object().enclosingWhere(
        [&carriable](const SceneObject& at) { return at.getComponent<UseReceiver>() || carriable(at); });
    if (!used) return;
    if (UseReceiver* receiver = used->getComponent<UseReceiver>()) {
        m_lastUsed = used;
        ++m_uses;
        receiver->use(*this);
    } else {
        pickUp(*used);
    }
}

// A carried prop is held by code (kinematic) and joins the player's layer, so that the walker's and
// the camera's casts, which leave the player out, pass over it as well.
void PlayerController::pickUp(SceneObject& prop) {
    m_carried = &prop;
    m_lastUsed = &prop;
    ++m_uses;
    if (Rigidbody* body = prop.getComponent<Rigidbody>()) body->isKinematic = true;
    m_carriedLayers.clear();
    // The layers must be recorded before the loop below overwrites them, or drop() would have
    // nothing to give back.
    collectLayers(prop, m_carriedLayers);
    for (const auto& [part, layer] : m_carriedLayers)
        if (SceneObject* each = part.get()) each->setLayer(object().layer());
}

void PlayerController::drop(Walker* walker) {
    SceneObject* prop = m_carried.get();
    // Emptied before anything else, so the hands count as free however the rest goes.
    m_carried = {};
    if (!prop) return;
    for (const auto& [part, layer] : m_carriedLayers)
        if (SceneObject* each = part.get()) each->setLayer(layer);
    m_carriedLayers.clear();
    // Let go, it falls: a prop held still on its shelf until picked up is loose from now on.
    if (Rigidbody* body = prop->getComponent<Rigidbody>()) {
        body->isKinematic = false;
        // Starts the fall from rest, without any speed the body may have had.
        body->setVelocity(glm::vec3(0.0f));
    }
    if (walker) walker->dropTime = static_cast<float>(time().now);
}

void PlayerController::onLateFrameUpdate() {
    SceneObject* prop = m_carried.get();
    const SceneObject* eyes = cameraObj.get();
    if (!prop) return;
    // A prop that is hidden, or has no camera to follow, goes through the full drop() so that its
    // layers and its physics are restored too.
    if (!prop->activeInHierarchy() || !eyes) {
        drop(m_walker.get());
        return;
    }
    // Only the position follows the camera; the prop's rotation is left alone. At 1.3 m, a camera
    // at (0, 1.65, 0) looking along +z holds it at (0, 1.65, 1.3).
    prop->setPosition(eyes->position() + eyes->forward() * carryDistance);
}

} // namespace patrol
