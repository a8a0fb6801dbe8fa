#pragma once

#include "npc/AIState.h"

#include <glm/vec3.hpp>

namespace patrol {

// How an NPC moves, faces and sounds: travel orders to its navigation-mesh agent, the speed's
// animation state and footstep interval, the turn on the spot, the animated model's yaw, footsteps
// and voice lines. The routines and commands move it only through these.
class AIMotion : public AIState {
public:
    // Sends the agent to `position` at `speedAmt`, unless a shot is under way.
    void TravelToPoint(glm::vec3 position);
    // The animation state and the step interval for moving at `speed`.
    void SetSpeed(float speed);
    // Holds the agent and shows it standing.
    void stopInPlace();
    // Turns it on the spot to face `position` at `rotationSpeed` (the share of the way turned per
    // second) for at most `turnTimer` seconds; `attacking` keeps it on the target as that moves.
    Sequence RotateTowards(glm::vec3 position, float rotationSpeed, float turnTimer, bool attacking);

protected:
    void stopAgent();
    // Stops a turn under way and starts this one, for at most 2 s.
    void startTurn(glm::vec3 position, float rotationSpeed, bool attacking);
    // Every frame while it lives: eases the model's yaw towards the moving or the standing one.
    Sequence UpdateModelYaw();
    // A footstep every `stepInterval` while it moves.
    Sequence PlayFootSteps();
    // Plays the clip once on its voice.
    void voiceLine(const AudioClip& clip);
};

} // namespace patrol
