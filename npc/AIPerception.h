#pragma once

#include "npc/AIMotion.h"
#include "platform/services/Physics.h"

#include <vector>

namespace patrol {

// What an NPC knows of its target: one look a tick that checks the target, hears the officer's
// gunfire and other NPCs fighting, follows the officer's lean, and casts the sight ray from its eyes.
class AIPerception : public AIMotion {
public:
    // Checks the target, hears gunfire and fights, follows the officer's lean, and casts the sight
    // ray; sets `targetVisible`.
    void CanSeeTarget();
    // Runs towards the target, unless a shot is under way or it hunts.
    void SearchTarget();

protected:
    bool targetIsOfficer(const Officer& officer) const;
    // Makes room for the hits of a sight ray through a crowd, so that a first look past more
    // colliders than before does not allocate in play.
    void makeRoomForSight();

private:
    // Whether the target is in sight along the ray, nothing but the target and its own colliders on it.
    bool sightTest(const Officer& officer);

    // The sight cast's hits as the physics gives them, kept for their room: read within the cast.
    std::vector<RaycastHit> m_sightCast;
};

} // namespace patrol
