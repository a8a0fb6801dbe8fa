/*
 * Takes orders for an NPC by changing the state its routines work from, rather than steering it
 * directly. A use passes through a faction check, then toggles between following and staying, and
 * is counted separately towards a joke. Move orders and faction changes just record the new
 * situation, and a move order also ends a turn under way. The debug drawing reads the same state
 * and changes none of it.
 */
#include "npc/AICommands.h"

#include "platform/components/NavMeshAgent.h"
#include "platform/object/Runtime.h"
#include "platform/object/SceneObject.h"
#include "platform/services/DebugDraw.h"
#include "platform/services/Physics.h"
#include "platform/services/Random.h"

#include <glm/gtc/quaternion.hpp>

namespace patrol {

namespace {

constexpr glm::vec4 yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
constexpr glm::vec4 red{1.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 green{0.0f, 1.0f, 0.0f, 1.0f};
constexpr glm::vec4 blue{0.0f, 0.0f, 1.0f, 1.0f};

} // namespace

// Two time windows run side by side. A use within 0.5 s of the last accepted one does not toggle
// following again, but it still counts towards the joke below.
void AICommands::CommandNPC() {
    if (factionNum != 1 || !followOnUse) return;
    const float at = now();
    if (at > commandedTime + 0.5f) {
        orderedMove = false;
        cancelRotate = false;
        commandedTime = at;
        if (attackFinished && !turning)
            if (const SceneObject* player = playerTransform.get()) {
                stopSequence("RotateTowards");
                startSequence("RotateTowards", RotateTowards(player->position(), 10.0f, 2.0f, false));
            }
        // A line, unless a joke is still being told.
        const bool jokeOver = !isSet(jokeFx) || jokePlaying + jokeFx.length < at;
        const auto speak = [&](const AudioClip& first, const AudioClip& second) {
            if ((isSet(first) || isSet(second)) && jokeOver)
                voiceLine(runtime().random().value() > 0.5f ? first : second);
        };
        if (followPlayer) {
            speak(stayFx1, stayFx2);
            // Staying means holding the spot where the NPC is now, not the place it started from.
            startPosition = object().position();
            followPlayer = false;
        } else {
            speak(followFx1, followFx2);
            followPlayer = true;
        }
    }

    if (!isSet(jokeFx)) return;
    if (jokeCount == 0) talkedTime = at;
    // Each use must follow the previous one by less than 0.5 s. With `jokeActivate` at 3, the
    // fourth rapid use brings the count to 4 and tells the joke. A slower use resets the count to
    // 0 and the next use begins a new run.
    if (at < talkedTime + 0.5f) {
        talkedTime = at;
        ++jokeCount;
        if (jokeCount > jokeActivate) {
            voiceLine(isSet(jokeFx2) && !(runtime().random().value() > 0.5f) ? jokeFx2 : jokeFx);
            // Keeps the follow and stay lines silent until the length of `jokeFx` has passed.
            jokePlaying = at;
            jokeCount = 0;
        }
    } else {
        jokeCount = 0;
    }
}

// Records the order without sending the agent. `cancelRotate` makes a running RotateTowards leave
// its loop, so the turn does not hold the NPC back.
void AICommands::GoToPosition(glm::vec3 position, bool runToPos) {
    startPosition = position;
    orderedMove = runToPos;
    cancelRotate = true;
}

// A move trigger's turn: the order it gave has ended any turn under way, so this one goes on.
void AICommands::turnTowards(glm::vec3 position) {
    cancelRotate = false;
    startTurn(position, 10.0f, false);
}

// The old target may be on the new side, so it is dropped; the sight test fails until a target is
// set again.
void AICommands::ChangeFaction(std::int32_t factionChange) {
    target = {};
    factionNum = factionChange;
}

void AICommands::onDebugDraw() {
    if (!drawDebugGizmos) return;
    DebugDraw& draw = runtime().debugDraw();
    const SceneObject& self = object();
    const glm::vec3 position = self.position();
    draw.sphere(position, 0.2f, yellow);
    draw.sphere(position + glm::vec3(0.0f, 1.0f, 0.0f) * eyeHeight, 0.2f, red);

    const glm::vec3 eye = position + self.up() * eyeHeight;
    // Red when something lies between the eye and the last known target position, green when the
    // way is open.
    const glm::vec4 sight = runtime().physics().segmentBlocked(eye, lastVisibleTargetPosition) ? red : green;
    draw.line(eye, lastVisibleTargetPosition, sight);
    draw.sphere(lastVisibleTargetPosition, 0.2f, sight);

    if (const SceneObject* aimed = target.get())
        draw.line(eye, aimed->position() + self.up() * targetEyeHeight, yellow);
    draw.sphere(position + self.forward() * 0.6f + self.up() * eyeHeight, 0.2f, green);

    // A quarter turn about the vertical: a forward of +z gives -x. The two blue spheres mark the
    // agent's width at eye height.
    const glm::vec3 left = glm::angleAxis(glm::radians(-90.0f), glm::vec3(0.0f, 1.0f, 0.0f)) * self.forward();
    const NavMeshAgent* legs = getComponent<NavMeshAgent>();
    const float radius = legs ? legs->radius : 0.0f;
    draw.sphere(eye + left * radius, 0.2f, blue);
    draw.sphere(eye - left * radius, 0.2f, blue);
}

// CommandNPC checks the faction itself but not whether the component is enabled, so that check
// belongs here.
void AICommands::use(PlayerController&) {
    if (isActiveAndEnabled() && factionNum == 1 && followOnUse) CommandNPC();
}

} // namespace patrol
