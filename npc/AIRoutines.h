#pragma once

#include "npc/AIPerception.h"

#include <array>
#include <vector>

namespace patrol {

// What an NPC does: it stands watch at `startPosition` (following the officer when told to), or
// patrols its waypoint group, or, once it sees or hears an enemy, pursues and fires at it in attack
// cycles, then goes back to what it was doing. A routine is a timed sequence that ticks every 0.3 s of
// game time and asks its perception each tick.
class AIRoutines : public AIPerception {
public:
    // What it is doing, for the scenario checks: its innermost running routine.
    enum class Routine { Idle, Watching, Patrolling, Attacking, Firing };
    Routine routine() const;

    // Raises the one-shot `animInit` the first time, clears it every later time.
    void InitializeAnim();
    // The waypoint after entry `current`, walking the list back and forth.
    SceneObject* PickNextWaypoint(int current);

protected:
    Sequence StandWatch();
    Sequence Patrol();
    Sequence AttackTarget();

private:
    // One attack cycle: wind-up, the shot, the recovery.
    Sequence Shoot();
    // The steps the routines share.
    void rangeStep();
    void collisionStep();
    bool engages() const;
    void targetSearch();
    void followStep(bool initializeAnim);
    void taunt(const std::vector<AudioClip>& clips, float volume);

    // Counts a routine as running for as long as the sequence frame that holds it lives.
    class RoutineMark;
    std::array<int, 5> m_running{}; // by Routine
};

} // namespace patrol
