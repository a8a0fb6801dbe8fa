/*
 * Builds the editor description of an NPC, looks up what it works with and starts its first
 * routine. Enabling prepares state, sounds and colliders first and then spawns, because the spawn
 * depends on the agent and officer found just before it. The start step runs apart from this: it
 * joins the registry and decides by chance whether the NPC stays in the scene. Spawning can be
 * repeated: it stops the running sequences and picks hunting, patrolling or standing watch, in
 * that order of precedence. Disabling stops the sequences too.
 */
#include "npc/AI.h"

#include "camera/CameraControl.h"
#include "kits/firstperson/Health.h"
#include "kits/firstperson/NpcAttack.h"
#include "kits/firstperson/NpcRegistry.h"
#include "platform/components/Animator.h"
#include "platform/components/Collider.h"
#include "platform/components/NavMeshAgent.h"
#include "platform/object/Runtime.h"
#include "platform/object/SceneObject.h"
#include "platform/object/TypeBuilder.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace patrol {

namespace {

// The layers the sight cast hits: 0, 10, 11, 13 and 20.
constexpr std::int32_t sightLayers = 1059841;

// What the fields a scene sets may hold: distances up to as far as a collider may stand (m), speeds
// (m/s) and times (s) of the most an NPC could use, and a joke after at most this many uses.
constexpr double farthest = 10000;
constexpr double fastest = 100;
constexpr double longest = 3600;
constexpr double mostUses = 10000;

// Gives the length of the longest clip name among single clips and whole lists, so that a source
// can make room for it in advance. With nothing but empty lists the result is 0. The pointers are
// followed unchecked, so they must not be null.
std::size_t longestName(std::initializer_list<const AudioClip*> clips,
                        std::initializer_list<const std::vector<AudioClip>*> lists) {
    std::size_t longest = 0;
    for (const AudioClip* clip : clips)
        longest = std::max(longest, clip->name.size());
    for (const std::vector<AudioClip>* list : lists)
        for (const AudioClip& clip : *list)
            longest = std::max(longest, clip.name.size());
    return longest;
}

// Walks the object and its children depth first, and appends without clearing, so the caller
// empties the list beforehand.
void collectColliders(SceneObject& object, std::vector<Handle<Collider>>& into) {
    for (Component* component : object.components())
        if (auto* collider = dynamic_cast<Collider*>(component)) into.emplace_back(collider);
    for (SceneObject* child : object.children())
        collectColliders(*child, into);
}

} // namespace

const ComponentType& AI::componentType() {
    // Built on the first call and shared from then on. In the chain below, a `within` limits the
    // field named just before it, so a new field must not be put between a field and its range.
    static const ComponentType type = [] {
        TypeBuilder<AI> builder("AI");
        builder.summary(
            "A non-player character: stands watch or patrols, fights the factions it is against, hunts the "
            "officer, follows him and stays when he uses it.");
        builder.findsObject("NPC Manager", "NpcRegistry").findsComponent("CameraControl");
        sharedFields(builder)
            .field("objectWithAnims", &AI::objectWithAnims)
            .field("randomSpawnChance", &AI::randomSpawnChance)
            .within(0, 1)
            .field("runSpeed", &AI::runSpeed)
            .within(0, fastest)
            .field("walkSpeed", &AI::walkSpeed)
            .within(0, fastest)
            .field("idleYaw", &AI::idleYaw)
            .within(-360, 360)
            .field("movingYaw", &AI::movingYaw)
            .within(-360, 360)
            .field("patrolOnce", &AI::patrolOnce)
            .field("followPlayer", &AI::followPlayer)
            .field("followOnUse", &AI::followOnUse)
            .field("pickNextDestDist", &AI::pickNextDestDist)
            .within(0, farthest)
            .field("vocalVol", &AI::vocalVol)
            .within(0, 1)
            .field("stayFx1", &AI::stayFx1)
            .field("stayFx2", &AI::stayFx2)
            .field("followFx1", &AI::followFx1)
            .field("followFx2", &AI::followFx2)
            .field("jokeFx", &AI::jokeFx)
            .field("jokeFx2", &AI::jokeFx2)
            .field("jokeActivate", &AI::jokeActivate)
            .within(0, mostUses)
            .field("tauntSnds", &AI::tauntSnds)
            .field("cancelAttackTaunt", &AI::cancelAttackTaunt)
            .field("tauntDelay", &AI::tauntDelay)
            .within(0, longest)
            .field("tauntChance", &AI::tauntChance)
            .within(0, 1)
            .field("tauntVol", &AI::tauntVol)
            .within(0, 1)
            .field("alertSnds", &AI::alertSnds)
            .field("alertVol", &AI::alertVol)
            .within(0, 1)
            .field("footSteps", &AI::footSteps)
            .field("footStepVol", &AI::footStepVol)
            .within(0, 1)
            .field("walkStepTime", &AI::walkStepTime)
            .within(0, longest)
            .field("runStepTime", &AI::runStepTime)
            .within(0, longest)
            .field("shootRange", &AI::shootRange)
            .within(0, farthest)
            .field("attackRange", &AI::attackRange)
            .within(0, farthest)
            .field("listenRange", &AI::listenRange)
            .within(0, farthest)
            .field("shotDuration", &AI::shotDuration)
            .within(0, longest)
            .field("shootAngle", &AI::shootAngle)
            .within(0, 180)
            .field("delayShootTime", &AI::delayShootTime)
            .within(0, longest)
            .field("drawDebugGizmos", &AI::drawDebugGizmos)
            .operation("SpawnNPC", &AI::SpawnNPC)
            .operation("CommandNPC", &AI::CommandNPC)
            .operation("ChangeFaction", &AI::ChangeFaction);
        return builder.build();
    }();
    return type;
}

// Adds a new source to the NPC's own object, set up for a voice or footsteps in the world: fully
// spatial, with a linear falloff over 10 m. The handle passed in is overwritten with the new
// source.
void AI::addSource(Handle<AudioSource>& source, float volume, std::size_t longestClipName) {
    AudioSource& added = object().addComponent<AudioSource>();
    // The first time a line is said is in play, not a time to allocate.
    added.makeRoomForClips(longestClipName);
    added.spatialBlend = 1.0f;
    added.volume = volume;
    added.pitch = 1.0f;
    added.dopplerLevel = 0.0f;
    added.bypassEffects = true;
    added.bypassListenerEffects = true;
    added.bypassReverbZones = true;
    added.maxDistance = 10.0f;
    added.linearRolloff = true;
    added.playOnAwake = false;
    source = &added;
}

void AI::onEnabled() {
    myTransform = &object();
    upVec = {0.0f, 1.0f, 0.0f};
    startPosition = object().position();
    timeout = 0.0f;
    // Puts the last attack far enough back that the NPC does not count as freshly attacked: at
    // time 0, the check `at > attackedTime + 6` compares 0 with -10 and holds.
    attackedTime = -16.0f;
    // Makes a joke count as finished from the start. For a 3 s clip this is -6, and CommandNPC's
    // test -6 + 3 < 0 already holds at time 0.
    if (isSet(jokeFx)) jokePlaying = -2.0f * jokeFx.length;
    collisionState = false;
    addSource(footstepsFx, footStepVol, longestName({}, {&footSteps}));
    addSource(vocalFx, vocalVol,
              longestName({&stayFx1, &stayFx2, &followFx1, &followFx2, &jokeFx, &jokeFx2},
                          {&tauntSnds, &alertSnds}));
    searchMask = sightLayers;
    makeRoomForSight();
    // An NPC without a separate model animates itself. This has to be settled before the Animator
    // is looked up, and SpawnNPC compares the two objects later.
    if (!objectWithAnims) objectWithAnims = &object();
    AnimatorComponent = requireComponent<Animator>(objectWithAnims.get(), "objectWithAnims");
    findOfficer();
    attackComponent = getComponent<NpcAttack>();
    damageComponent = getComponent<Health>();
    agent = requireComponent<NavMeshAgent>();
    // The agent may be missing; the spawn then ends early and no routine starts.
    if (NavMeshAgent* legs = agent.get()) {
        legs->speed = runSpeed;
        legs->acceleration = 60.0f;
    }
    // Enabling can happen more than once, and collecting only appends, so old entries would pile
    // up without this.
    colliders.clear();
    collectColliders(object(), colliders);
    // The sight test and the switch to the lean point compare distances with this copy, not with
    // `attackRange` itself.
    attackRangeAmt = attackRange;
    setAnimState(0);
    // With `spawned` already set, enabling starts no routine, and the NPC waits for a call of
    // SpawnNPC.
    if (!spawned) SpawnNPC();
}

void AI::onStarted() {
    NPCMgrObj = runtime().findObject("NPC Manager");
    registryComponent = requireComponent<NpcRegistry>(NPCMgrObj.get(), "NPCMgrObj");
    if (!NPCMgrObj) reportSceneFault("NPCMgrObj (the object named \"NPC Manager\")");
    if (NpcRegistry* registry = registryComponent.get()) registry->add(*this);
    if (const CameraControl* camera = m_camera.get()) playerObj = camera->playerObj;
    // A chance of 0.3 keeps the NPC on a draw of 0.2 and destroys it on a draw of 0.45.
    if (runtime().random().value() > randomSpawnChance) runtime().destroy(object());
}

void AI::onDisabled() {
    // Downed (its damage component disables it) or switched off, it does nothing more; a downed one
    // lies where it fell.
    stopAllSequences();
    // Set after the sequences have stopped, so no routine of this NPC puts another animation state
    // over it.
    if (const Health* health = getComponent<Health>(); health && health->down()) setAnimState(animStateDown);
}

void AI::SpawnNPC() {
    // Clears the routines of an earlier spawn; otherwise a second call would run two sets of them
    // against each other.
    stopAllSequences();
    NavMeshAgent* legs = agent.get();
    if (!legs || !legs->isOnNavMesh()) {
        if (legs)
            runtime().log().info(
                "<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or "
                "reposition NPC closer to navmesh.");
        return;
    }
    // CanSeeTarget perceives nothing during the first second after this time.
    spawnTime = now();
    startSequence("PlayFootSteps", PlayFootSteps());
    // The yaw is written to the model's local rotation. When the model is the NPC's own object,
    // that would overwrite the direction it has been turned to face.
    if (objectWithAnims.get() != &object()) startSequence("UpdateModelYaw", UpdateModelYaw());

    // Hunting comes before patrol and watch. The NPC joins faction 2, whatever the scene set, and
    // takes the officer as its target without having seen him.
    if (huntPlayer) {
        factionNum = 2;
        const Officer body = officer();
        target = playerTransform;
        // Aims above the body's position by a quarter of the capsule: 0.45 m for a height of 1.8
        // m.
        targetEyeHeight = 0.25f * body.capsuleHeight;
        attackRange = 2048.0f;
        if (const SceneObject* player = playerTransform.get())
            lastVisibleTargetPosition = player->position() + player->up() * targetEyeHeight;
        startSequence("AttackTarget", AttackTarget());
        speedAmt = runSpeed;
        if (const SceneObject* player = playerTransform.get()) TravelToPoint(player->position());
        return;
    }
    if (WaypointGroup* group = waypointGroup.get(); group && !standWatch) {
        // `firstWaypoint` counts from 1, so 1 picks element 0. When no object comes back, the NPC
        // falls through to standing watch.
        if (SceneObject* first = at(group->waypoints, firstWaypoint - 1, "waypointGroup.waypoints")) {
            curWayPoint = first;
            speedAmt = runSpeed;
            // The first waypoint replaces the place where the NPC was enabled as its start
            // position.
            startPosition = first->position();
            TravelToPoint(first->position());
            startSequence("Patrol", Patrol());
            return;
        }
    }
    // On a first spawn this is where the NPC stood when enabled; after GoToPosition or an order to
    // stay, it is the place recorded there.
    TravelToPoint(startPosition);
    startSequence("StandWatch", StandWatch());
}

} // namespace patrol
