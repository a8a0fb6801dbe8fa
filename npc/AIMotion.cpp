/*
 * Turns the speed and facing the routines ask for into agent orders, animation states and sounds.
 * Travel and stopping both end in SetSpeed, whose step interval is the shared signal: positive
 * while moving, -1 while standing. The footstep and model yaw loops read that signal on their own,
 * so they need no call when the gait changes. Turning on the spot runs as a named sequence that
 * holds the agent and reports through shared flags.
 */
#include "npc/AIMotion.h"

#include "kits/firstperson/Walker.h"
#include "platform/components/NavMeshAgent.h"
#include "platform/object/Runtime.h"
#include "platform/object/SceneObject.h"
#include "platform/services/Random.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace patrol {

// Ignored until the attack has finished. `speedAmt` must be set beforehand, and SetSpeed comes
// last because it asks the agent whether it has a path.
void AIMotion::TravelToPoint(glm::vec3 position) {
    if (!attackFinished) return;
    NavMeshAgent* legs = agent.get();
    if (!legs) return;
    legs->setDestination(position);
    legs->isStopped = false;
    legs->speed = speedAmt;
    SetSpeed(speedAmt);
}

// Without a path the NPC is shown standing, whatever the speed. With a walk speed of 1, a speed of
// 4 runs, while exactly 1 still walks.
void AIMotion::SetSpeed(float speed) {
    const NavMeshAgent* legs = agent.get();
    const bool hasPath = legs && legs->hasPath();
    if (speed > walkSpeed && hasPath) {
        setAnimState(2);
        stepInterval = runStepTime;
    } else if (speed > 0.0f && hasPath) {
        setAnimState(1);
        stepInterval = walkStepTime;
    } else {
        // Leaves the attack animation alone while a shot is under way or `attackTime` still lies
        // ahead.
        if (attackFinished && attackTime < now()) setAnimState(0);
        stepInterval = -1.0f;
    }
}

void AIMotion::stopAgent() {
    if (NavMeshAgent* legs = agent.get()) legs->isStopped = true;
}

// The zero stays in `speedAmt`, so a caller must set a speed again before the next TravelToPoint.
void AIMotion::stopInPlace() {
    speedAmt = 0.0f;
    stopAgent();
    SetSpeed(0.0f);
}

void AIMotion::startTurn(glm::vec3 position, float rotationSpeed, bool attacking) {
    // The old turn goes first, because its end clears `turning` and `cancelRotate`, which the new
    // turn uses.
    stopSequence("RotateTowards");
    startSequence("RotateTowards", RotateTowards(position, rotationSpeed, 2.0f, attacking));
}

Sequence AIMotion::RotateTowards(glm::vec3 position, float rotationSpeed, float turnTimer, bool attacking) {
    // A turn stopped by its name or by a new spawn ends as one that ran out: callers start a new one
    // only while none turns.
    struct TurnEnd {
        AIMotion& ai;
        ~TurnEnd() {
            ai.turning = false;
            ai.cancelRotate = false;
        }
    } const turnEnd{*this};

    const float turnTime = now();
    SetSpeed(0.0f);
    stopAgent();
    while (now() < turnTime + turnTimer && !cancelRotate) {
        turning = true;
        const SceneObject* aimed = target.get();
        const Npc* targetAi = TargetAIComponent.get();
        if (pursueTarget) {
            if (const SceneObject* leanPoint = officer().leanPoint) position = leanPoint->position();
        } else if (attacking && aimed &&
                   (aimed == playerTransform.get() || (targetAi && targetAi->enabled()))) {
            lastVisibleTargetPosition = aimed->position() + aimed->up() * targetEyeHeight;
        } else {
            lastVisibleTargetPosition = position;
        }

        const float dx = lastVisibleTargetPosition.x - object().position().x;
        const float dz = lastVisibleTargetPosition.z - object().position().z;
        if (dx == 0.0f || dz == 0.0f) break;
        // The yaw is measured from +z towards +x: equal offsets of 1 in x and z give 45 degrees.
        const glm::quat facing = glm::angleAxis(std::atan2(dx, dz), glm::vec3(0.0f, 1.0f, 0.0f));
        // A share of the angle still left, so the turn slows as it closes in: speed 10 and a frame
        // of 0.02 s turn it by 0.2 of the rest. The cap at 1 keeps a long frame from overshooting.
        const float fraction = std::min(rotationSpeed * time().deltaTime, 1.0f);
        object().setRotation(glm::slerp(object().rotation(), facing, fraction));
        // Keeps the yaw alone, so the figure stays upright.
        object().setEulerAngles({0.0f, object().eulerAngles().y, 0.0f});
        co_await waitFrame();
    }
}

Sequence AIMotion::UpdateModelYaw() {
    for (;;) {
        const float wanted = stepInterval > 0.0f ? movingYaw : idleYaw;
        const float step = 180.0f * time().deltaTime;
        // Moves at 180 degrees per second and lands exactly on the wanted yaw once it is within
        // one step; 0 to 90 takes half a second. The angles are not wrapped, so -170 to 170 goes
        // the long way round through 0.
        yawAmt = std::abs(wanted - yawAmt) <= step ? wanted : yawAmt + std::copysign(step, wanted - yawAmt);
        if (SceneObject* model = objectWithAnims.get())
            model->setLocalRotation(glm::angleAxis(glm::radians(yawAmt), glm::vec3(0.0f, 1.0f, 0.0f)));
        co_await waitFrame();
    }
}

Sequence AIMotion::PlayFootSteps() {
    for (;;) {
        if (!footSteps.empty() && stepInterval > 0.0f) {
            if (AudioSource* steps = footstepsFx.get()) {
                steps->pitch = 1.0f;
                steps->volume = footStepVol;
                steps->playOneShot(footSteps[static_cast<std::size_t>(
                    runtime().random().range(0, static_cast<int>(footSteps.size())))]);
            }
        }
        // The interval is read anew on each pass, so a change between walking and running shows
        // from the next wait.
        co_await waitSeconds(stepInterval);
    }
}

// Varies the pitch a little from line to line. A clip without a name still replaces the current
// one but plays nothing.
void AIMotion::voiceLine(const AudioClip& clip) {
    AudioSource* voice = vocalFx.get();
    if (!voice) return;
    voice->clip = clip;
    voice->pitch = runtime().random().range(0.94f, 1.0f);
    voice->spatialBlend = 1.0f;
    if (!clip.name.empty()) voice->playOneShot(clip);
}

} // namespace patrol
