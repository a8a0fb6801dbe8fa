/*
 * Decides whether an NPC notices its target, by hearing first and then by a ray from its eye. Each
 * check drops a target that is out of action, lets the officer's gunfire or leaning change what is
 * aimed at, and then tests the sight line to the result. The outcome is left in shared state, such
 * as visibility, the alert timeout and the last hit, for other code to act on. Searching is a
 * separate step that sends the NPC to where its target stands now.
 */
#include "npc/AIPerception.h"

#include "kits/firstperson/Walker.h"
#include "kits/firstperson/Weapon.h"
#include "kits/firstperson/WeaponHolder.h"
#include "platform/components/CapsuleCollider.h"
#include "platform/components/Collider.h"
#include "platform/object/Runtime.h"
#include "platform/object/SceneObject.h"
#include "platform/services/Physics.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <glm/geometric.hpp>

namespace patrol {

// The officer can be targeted through his body or his lean point. The null check comes first, so
// that a missing target does not match a missing lean point.
bool AIPerception::targetIsOfficer(const Officer& body) const {
    const SceneObject* aimed = target.get();
    return aimed && (aimed == body.body || aimed == body.leanPoint);
}

void AIPerception::CanSeeTarget() {
    const float at = now();
    if (at < spawnTime + 1.0f) return;

    const Npc* targetAi = TargetAIComponent.get();
    const SceneObject* aimed = target.get();
    // A disabled NPC or an inactive object is no longer a target. Returning here leaves the choice
    // of a new one to a later call.
    if ((targetAi && !targetAi->enabled()) || (aimed && !aimed->activeInHierarchy())) {
        target = {};
        TargetAIComponent = {};
        targetVisible = false;
        heardTarget = false;
        return;
    }

    const Officer body = officer();
    // A friendly NPC skips the officer entirely until `playerAttacked` is set.
    if ((factionNum != 1 || playerAttacked) && body.capsule && body.body) {
        const glm::vec3 chest = body.body->position() + upVec * (0.25f * body.capsuleHeight);
        const float distance = glm::distance(eyePoint(), chest);
        const bool officerOrNone = !target || targetIsOfficer(body);
        // Hearing applies to an NPC that has no target or already aims at the officer, so gunfire
        // does not pull it out of a fight with another NPC.
        if (!heardPlayer && !huntPlayer && at > body.dropTime + 2.5f && distance < listenRange &&
            officerOrNone && body.weapon) {
            heardWeapon = body.weapon;
            // An unsilenced shot fired at 20.0 can be heard until just before 22.0.
            if (at < body.weapon->shootStartTime + 2.0f && !body.weapon->silenced) {
                // The lean point is itself the spot to aim at, so it is kept with no eye height
                // added.
                if (body.leanPoint && target.get() == body.leanPoint) {
                    targetEyeHeight = 0.0f;
                    pursueTarget = true;
                } else {
                    targetPlayer();
                }
                timeout = at + 6.0f;
                heardPlayer = true;
                // Leaves before the sight test, so `targetVisible` keeps its earlier value for
                // this call.
                return;
            }
        }
        if (huntPlayer) targetPlayer();
        // Swaps the aim between body and lean point. At 5 m with a lean of 0.3, an NPC attacked 4
        // s ago aims at the lean point; when the lean falls to 0.05 or the officer comes within 2
        // m, it goes back to the body.
        if (distance < attackRangeAmt && body.leanPoint) {
            if (distance > 2.0f && std::abs(body.lean) > 0.1f && target.get() == body.body &&
                (at < attackedTime + 6.0f || heardPlayer)) {
                targetEyeHeight = 0.0f;
                target = body.leanPoint;
            }
            if ((distance < 2.0f || std::abs(body.lean) < 0.1f) && target.get() == body.leanPoint)
                targetPlayer();
        }
    }

    targetVisible = sightTest(body);
}

// Called while the NPC is being enabled, so that usual sight casts find their room ready. The
// number is no limit on hits.
void AIPerception::makeRoomForSight() {
    // The NPC's own colliders, its target's, and a few bodies between them.
    constexpr std::size_t usualSightHits = 32;
    m_sightCast.reserve(usualSightHits);
    hits.reserve(usualSightHits);
}

// Whether the target is in sight from the eye point: within range, not behind an unwary NPC, and
// nothing but the target and the NPC's own colliders on the ray, nearest first.
bool AIPerception::sightTest(const Officer& body) {
    const SceneObject* aimed = target.get();
    const Npc* targetAi = TargetAIComponent.get();
    if (!aimed || !(targetIsOfficer(body) || (targetAi && targetAi->enabled()))) return false;

    const float at = now();
    const glm::vec3 eye = eyePoint();
    targetPos = aimed->position() + aimed->up() * targetEyeHeight;
    targetDistance = glm::distance(eye, targetPos);
    // Avoids dividing by almost zero when the target is at the eye itself.
    targetDirection = targetDistance > 1e-5f ? (targetPos - eye) / targetDistance : glm::vec3(0.0f);
    if (targetDistance > attackRangeAmt) {
        sightBlocked = true;
        return false;
    }

    std::vector<RaycastHit>& cast = m_sightCast;
    runtime().physics().raycastAll(eye, targetDirection, targetDistance, searchMask, cast);
    // The loop below settles on the first hit that matters, so nearer hits must come first.
    std::sort(cast.begin(), cast.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    hits.clear();
    for (const RaycastHit& hit : cast)
        hits.push_back({hit.collider, hit.point, hit.distance});
    sightBlocked = false;

    // An officer at the NPC's back goes unnoticed while it is calm and he is not sprinting. The
    // limit of -0.45 is about 117 degrees off the forward direction: directly behind gives -1 and
    // is missed, directly beside gives 0 and is not.
    if (!huntPlayer && timeout < at && at > attackedTime + 6.0f && aimed == body.body && !heardPlayer &&
        !body.sprinting && glm::dot(targetDirection, object().forward()) < -0.45f) {
        sightBlocked = true;
        playerIsBehind = true;
        return false;
    }
    playerIsBehind = false;

    bool blocked = false;
    for (const RaycastHit& hit : cast) {
        const SceneObject& struck = hit.collider->object();
        const bool onTarget = struck.isWithin(*aimed);
        // The NPC's own colliders are passed over, since the ray starts within its figure;
        // anything else that is not part of the target ends the sight line.
        if (!onTarget && !struck.isWithin(object())) {
            blocked = true;
            break;
        }
        // For a friendly NPC that has not been provoked, the officer's own colliders block the
        // view, even when he is the target.
        if (!playerAttacked && factionNum == 1 &&
            (hit.collider == body.capsule || hit.collider == body.leanCollider)) {
            blocked = true;
            break;
        }
        if (onTarget) {
            attackHit = {hit.collider, hit.point, hit.distance};
            break;
        }
    }
    // A ray that meets nothing counts as clear too, but `attackHit` then keeps its earlier value.
    if (!blocked) {
        pursueTarget = aimed == body.leanPoint;
        return true;
    }

    sightBlocked = true;
    // A hidden NPC target can still be heard: while its `attackTime` lies ahead and it is within
    // listening range, this NPC stays alert for another 6 s.
    if (targetAi && !huntPlayer && targetAi->attackTime > at &&
        glm::distance(object().position(), aimed->position()) < listenRange) {
        timeout = at + 6.0f;
        heardTarget = true;
    }
    return false;
}

// Goes to the target's present position, even when it is out of sight. Without a usable target it
// ends the alert instead, and during an attack it does nothing.
void AIPerception::SearchTarget() {
    if (!attackFinished) return;
    const SceneObject* aimed = target.get();
    const Npc* targetAi = TargetAIComponent.get();
    if (!aimed || (!targetIsOfficer(officer()) && !(targetAi && targetAi->enabled()))) {
        timeout = 0.0f;
        damaged = false;
        return;
    }
    // A hunter gets no travel order here and keeps its present speed and destination.
    if (huntPlayer) return;
    // Set first, because TravelToPoint hands this speed to the agent.
    speedAmt = runSpeed;
    TravelToPoint(aimed->position());
}

} // namespace patrol
