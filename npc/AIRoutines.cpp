/*
 * Runs an NPC's behaviour as nested coroutines: a watch loop or a patrol loop awaits the attack
 * loop once an enemy is seen or heard, and the attack loop awaits one shot cycle at a time. A tick
 * of watch or patrol sets the range in effect, looks, then fights or searches, and gives its own
 * travel orders only once attackTime has passed. The routines pass state through shared fields
 * such as target, the heard flags, timeout and attackFinished. Patrol turns into a watch by
 * starting that sequence and ending its own, whereas an attack simply returns to the loop that
 * awaited it.
 */
#include "npc/AIRoutines.h"

#include "kits/firstperson/NpcAttack.h"
#include "kits/firstperson/NpcRegistry.h"
#include "kits/firstperson/WaypointGroup.h"
#include "platform/components/Animator.h"
#include "platform/components/Collider.h"
#include "platform/components/NavMeshAgent.h"
#include "platform/object/Runtime.h"
#include "platform/object/SceneObject.h"
#include "platform/services/Physics.h"
#include "platform/services/Random.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace patrol {

// Lives as a local in a coroutine frame, so the count drops both when the routine returns and when
// its frame is destroyed in the middle of a wait. It is a count and not a flag because frames of
// the same routine may overlap for a moment.
class AIRoutines::RoutineMark {
public:
    RoutineMark(AIRoutines& ai, Routine routine) : m_ai(ai), m_index(static_cast<std::size_t>(routine)) {
        ++m_ai.m_running[m_index];
    }
    ~RoutineMark() { --m_ai.m_running[m_index]; }
    // A copy would count down on destruction without ever having counted up.
    RoutineMark(const RoutineMark&) = delete;
    RoutineMark& operator=(const RoutineMark&) = delete;

private:
    AIRoutines& m_ai;
    std::size_t m_index;
};

namespace {

// The angle in degrees between two directions; 0 when either is (nearly) zero.
float angleBetween(glm::vec3 a, glm::vec3 b) {
    const float lengths = glm::length(a) * glm::length(b);
    if (lengths < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1 for parallel directions, and acos would then give
    // NaN; the clamp prevents that.
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f)));
}

} // namespace

AIRoutines::Routine AIRoutines::routine() const {
    // The order runs from innermost to outermost. While a patrol awaits an attack that awaits a
    // shot, three counts are above zero and Firing is the answer.
    for (Routine kind : {Routine::Firing, Routine::Attacking, Routine::Patrolling, Routine::Watching})
        if (m_running[static_cast<std::size_t>(kind)] > 0) return kind;
    return Routine::Idle;
}

// Because animInitialized is not reset here, the flag is raised by one call and lowered by the
// next; callers that read it in between wait a single frame instead of 0.3 s.
void AIRoutines::InitializeAnim() {
    if (animInit || animInitialized) {
        animInit = false;
    } else {
        animInit = true;
        animInitialized = true;
    }
}

void AIRoutines::rangeStep() {
    // With attackRange at 30 m, a hit at second 100 widens the range to 180 m until second 106.
    attackRangeAmt = now() < attackedTime + 6.0f ? 6.0f * attackRange : attackRange;
}

// Does its work once. While the officer is inactive or his capsule is missing or disabled,
// collisionState stays false and the next tick tries again.
void AIRoutines::collisionStep() {
    const SceneObject* player = playerObj.get();
    if (!player || !player->activeInHierarchy() || collisionState) return;
    Collider* capsule = const_cast<Collider*>(officer().capsule);
    if (!capsule || !capsule->isActiveAndEnabled()) return;
    for (const Handle<Collider>& own : colliders)
        if (Collider* collider = own.get(); collider && collider->isActiveAndEnabled())
            runtime().physics().ignoreCollision(*collider, *capsule);
    collisionState = true;
}

// A heard enemy is enough even without a target; AttackTarget then finds none, clears the heard
// flags and returns.
bool AIRoutines::engages() const {
    return (target && targetVisible) || heardPlayer || heardTarget;
}

void AIRoutines::targetSearch() {
    if (NpcRegistry* registry = registryComponent.get())
        registry->findClosestTarget(*this, object().position(), attackRangeAmt, factionNum);
}

// Keeps a gap between stopping and running so that the pace does not flicker. With
// pickNextDestDist at 2.5 m it stops within 2.5 m and runs beyond 5 m; in between it keeps its
// pace until 2 s after it last had to run, then walks.
void AIRoutines::followStep(bool initializeAnim) {
    const SceneObject* player = playerTransform.get();
    if (!player) return;
    const float distance = glm::distance(object().position(), player->position());
    if (distance <= pickNextDestDist) {
        stopInPlace();
        return;
    }
    if (distance > 2.0f * pickNextDestDist) {
        speedAmt = runSpeed;
        lastRunTime = now();
    } else if (now() > lastRunTime + 2.0f) {
        speedAmt = walkSpeed;
    }
    if (initializeAnim) InitializeAnim();
    TravelToPoint(player->position());
}

Sequence AIRoutines::StandWatch() {
    const RoutineMark mark(*this, Routine::Watching);
    for (;;) {
        if (huntPlayer) {
            SpawnNPC();
            co_return;
        }
        rangeStep();
        collisionStep();
        CanSeeTarget();
        if (engages())
            co_await AttackTarget();
        else
            targetSearch();

        // Shoot sets attackTime 2 s ahead, so an NPC back from a fight holds its ground that long
        // before it walks home or follows.
        if (attackTime < now()) {
            // An ordered move takes precedence over following here.
            if (!followPlayer || orderedMove) {
                if (glm::distance(startPosition, object().position()) > pickNextDestDist) {
                    speedAmt = orderedMove ? runSpeed : walkSpeed;
                    InitializeAnim();
                    TravelToPoint(startPosition);
                } else {
                    stopInPlace();
                }
            } else {
                followStep(true);
            }
        }
        if (animInit)
            co_await waitFrame();
        else
            co_await waitSeconds(0.3);
    }
}

Sequence AIRoutines::Patrol() {
    const RoutineMark mark(*this, Routine::Patrolling);
    for (;;) {
        if (huntPlayer) {
            SpawnNPC();
            co_return;
        }
        const WaypointGroup* group = waypointGroup.get();
        const SceneObject* waypoint = curWayPoint.get();
        if (!group || !waypoint) {
            startSequence("StandWatch", StandWatch());
            co_return;
        }
        const glm::vec3 point = waypoint->position();
        const float distance = glm::distance(point, object().position());
        const int index = group->indexOf(waypoint);
        // Converted to int before subtracting, so an empty list gives -1 and not a huge unsigned
        // value.
        const int last = static_cast<int>(group->waypoints.size()) - 1;

        const bool arrived = distance < pickNextDestDist;
        // Until it arrives at the last waypoint, a patrol that runs once skips the branch below
        // and so keeps curWayPoint unchanged.
        if (patrolOnce && index == last) {
            if (arrived) {
                speedAmt = 0.0f;
                // The watch walks back to startPosition when it is farther away than
                // pickNextDestDist, so home has to move here first or the NPC would leave its last
                // waypoint.
                startPosition = point;
                startSequence("StandWatch", StandWatch());
                co_return;
            }
        } else if (arrived) {
            // A lone waypoint has no neighbour to go to: PickNextWaypoint(0) would ask for entry
            // -1.
            if (last == 0) {
                speedAmt = 0.0f;
                startPosition = point;
                startSequence("StandWatch", StandWatch());
                co_return;
            }
            curWayPoint = PickNextWaypoint(index);
            if (spawned) walkOnPatrol = true;
        }

        rangeStep();
        collisionStep();
        CanSeeTarget();
        if (engages()) {
            co_await AttackTarget();
            co_await waitSeconds(0.3);
            // Starts the tick over, since the fight may have lasted long and the pointers and
            // distances read above are out of date.
            continue;
        }
        targetSearch();
        if (attackTime >= now()) {
            co_await waitSeconds(0.3);
            continue;
        }

        if (orderedMove && !followPlayer) {
            if (glm::distance(startPosition, object().position()) > pickNextDestDist) {
                speedAmt = runSpeed;
                TravelToPoint(startPosition);
            } else {
                stopInPlace();
                startSequence("StandWatch", StandWatch());
                co_return;
            }
        } else if (followPlayer && !orderedMove) {
            followStep(false);
        } else {
            // The waypoint current at the start of the tick: on an arrival the NPC sets off for the
            // next one at the following tick.
            speedAmt = walkOnPatrol ? walkSpeed : runSpeed;
            TravelToPoint(point);
        }
        co_await waitSeconds(0.3);
    }
}

// Needs at least two waypoints. The direction is kept in countBackwards between calls: with three
// entries the walk goes 0, 1, 2, 1, 0, 1, turning at 2 and at 0 without repeating the end.
SceneObject* AIRoutines::PickNextWaypoint(int current) {
    WaypointGroup* group = waypointGroup.get();
    if (!group) return nullptr;
    const int last = static_cast<int>(group->waypoints.size()) - 1;
    if (countBackwards) {
        if (current == 0) {
            countBackwards = false;
            return at(group->waypoints, 1, "waypointGroup.waypoints");
        }
        return at(group->waypoints, current - 1, "waypointGroup.waypoints");
    }
    if (current >= last) {
        countBackwards = true;
        return at(group->waypoints, current - 1, "waypointGroup.waypoints");
    }
    return at(group->waypoints, current + 1, "waypointGroup.waypoints");
}

// The list must not be empty, which the callers check before calling. Alerts pass through here
// too, so an alert also restarts the tauntDelay pause.
void AIRoutines::taunt(const std::vector<AudioClip>& clips, float volume) {
    if (AudioSource* voice = vocalFx.get()) voice->volume = volume;
    voiceLine(clips[static_cast<std::size_t>(runtime().random().range(0, static_cast<int>(clips.size())))]);
    lastTauntTime = now();
}

Sequence AIRoutines::AttackTarget() {
    const RoutineMark mark(*this, Routine::Attacking);
    for (;;) {
        if (time().timeSinceSceneLoad() < 1.0) co_await waitSeconds(1.0);

        const Npc* targetAi = TargetAIComponent.get();
        // The heard flags must be cleared on this way out, or engages() would send the caller
        // straight back in on its next tick. A hunting NPC carries on even if its target's Npc is
        // disabled.
        if (!target || (targetAi && !targetAi->enabled() && !huntPlayer)) {
            TargetAIComponent = {};
            timeout = 0.0f;
            heardPlayer = false;
            heardTarget = false;
            damaged = false;
            co_return;
        }

        if (now() > lastTauntTime + tauntDelay && runtime().random().value() < tauntChance &&
            !tauntSnds.empty() && (alertTaunt || alertSnds.empty()))
            taunt(tauntSnds, tauntVol);
        // Plays once, before any taunt: the condition above holds taunts back until alertTaunt is
        // set. Giving up the search below arms it again.
        if (!alertTaunt && !alertSnds.empty()) {
            taunt(alertSnds, alertVol);
            alertTaunt = true;
        }

        const float distance = glm::distance(object().position(), target.get()->position());
        const Officer body = officer();
        // A hunter takes the officer as its target anew each tick and skips the range check, so
        // distance does not end its pursuit.
        if (huntPlayer) {
            InitializeAnim();
            target = playerTransform;
            speedAmt = runSpeed;
            if (const SceneObject* player = playerTransform.get()) TravelToPoint(player->position());
        } else {
            if (heardPlayer && targetIsOfficer(body)) {
                InitializeAnim();
                speedAmt = runSpeed;
                SearchTarget();
            }
            if (heardTarget) {
                InitializeAnim();
                speedAmt = runSpeed;
                SearchTarget();
            }
            // Dropping the target ends the fight, and the caller goes back to its watch or patrol
            // on its next tick.
            if (distance > attackRangeAmt) {
                target = {};
                speedAmt = walkSpeed;
                co_return;
            }
        }

        const SceneObject* aimed = target.get();
        if (pursueTarget && body.leanPoint)
            lastVisibleTargetPosition = body.leanPoint->position();
        else if (aimed)
            lastVisibleTargetPosition = aimed->position() + aimed->up() * targetEyeHeight;
        CanSeeTarget();

        if (targetVisible) {
            // Each sighting renews the search time: a target last seen at second 20 is pursued
            // until second 26, then given up in the branch for a target out of sight.
            timeout = now() + 6.0f;
            if (distance > shootRange) {
                if (!huntPlayer) SearchTarget();
            } else {
                if (!turning) startTurn(lastVisibleTargetPosition, 20.0f, true);
                speedAmt = 0.0f;
                SetSpeed(0.0f);
                if (NavMeshAgent* legs = agent.get()) legs->speed = 0.0f;
            }
            InitializeAnim();
            speedAmt = runSpeed;
            glm::vec3 level = lastVisibleTargetPosition - eyePoint();
            // Only the heading counts, so a target on higher or lower ground does not fail the
            // angle test through its height.
            level.y = 0.0f;
            // With shootAngle at 3 degrees and the target 10 m ahead, an aim 0.4 m to the side is
            // off by about 2.3 degrees and fires; 0.6 m is about 3.4 degrees and must wait for the
            // turn.
            if (distance < shootRange && angleBetween(object().forward(), level) < shootAngle) {
                if (attackFinished) {
                    co_await Shoot();
                    co_await waitSeconds(animInit ? 0.0 : 0.3);
                    continue;
                }
                speedAmt = 0.0f;
                SetSpeed(0.0f);
                stopAgent();
            }
        } else if (!huntPlayer && attackFinished) {
            if (timeout <= now()) {
                heardPlayer = false;
                heardTarget = false;
                alertTaunt = false;
                speedAmt = 0.0f;
                SetSpeed(0.0f);
                stopAgent();
                target = {};
                co_return;
            }
            InitializeAnim();
            speedAmt = runSpeed;
            SetSpeed(runSpeed);
            SearchTarget();
        }
        // A wait of 0 seconds still suspends until the next frame, so this loop cannot spin within
        // one frame.
        co_await waitSeconds(animInit ? 0.0 : 0.3);
    }
}

Sequence AIRoutines::Shoot() {
    const RoutineMark mark(*this, Routine::Firing);
    // A cycle cut short (its NPC spawned again, or switched off) is over: it would otherwise hold
    // every later travel order and shot.
    struct CycleEnd {
        AIRoutines& ai;
        ~CycleEnd() { ai.attackFinished = true; }
    } const cycleEnd{*this};

    // Stays false through wind-up and recovery; cycleEnd raises it again however the frame ends.
    attackFinished = false;
    speedAmt = 0.0f;
    SetSpeed(0.0f);
    stopAgent();
    setAnimState(3);
    if (Animator* animator = AnimatorComponent.get()) animator->setTrigger("Attack");
    co_await waitSeconds(delayShootTime);

    if (NpcAttack* weapon = attackComponent.get())
        weapon->fire();
    else
        reportSceneFault("attackComponent (the NpcAttack of its object)");
    if (cancelAttackTaunt)
        if (AudioSource* voice = vocalFx.get()) voice->stop();
    attackTime = now() + 2.0f;
    // With delayShootTime at 0.35 and shotDuration at 0, the recovery lasts between 0.35 and 1.1
    // s, which keeps a group of NPCs from firing in step.
    co_await waitSeconds(delayShootTime + runtime().random().range(shotDuration, shotDuration + 0.75f));

    attackFinished = true;
    setAnimState(0);
}

} // namespace patrol
