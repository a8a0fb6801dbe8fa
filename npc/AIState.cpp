#include "npc/AIState.h"

#include "camera/CameraControl.h"
#include "kits/firstperson/Walker.h"
#include "kits/firstperson/Weapon.h"
#include "kits/firstperson/WeaponHolder.h"
#include "platform/components/Animator.h"
#include "platform/components/CapsuleCollider.h"
#include "platform/object/Runtime.h"
#include "platform/object/SceneObject.h"

namespace patrol {

namespace {

// The camera of the on-foot segments: the one shown, else the first, hidden while the officer drives.
CameraControl* onFootCamera(Runtime& runtime) {
    if (CameraControl* shown = findFirst<CameraControl>(runtime)) return shown;
    CameraControl* first = nullptr;
    runtime.forEachObject([&first](SceneObject& object) {
        if (!first) first = object.getComponent<CameraControl>();
    });
    return first;
}

WeaponHolder* holderUnder(SceneObject& object) {
    if (WeaponHolder* holder = object.getComponent<WeaponHolder>()) return holder;
    for (SceneObject* child : object.children())
        if (WeaponHolder* holder = holderUnder(*child)) return holder;
    return nullptr;
}

} // namespace

float AIState::now() const {
    return static_cast<float>(time().now);
}

void AIState::setAnimState(int state) {
    if (Animator* animator = AnimatorComponent.get())
        animator->setInteger("AnimState", state);
    else
        reportSceneFault("AnimatorComponent (the Animator on objectWithAnims)");
}

// The officer is the on-foot camera's player; his weapon holder sits among the children of the
// camera's weapon object, which the camera takes from the player controller only when it starts, so
// it is looked for again while it is missing.
void AIState::findOfficer() {
    m_camera = onFootCamera(runtime());
    const CameraControl* camera = m_camera.get();
    if (!camera) {
        reportSceneFault("playerObj (the CameraControl of the main camera)");
        return;
    }
    playerObj = camera->playerObj;
    playerTransform = camera->playerObj;
    playerWeaponHolder = {};
    weaponHolder();
    playerWalker = requireComponent<Walker>(playerObj.get(), "playerObj");
}

WeaponHolder* AIState::weaponHolder() {
    if (WeaponHolder* holder = playerWeaponHolder.get()) return holder;
    if (const CameraControl* camera = m_camera.get())
        if (SceneObject* weapons = camera->weaponObj.get()) playerWeaponHolder = holderUnder(*weapons);
    return playerWeaponHolder.get();
}

AIState::Officer AIState::officer() {
    Officer body;
    body.body = playerTransform.get();
    body.walker = playerWalker.get();
    if (body.walker) {
        if (const auto* capsule = body.walker->getComponent<CapsuleCollider>()) {
            body.capsule = capsule;
            body.capsuleHeight = capsule->height;
        }
        body.leanPoint = body.walker->leanObject.get();
        body.leanCollider = body.walker->leanCollider.get();
        body.lean = body.walker->leanAmount();
        body.dropTime = body.walker->dropTime;
        body.sprinting = body.walker->sprinting();
    }
    if (WeaponHolder* holder = weaponHolder()) body.weapon = holder->currentWeapon();
    return body;
}

} // namespace patrol
