#pragma once

#include "kits/firstperson/Npc.h"
#include "kits/firstperson/UseReceiver.h"
#include "platform/components/AudioSource.h"
#include "platform/services/Physics.h"

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace patrol {

class Animator;
class CameraControl;
class Collider;
class Health;
class NavMeshAgent;
class NpcAttack;
class NpcRegistry;
class Weapon;
class WeaponHolder;

// A non-player character of the on-foot segments: a partner who follows the officer and stays where
// told, a guard who stands watch or patrols, a thief who hunts the officer, a gang member who fights
// the other gangs. Everything it knows and does is held here; it finds the officer through the
// on-foot camera, the other NPCs through the registry on "NPC Manager", and moves on its
// navigation-mesh agent.
//
// Its behaviour is a few timed sequences: it stands watch at `startPosition` (following the officer
// when told to), or patrols its waypoint group, or, once it sees or hears an enemy, pursues and
// fires at it in attack cycles, then goes back to what it was doing. A routine ticks every 0.3 s of
// game time and asks its perception each tick. Factions: 1 is friendly to the officer, 2 fights the
// officer and factions 1 and 3, 3 fights every faction but its own.
//
// Positions are world positions in metres, speeds metres a second, angles degrees, times seconds of
// scaled game time ("now"). The eye point is the position plus `upVec` × `eyeHeight`.
class AI : public Npc, public UseReceiver {
public:
    static const ComponentType& componentType();

    // What it is doing, for the scenario checks: its innermost running routine.
    enum class Routine { Idle, Watching, Patrolling, Attacking, Firing };
    Routine routine() const;

    // A hit of the sight cast, as kept past the cast.
    struct SightHit {
        Handle<Collider> collider;
        glm::vec3 point{0.0f};
        float distance = 0.0f;
    };

    // The officer, as found through the on-foot camera.
    Handle<SceneObject> playerObj;
    Handle<WeaponHolder> playerWeaponHolder;
    Handle<Weapon> heardWeapon; // his weapon when it was last listened for
    Handle<SceneObject> NPCMgrObj;
    Handle<NpcRegistry> registryComponent;

    // Its own parts, taken at enable.
    Handle<SceneObject> myTransform;
    Handle<NpcAttack> attackComponent;
    Handle<Health> damageComponent;
    Handle<NavMeshAgent> agent;
    std::vector<Handle<Collider>> colliders; // of its object and children
    bool collisionState = false;             // they no longer touch the officer's capsule
    Handle<Animator> AnimatorComponent;
    Handle<SceneObject> objectWithAnims; // the animated model; its own object when unset

    float randomSpawnChance = 1.0f; // 0..1, that it stays when the scene starts
    float runSpeed = 6.0f;          // also the agent's speed limit at enable
    float walkSpeed = 1.0f;
    float speedAmt = 1.0f; // of the current travel order
    float lastRunTime = 0.0f;
    float idleYaw = 0.0f;   // of the model while standing
    float movingYaw = 0.0f; // of the model while moving
    float yawAmt = 0.0f;

    bool patrolOnce = false; // the patrol ends at the last waypoint
    Handle<SceneObject> curWayPoint;
    bool followPlayer = false;
    bool followOnUse = false; // the officer's use action toggles following
    bool orderedMove = false; // running to `startPosition` on an order
    bool animInit = false;    // the next tick of watch and attack lasts one frame
    bool animInitialized = false;
    float commandedTime = 0.0f;
    float talkedTime = 0.0f;
    bool countBackwards = false;
    float pickNextDestDist = 2.5f; // m, arrival at waypoints, home and the officer's side
    glm::vec3 startPosition{0.0f}; // home of a watching NPC, and where an ordered move goes
    float spawnTime = 0.0f;

    // Voices. Volumes are 0..1.
    float vocalVol = 0.7f;
    AudioClip stayFx1, stayFx2, followFx1, followFx2, jokeFx, jokeFx2;
    std::int32_t jokeActivate = 33; // rapid uses after which a joke plays
    float jokePlaying = 0.0f;       // when the last joke began
    std::int32_t jokeCount = 0;
    std::vector<AudioClip> tauntSnds;
    bool cancelAttackTaunt = false; // a shot silences the voice
    float lastTauntTime = 0.0f;
    float tauntDelay = 2.0f;
    float tauntChance = 0.5f;
    float tauntVol = 0.7f;
    std::vector<AudioClip> alertSnds;
    float alertVol = 0.7f;
    bool alertTaunt = false; // the alert of this engagement has played
    Handle<AudioSource> footstepsFx;
    std::vector<AudioClip> footSteps;
    float footStepVol = 0.5f;
    float walkStepTime = 1.0f;
    float runStepTime = 1.0f;
    float stepInterval = 0.0f; // -1 while standing

    // Fighting.
    float shootRange = 15.0f;     // m, the farthest it stops to fire
    float attackRange = 30.0f;    // m, of sight and target search
    float listenRange = 30.0f;    // m, of hearing
    float shotDuration = 0.0f;    // s, the least recovery after a shot
    float attackRangeAmt = 30.0f; // the range in effect: six times as far for 6 s after a hit
    float shootAngle = 3.0f;      // the most its facing may be off the target when it fires
    float delayShootTime = 0.35f; // s, the wind-up of a shot and part of its recovery
    bool drawDebugGizmos = false;

    // Perception.
    bool targetVisible = false;
    glm::vec3 targetPos{0.0f};
    bool attackFinished = true; // no attack cycle runs
    bool turning = false;
    bool cancelRotate = false;
    float targetDistance = 0.0f;
    glm::vec3 targetDirection{0.0f};
    std::vector<SightHit> hits;
    bool sightBlocked = false;
    bool pursueTarget = false;   // the target is the officer's lean point
    float timeout = 0.0f;        // until then a target out of sight is still searched for
    bool heardTarget = false;    // its NPC target was heard fighting
    std::int32_t searchMask = 0; // the layers the sight cast hits
    SightHit attackHit;

    // Npc
    void SpawnNPC() override;
    void GoToPosition(glm::vec3 position, bool runToPos) override;
    void turnTowards(glm::vec3 position) override;
    bool followsPlayer() const override { return followPlayer; }

    // The officer's use action: toggles following and staying, and after many rapid uses tells a joke.
    void CommandNPC();
    void ChangeFaction(std::int32_t factionChange);
    // Turns it on the spot to face `position` at `rotationSpeed` (the share of the way turned per
    // second) for at most `turnTimer` seconds; `attacking` keeps it on the target as that moves.
    Sequence RotateTowards(glm::vec3 position, float rotationSpeed, float turnTimer, bool attacking);

    // UseReceiver: the officer pressed use with this NPC under the crosshair.
    void use(PlayerController& user) override;

    // The steps its routines are made of.
    //   InitializeAnim: raises the one-shot `animInit` the first time, clears it every later time.
    //   PickNextWaypoint: the waypoint after entry `current`, walking the list back and forth.
    //   CanSeeTarget: checks the target, hears gunfire and fights, follows the officer's lean, and
    //     casts the sight ray; sets `targetVisible`.
    //   SearchTarget: runs towards the target, unless a shot is under way or it hunts.
    //   TravelToPoint: sends the agent to `position` at `speedAmt`, unless a shot is under way.
    //   SetSpeed: the animation state and the step interval for moving at `speed`.
    //   stopInPlace: holds the agent and shows it standing.
    void InitializeAnim();
    SceneObject* PickNextWaypoint(int current);
    void CanSeeTarget();
    void SearchTarget();
    void TravelToPoint(glm::vec3 position);
    void SetSpeed(float speed);
    void stopInPlace();

protected:
    void onEnabled() override;
    void onStarted() override;
    void onDisabled() override;
    void onDebugDraw() override;

private:
    // What it reads of the officer's rig this tick; members are null when the rig lacks them.
    struct Officer {
        SceneObject* body = nullptr;
        Walker* walker = nullptr;
        const Collider* capsule = nullptr;
        float capsuleHeight = 0.0f;
        SceneObject* leanPoint = nullptr;
        const Collider* leanCollider = nullptr;
        float lean = 0.0f;
        float dropTime = 0.0f;
        bool sprinting = false;
        Weapon* weapon = nullptr;
    };
    Officer officer();
    void findOfficer();
    WeaponHolder* weaponHolder();

    // Set-up.
    static bool isSet(const AudioClip& clip) { return !clip.name.empty(); }
    void addSource(Handle<AudioSource>& source, float volume);
    void setAnimState(int state);
    float now() const;

    // Routines (AIRoutines.cpp).
    Sequence StandWatch();
    Sequence Patrol();
    Sequence AttackTarget();
    Sequence Shoot();
    void rangeStep();
    void collisionStep();
    bool engages() const;
    void targetSearch();
    void followStep(bool initializeAnim);
    void taunt(const std::vector<AudioClip>& clips, float volume);

    // Perception (AIPerception.cpp).
    bool sightTest(const Officer& officer);
    bool targetIsOfficer(const Officer& officer) const;

    // Motion and sound (AIMotion.cpp).
    void stopAgent();
    Sequence UpdateModelYaw();
    Sequence PlayFootSteps();
    void voiceLine(const AudioClip& clip);
    void startTurn(glm::vec3 position, float rotationSpeed, bool attacking);

    // Counts a routine as running for as long as the sequence frame that holds it lives.
    class RoutineMark;
    std::array<int, 5> m_running{}; // by Routine
    Handle<CameraControl> m_camera;
    // The sight cast's hits as the physics gives them, kept for their room: read within the cast.
    std::vector<RaycastHit> m_sightCast;
};

} // namespace patrol
