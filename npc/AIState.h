#pragma once

#include "kits/firstperson/Npc.h"
#include "kits/firstperson/UseReceiver.h"
#include "platform/components/AudioSource.h"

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

// What an NPC knows and is set to: the fields its scene sets, what it finds at set-up, and the state
// its routines, perception, motion and commands share (npc/AI.h names the parts). It also reads the
// officer's rig for all of them.
//
// Positions are world positions in metres, speeds metres a second, angles degrees, times seconds of
// scaled game time ("now"). The eye point is the position plus `upVec` × `eyeHeight`.
class AIState : public Npc, public UseReceiver {
public:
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

protected:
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
    // The officer is the on-foot camera's player, found again at every enable.
    void findOfficer();

    static bool isSet(const AudioClip& clip) { return !clip.name.empty(); }
    // "AnimState" of the animator: 0 standing, 1 walking, 2 running, 3 shooting, and lying once downed.
    static constexpr int animStateDown = 4;
    void setAnimState(int state);
    float now() const;

    Handle<CameraControl> m_camera; // the on-foot camera, through which it finds the officer

private:
    WeaponHolder* weaponHolder();
};

} // namespace patrol
