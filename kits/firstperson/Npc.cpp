/*
 * Works out where the character looks from and changes its target, setting target, target NPC and
 * aim height together so that they agree.
 */
#include "kits/firstperson/Npc.h"

#include "kits/firstperson/Walker.h"
#include "platform/components/CapsuleCollider.h"
#include "platform/object/SceneObject.h"

namespace patrol {

glm::vec3 Npc::eyePoint() const {
    return object().position() + upVec * eyeHeight;
}

void Npc::targetPlayer() {
    target = playerTransform;
    TargetAIComponent = {};
    const Walker* walker = playerWalker.get();
    const CapsuleCollider* capsule = walker ? walker->getComponent<CapsuleCollider>() : nullptr;
    // A capsule 2 m high gives 0.5 m; without one the aim is the player's position.
    targetEyeHeight = capsule ? 0.25f * capsule->height : 0.0f;
}

void Npc::targetNpc(Npc& other) {
    TargetAIComponent = &other;
    target = &other.object();
    targetEyeHeight = other.eyeHeight;
}

} // namespace patrol
