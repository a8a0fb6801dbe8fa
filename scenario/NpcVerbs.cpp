// The NPCs in a scenario: the officer's use and fire aimed at one of them, and the checks of what an
// NPC is doing, whom it is after, its faction, animation state, speed and place, and the hits a
// character has taken.

#include "engine/DebugShapes.h"
#include "engine/HeadlessHost.h"
#include "engine/InputState.h"
#include "engine/World.h"
#include "kits/firstperson/Health.h"
#include "kits/firstperson/MouseLook.h"
#include "kits/firstperson/PlayerController.h"
#include "kits/firstperson/PlayerControls.h"
#include "kits/firstperson/Weapon.h"
#include "kits/firstperson/WeaponHolder.h"
#include "npc/AI.h"
#include "platform/components/Animator.h"
#include "platform/components/CapsuleCollider.h"
#include "platform/object/SceneObject.h"
#include "scenario/Scenario.h"
#include "scenario/VerbKinds.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>

namespace patrol {

namespace {

// By AI::Routine.
constexpr std::array<std::string_view, 5> routineNames{"idle", "watching", "patrolling", "attacking",
                                                       "firing"};

// Indexes the table by the enum's number without a range check, so the order of `routineNames` has
// to follow AI::Routine, and a routine added there needs a name here too.
std::string routineName(AI::Routine routine) {
    return std::string(routineNames[static_cast<std::size_t>(routine)]);
}

// Rounds to centimetres for messages only: 3.14159 becomes 314 hundredths, then 3.14. The checks
// compare the unrounded value, so a distance of 5.004 can fail "at most 5" while both read the
// same in the message.
std::string metres(float value) {
    return shortestText(std::round(value * 100.0f) / 100.0f) + " m";
}

// The middle of what the officer aims at: a character's capsule, else the object's position.
glm::vec3 aimPoint(const SceneObject& target) {
    // The capsule's center is given in the object's own space, so it goes through the object's
    // transform to become a world position like the one returned below.
    if (const CapsuleCollider* body = target.getComponent<CapsuleCollider>())
        return target.transformPoint(body->center);
    return target.position();
}

// Turns the officer's look at the target, so that his crosshair lies on it from the next frame.
bool aimAt(PlayerController& officer, const SceneObject& target) {
    // Both the mouse-look and the camera are needed: the angles are measured from the camera's
    // position but written to the look. Without either one nothing is turned and the caller gets
    // false.
    MouseLook* look = officer.mouseLook();
    const SceneObject* eyes = officer.camera();
    if (!look || !eyes) return false;
    const glm::vec3 to = aimPoint(target) - eyes->position();
    // Yaw is measured from +z towards +x, hence x before z: a target straight along +x gives 90
    // degrees, one along +z gives 0.
    look->faceYaw(glm::degrees(std::atan2(to.x, to.z)));
    // Pitch is the height over the level distance, positive for a target above the eyes: 3 m up
    // and 3 m away gives 45 degrees.
    look->pitch = glm::degrees(std::atan2(to.y, glm::length(glm::vec2(to.x, to.z))));
    return true;
}

// The officer (a PlayerController at PATH) and an object at TARGET, or a failure saying which is
// missing.
struct Aimed {
    PlayerController* officer = nullptr;
    SceneObject* target = nullptr;
};
// Looks up both objects and turns the officer at once, as the first step of `use-on` and
// `fire-at`. When only the aiming fails, both pointers are still set and `found` alone tells of
// it, so callers must test `found` as well as the pointers.
Aimed aimed(ScenarioContext& context, const std::string& path, const std::string& targetPath,
            std::string& found) {
    Aimed parts{context.component<PlayerController>(path, found), nullptr};
    // The target is looked up only once the officer is there, so `found` keeps the first reason
    // and is not overwritten by a second one.
    if (parts.officer) parts.target = context.require(targetPath, found);
    if (parts.officer && parts.target && !aimAt(*parts.officer, *parts.target))
        found = inQuotes(path) + " has no camera with a mouse-look to aim";
    return parts;
}

// `use-on PATH TARGET`: the officer looks at the target and presses the use button for a frame; it fails
// unless his use reached the target.
struct UseOn {
    std::string path;
    std::string targetPath;

    static UseOn parse(ScenarioArguments& arguments) {
        // Braces evaluate their items from left to right, which keeps the officer's path read
        // before the target's. The order in a call's parentheses would not be guaranteed.
        return {arguments.text("the path of the officer"), arguments.text("the path of what he uses")};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = inQuotes(path) + " uses " + inQuotes(targetPath);
        std::string found;
        Aimed parts = aimed(context, path, targetPath, found);
        if (!found.empty() || !parts.officer || !parts.target)
            return ScenarioOutcome::failed(expected, found);
        // Handles are taken before the first step, since the frames run below may destroy either
        // object. After them the officer is reached through his handle and tested for null.
        const Handle<PlayerController> officer(parts.officer);
        const Handle<SceneObject> target(parts.target);
        // The count of uses so far. Only a rise above it shows that a use happened during this
        // command, as the last object used may date from an earlier one.
        const std::int32_t before = parts.officer->uses();
        context.step(1); // the look turns
        InputState& input = context.headless().input();
        // The button goes down after a frame has run with the new look, and is let go after a
        // single step, so the press does not carry over into the script's next command.
        input.setHeld(PlayerControls::Names::use, true);
        context.step(1);
        input.setHeld(PlayerControls::Names::use, false);
        const PlayerController* user = officer.get();
        // Both conditions matter: the count alone would accept a use of some other object, and the
        // last used object alone would accept an earlier use of the same target.
        if (user && user->uses() > before && user->lastUsed() == target.get()) return ScenarioOutcome::done();
        const SceneObject* used = user ? user->lastUsed() : nullptr;
        return ScenarioOutcome::failed(expected, user && user->uses() > before && used
                                                     ? "he used " + inQuotes(used->path())
                                                     : "his use reached nothing that takes it");
    }
};

// `fire-at PATH TARGET [for D]`: the officer aims at the target and holds the fire button, aiming again
// every frame, for D (one frame by default); it fails if his weapon fired no shot.
struct FireAt {
    std::string path;
    std::string targetPath;
    ScenarioDuration duration{1, true};

    static FireAt parse(ScenarioArguments& arguments) {
        FireAt fire;
        // The tail after "for" is an argument list of its own with its own error, so a bad
        // duration or a leftover word in it has to be handed to `arguments` to fail the script
        // line. Without a tail the one-frame default stands.
        if (std::optional<ScenarioArguments> tail = arguments.splitAtLast("for")) {
            fire.duration = tail->duration("how long to hold the trigger");
            if (!tail->finish()) arguments.fail(tail->error());
        }
        fire.path = arguments.text("the path of the officer");
        fire.targetPath = arguments.text("the path of what he fires at");
        return fire;
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = inQuotes(path) + " fires at " + inQuotes(targetPath);
        std::string found;
        Aimed parts = aimed(context, path, targetPath, found);
        if (!found.empty() || !parts.officer || !parts.target)
            return ScenarioOutcome::failed(expected, found);
        WeaponHolder* holder = parts.officer->holder();
        // A missing holder and an empty hand end in the same failure, before any frame is run or
        // any button pressed.
        Weapon* weapon = holder ? holder->currentWeapon() : nullptr;
        if (!weapon) return ScenarioOutcome::failed(expected, inQuotes(path) + " has no weapon in hand");
        const Handle<PlayerController> officer(parts.officer);
        const Handle<SceneObject> target(parts.target);
        // The shots are counted on the weapon in hand at the start. If the officer changes weapons
        // while firing, shots of the new one do not count, and if this one is gone at the end the
        // command fails.
        const Handle<Weapon> gun(weapon);
        const std::int32_t before = weapon->shots();
        context.step(1); // the look turns
        InputState& input = context.headless().input();
        input.setHeld(PlayerControls::Names::fire, true);
        // The first frame fires with the aim taken by `aimed`; each later one uses the aim set
        // after the frame before it. With "for" giving 3 frames, the trigger is held for 3 steps,
        // after the one step in which the look turned.
        for (std::uint64_t frame = 0, frames = context.frames(duration); frame < frames; ++frame) {
            PlayerController* shooter = officer.get();
            const SceneObject* aim = target.get();
            if (!shooter || !aim || !context.step(1)) break;
            aimAt(*shooter, *aim);
        }
        // Released after the loop however it ended, so that leaving early does not leave the
        // trigger held for the rest of the scenario.
        input.setHeld(PlayerControls::Names::fire, false);
        const Weapon* fired = gun.get();
        // Judged by the shot count alone: a firing cut short because the target vanished still
        // succeeds if a shot was fired before that.
        if (fired && fired->shots() > before) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(expected, "no shot: the weapon in hand was not ready or is gone");
    }
};

// `place PATH X Y Z`: puts the object there, as a scene's code would; an NPC's agent takes it up at
// its next move.
struct Place {
    std::string path;
    glm::vec3 position{0.0f};

    static Place parse(ScenarioArguments& arguments) {
        Place place;
        place.path = arguments.text("the path of an object");
        // The braces also fix the reading order here: x, then y, then z, as they stand in the
        // script.
        place.position = {static_cast<float>(arguments.number("x")),
                          static_cast<float>(arguments.number("y")),
                          static_cast<float>(arguments.number("z"))};
        return place;
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        std::string found;
        SceneObject* object = context.require(path, found);
        if (!object) return ScenarioOutcome::failed(inQuotes(path) + " to place", found);
        object->setPosition(position);
        return ScenarioOutcome::done();
    }
};

// `draw-debug`: one debug-drawing pass, each shape on the timeline.
struct DrawDebug {
    static DrawDebug parse(ScenarioArguments&) { return {}; }

    // Succeeds even if there was nothing to draw. What was drawn shows only in the "debug"
    // entries, one for each shape in the order the host returned them.
    ScenarioOutcome run(ScenarioContext& context) const {
        World& world = context.world();
        for (const DebugShapes::Shape& shape : context.headless().drawDebugShapes(world))
            world.record("debug", DebugShapes::describe(shape));
        return ScenarioOutcome::done();
    }
};

// ---- checks -------------------------------------------------------------------------------------

struct RoutineCheck {
    std::string path;
    AI::Routine routine;

    static RoutineCheck parse(ScenarioArguments& arguments) {
        const std::string path = arguments.text("the path of an NPC");
        // The choice gives the word's position in `routineNames`, which is cast straight to the
        // enum below: "patrolling" is 2. This is the reverse of `routineName` and rests on the
        // same order.
        const std::size_t routine =
            arguments.choice("a routine", routineNames);
        return {path, static_cast<AI::Routine>(routine)};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        std::string found;
        const AI* npc = context.component<AI>(path, found);
        if (!npc) return ScenarioOutcome::failed(routineName(routine), found);
        if (npc->routine() == routine) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(routineName(routine), routineName(npc->routine()));
    }
};

// Checks whom the NPC is after by comparing objects, not path texts, so the script may name the
// target by whatever path leads to that same object.
struct TargetCheck {
    std::string path;
    std::string targetPath; // empty: none

    static TargetCheck parse(ScenarioArguments& arguments) {
        const std::string path = arguments.text("the path of an NPC");
        const std::string target = arguments.text("the path of its target, or none");
        // The word none is turned into an empty path, which stands for "no target" in `run`. An
        // object whose whole path is "none" therefore cannot be named as a target.
        return {path, target == "none" ? std::string() : target};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = targetPath.empty() ? "no target" : inQuotes(targetPath);
        std::string found;
        const AI* npc = context.component<AI>(path, found);
        if (!npc) return ScenarioOutcome::failed(expected, found);
        const SceneObject* target = npc->target.get();
        // With no path given, the check passes only when there is no target. Otherwise the target
        // must exist before it is compared: a path that finds nothing could else equal an absent
        // target, null to null.
        if (targetPath.empty() ? !target : target && target == context.object(targetPath))
            return ScenarioOutcome::done();
        return ScenarioOutcome::failed(expected, target ? inQuotes(target->path()) : "no target");
    }
};

// Compares the NPC's faction number exactly. An NPC that is not found fails with the reason from
// the lookup rather than with a number.
struct FactionCheck {
    std::string path;
    std::int32_t faction;

    static FactionCheck parse(ScenarioArguments& arguments) {
        return {arguments.text("the path of an NPC"), arguments.integer("a faction")};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = "faction " + std::to_string(faction);
        std::string found;
        const AI* npc = context.component<AI>(path, found);
        if (!npc) return ScenarioOutcome::failed(expected, found);
        if (npc->factionNum == faction) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(expected, "faction " + std::to_string(npc->factionNum));
    }
};

// The "AnimState" of the NPC's animated model.
struct AnimStateCheck {
    std::string path;
    std::int32_t state;

    static AnimStateCheck parse(ScenarioArguments& arguments) {
        return {arguments.text("the path of an NPC"), arguments.integer("an animation state")};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = "AnimState " + std::to_string(state);
        std::string found;
        const AI* npc = context.component<AI>(path, found);
        if (!npc) return ScenarioOutcome::failed(expected, found);
        // The NPC refers to its animator through a handle that may be empty, so this case has its
        // own message, apart from a missing NPC and from a wrong state.
        const Animator* animator = npc->AnimatorComponent.get();
        if (!animator) return ScenarioOutcome::failed(expected, inQuotes(path) + " has no animated model");
        const int now = animator->integer("AnimState");
        if (now == state) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(expected, "AnimState " + std::to_string(now));
    }
};

// The speed of the NPC's current travel order, m/s: 0 standing, its walking or its running speed.
struct SpeedCheck {
    std::string path;
    float speed;

    static SpeedCheck parse(ScenarioArguments& arguments) {
        const std::string path = arguments.text("the path of an NPC");
        return {path, static_cast<float>(arguments.number("a speed in m/s"))};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = shortestText(speed) + " m/s";
        std::string found;
        const AI* npc = context.component<AI>(path, found);
        if (!npc) return ScenarioOutcome::failed(expected, found);
        // The tolerance absorbs float rounding, not real differences: against a speed of 3.5,
        // 3.5004 passes and 3.502 fails.
        if (std::fabs(npc->speedAmt - speed) < 1e-3f) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(expected, shortestText(npc->speedAmt) + " m/s");
    }
};

// `distance PATH OTHERPATH|X Y Z at-most|at-least M`: across the level, heights aside.
struct DistanceCheck {
    std::string path;
    std::string otherPath; // empty: the point
    glm::vec3 point{0.0f};
    bool atMost = true;
    float metresLimit = 0.0f;

    static DistanceCheck parse(ScenarioArguments& arguments) {
        DistanceCheck check;
        check.path = arguments.text("the path of an object");
        const ScenarioToken* next = arguments.peek();
        double x = 0;
        // Decides between a point and a path by looking at the next word without taking it, so `x`
        // is only a probe and the number is read again below. The scan accepts a word that merely
        // begins with a number, so a path such as 2ndFloor must be quoted to be taken as a path.
        if (next && !next->quoted && std::sscanf(next->text.c_str(), "%lf", &x) == 1) {
            check.point = {static_cast<float>(arguments.number("x")),
                           static_cast<float>(arguments.number("y")),
                           static_cast<float>(arguments.number("z"))};
        } else {
            check.otherPath = arguments.text("the path of another object, or a point X Y Z");
        }
        check.atMost = arguments.choice("at-most or at-least", {"at-most", "at-least"}) == 0;
        check.metresLimit = static_cast<float>(arguments.number("a distance in metres"));
        return check;
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string to = otherPath.empty()
                                   ? "(" + shortestText(point.x) + ", " + shortestText(point.y) + ", " +
                                         shortestText(point.z) + ")"
                                   : inQuotes(otherPath);
        const std::string expected =
            std::string(atMost ? "at most " : "at least ") + metres(metresLimit) + " from " + to;
        std::string found;
        const SceneObject* object = context.require(path, found);
        // The second object is looked up only if the first was found and a path was given, so
        // `found` keeps the first failure, and a null `other` with an empty path means the point
        // is used.
        const SceneObject* other = object && !otherPath.empty() ? context.require(otherPath, found) : nullptr;
        if (!object || (!otherPath.empty() && !other)) return ScenarioOutcome::failed(expected, found);
        const glm::vec3 from = object->position(), at = other ? other->position() : point;
        // Only x and z count: from (0, 0, 0) to (3, 10, 4) the distance is 5, whatever the height
        // between them.
        const float distance = glm::length(glm::vec2(at.x - from.x, at.z - from.z));
        // Both limits are inclusive, so a distance exactly at the limit passes either way.
        if (atMost ? distance <= metresLimit : distance >= metresLimit) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(expected, metres(distance));
    }
};

// `hits PATH [at-least] N`: the hits a character's Health has taken; `down PATH true|false`: whether
// they took it to 0.
struct HitsCheck {
    std::string path;
    bool atLeast = false;
    std::int32_t hits = 0;

    static HitsCheck parse(ScenarioArguments& arguments) {
        HitsCheck check;
        check.path = arguments.text("the path of a character");
        const ScenarioToken* next = arguments.peek();
        // Only the unquoted word counts as the option. Peeking leaves it in place, so it must be
        // taken by the `word` call below before the number can be read.
        check.atLeast = next && !next->quoted && next->text == "at-least";
        if (check.atLeast) arguments.word("at-least");
        check.hits = arguments.integer("a number of hits");
        return check;
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = (atLeast ? "at least " : "") + std::to_string(hits) + " hits";
        std::string found;
        const Health* health = context.component<Health>(path, found);
        if (!health) return ScenarioOutcome::failed(expected, found);
        const std::int32_t taken = health->hitsTaken();
        // Without at-least the number must match exactly: after 3 hits, "hits PATH 2" fails and
        // "hits PATH at-least 2" passes. A character without Health fails earlier, even when 0
        // hits are expected.
        if (atLeast ? taken >= hits : taken == hits) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(expected, std::to_string(taken) + " hits");
    }
};

} // namespace

// Ties each verb's name to the struct that parses and runs it. Verbs that act on the scene are
// added as commands, those that only look at it as checks. The second text is the usage line and
// is written by hand, so a change to a `parse`, or to `routineNames`, has to be repeated here.
void addNpcVerbs(ScenarioVerbs& verbs) {
    verbs.addCommand<UseOn>("use-on", "use-on PATH TARGET");
    verbs.addCommand<FireAt>("fire-at", "fire-at PATH TARGET [for 1s]");
    verbs.addCommand<Place>("place", "place PATH X Y Z");
    verbs.addCommand<DrawDebug>("draw-debug", "draw-debug");
    verbs.addCheck<RoutineCheck>("routine", "routine PATH idle|watching|patrolling|attacking|firing");
    verbs.addCheck<TargetCheck>("target", "target PATH OTHERPATH|none");
    verbs.addCheck<FactionCheck>("faction", "faction PATH N");
    verbs.addCheck<AnimStateCheck>("anim-state", "anim-state PATH N");
    verbs.addCheck<SpeedCheck>("speed", "speed PATH M_PER_S");
    verbs.addCheck<DistanceCheck>("distance", "distance PATH OTHERPATH|X Y Z at-most|at-least METRES");
    verbs.addCheck<HitsCheck>("hits", "hits PATH [at-least] N");
    // This verb needs no struct of its own: the first function reads the flag, and the last gives
    // a detail such as " with 35 hit points", whose leading space lets it follow another word.
    verbs.addCheck<FlagCheck<Health>>(
        "down", "down PATH true|false",
        FlagCheck<Health>::Flag{
            "the path of a character", [](const Health& health) { return health.down(); }, "down", "up",
            "true or false",
            [](const Health& health) { return " with " + shortestText(health.hitPoints) + " hit points"; }});
}

} // namespace patrol
