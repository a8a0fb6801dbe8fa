// The driving and walking commands: hold the car's pedals and wheel or the officer's walking input
// for a while, or steer either to an object through the physics; and the checks of the vehicle
// package and the officer's kit.

#include "app/Scenario.h"
#include "engine/World.h"
#include "kits/firstperson/Walker.h"
#include "kits/firstperson/WeaponHolder.h"
#include "kits/vehicle/MobileControllerType.h"
#include "kits/vehicle/VehicleController.h"
#include "platform/object/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace patrol {

namespace {

std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Rounds to centimetres for messages: 3.14159 becomes 314.159, then 314, then 3.14. Comparisons
// use the unrounded value, so a distance of 2.004 fails a limit of 2 though both are worded alike.
std::string metres(float value) {
    return scenarioNumber(std::round(value * 100.0f) / 100.0f) + " m";
}

std::string framesText(std::uint64_t frames) {
    return std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

// The component of type T on the object at `path`, or null with `found` saying what is missing.
template <class T> T* componentAt(ScenarioContext& context, const std::string& path, std::string& found) {
    // There are two ways to fail, each with its own words: the lookup fills `found` when the
    // object is missing, and the line below does so when the object lacks the component.
    SceneObject* object = context.require(path, found);
    if (!object) return nullptr;
    T* component = object->getComponent<T>();
    if (!component) found = inQuotes(path) + " has no " + T::componentType().name();
    return component;
}

// Height is left out, so a target on a slope or a raised pivot does not keep the mover from
// arriving. From (0, 0, 0) to (3, 10, 4) this gives 5.
float levelDistance(glm::vec3 from, glm::vec3 to) {
    return glm::length(glm::vec2(to.x - from.x, to.z - from.z));
}

// Where `target` lies seen from `object`: degrees to the right of straight ahead, on the level.
float bearing(const SceneObject& object, glm::vec3 target) {
    // Turning the offset back by the object's rotation puts it on the object's own axes, with x to
    // the right and z ahead. An offset of (1, 0, 1) gives 45 degrees, (-1, 0, 0) gives -90, and a
    // target directly behind lies at 180 one way or the other.
    const glm::vec3 local = glm::inverse(object.rotation()) * (target - object.position());
    return glm::degrees(std::atan2(local.x, local.z));
}

// Lets go of all three inputs, so the car is neither driven nor braked by them. The inputs keep
// their values until something writes them, which is why the commands call this at their end.
void release(VehicleController& car) {
    car.throttle = 0.0f;
    car.steer = 0.0f;
    car.brake = 0.0f;
}

void release(Walker& walker) {
    walker.moveX = 0.0f;
    walker.moveZ = 0.0f;
}

// One frame of steering the car at the target: full throttle while it may still stop in time,
// the wheel turned in proportion to how far off the target lies.
void steerTowards(VehicleController& car, glm::vec3 target, float radius) {
    const SceneObject& body = car.object();
    const float angle = bearing(body, target);
    // With a largest angle of 40 degrees, a target 20 degrees to the right gives 0.5, and from 40
    // degrees on the wheel is at its stop. A car that cannot steer gets 0, which also avoids a
    // division by zero.
    car.steer = car.maxSteerAngle > 0.0f ? std::clamp(angle / car.maxSteerAngle, -1.0f, 1.0f) : 0.0f;
    // Aims at half the radius: at 10 m with a radius of 2, 9 m are left. With a deceleration of 8
    // the speed allowed is the root of 72, about 8.5, from which full braking needs 72 / 16 = 4.5
    // m. The floor of 0 keeps the square root defined once the car is closer than that.
    const float left = std::max(levelDistance(body.position(), target) - radius * 0.5f, 0.0f);
    // Half the brake's strength in hand, so the car stops inside the radius; slow through sharp turns.
    float allowed = std::min(std::sqrt(car.brakeDeceleration * left), car.topSpeed);
    // The lower of the two limits holds, so near the target the stopping speed can still be below
    // 5.
    if (std::fabs(angle) > 60.0f) allowed = std::min(allowed, 5.0f);
    const float speed = car.forwardSpeed();
    // Between the allowed speed and 1 above it neither pedal is used, which keeps the car from
    // switching between throttle and brake each frame. If 8.5 is allowed, it accelerates at 8,
    // rolls at 9 and brakes at 10.
    car.throttle = speed < allowed ? 1.0f : 0.0f;
    car.brake = speed > allowed + 1.0f ? 1.0f : 0.0f;
}

// One frame of walking the officer at the target, ending the last stride on it.
void walkTowards(Walker& walker, glm::vec3 target, float seconds) {
    const SceneObject& body = walker.object();
    glm::vec3 toTarget = target - body.position();
    toTarget.y = 0.0f;
    const float distance = glm::length(toTarget);
    // How far one frame at full input carries the walker, which is the measure for shortening the
    // last step.
    const float stride = walker.speed * seconds;
    // Both values are divisors below, so a walker already on the spot or one with no speed stops
    // here. Written as negations, the tests also catch NaN.
    if (!(distance > 1e-4f) || !(stride > 0.0f)) {
        release(walker);
        return;
    }
    // A unit vector towards the target, shortened when less than a stride is left. With a stride
    // of 0.06 m and 0.03 m to go the input is halved, so the walker does not overshoot and turn
    // back.
    const glm::vec3 direction = toTarget / distance * std::min(1.0f, distance / stride);
    // The input is relative to the body, so the world direction is split along its right and
    // forward axes. They are flattened and brought back to length 1, or a tilted body would get
    // too little input.
    glm::vec3 right = body.right(), ahead = body.forward();
    right.y = ahead.y = 0.0f;
    // An axis that points almost straight up has next to no level part and cannot be normalized;
    // left as it is, it gives an input near 0.
    walker.moveX = glm::dot(direction, glm::length(right) > 1e-4f ? glm::normalize(right) : right);
    walker.moveZ = glm::dot(direction, glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : ahead);
}

// The `for 2s` at the end of a hold.
std::optional<ScenarioDuration> holdTime(ScenarioArguments& arguments) {
    // Takes the time off the end before the caller reads the rest, so `drive` can read its inputs
    // until nothing is left. A missing "for" gives no value and a failed read, and the callers
    // test for both.
    std::optional<ScenarioArguments> tail = arguments.splitAtLast("for");
    if (!tail) {
        arguments.fail("expected how long to hold it at the end: for 2s");
        return std::nullopt;
    }
    const ScenarioDuration duration = tail->duration("how long");
    // The tail has an error of its own, which has to be passed on. The duration is returned even
    // then, so callers must also look at arguments.ok().
    if (!tail->finish()) arguments.fail(tail->error());
    return duration;
}

// `[radius R] within D` at the end of a drive-to or walk-to.
struct Approach {
    // Used only when no other radius is given; approachLimits puts the default of the calling
    // command here.
    float radius = 2.0f;
    ScenarioDuration limit;
};

std::optional<Approach> approachLimits(ScenarioArguments& arguments, float defaultRadius) {
    // The parts come off from the back: in "CAR GATE radius 3 within 20s" first the 20s, then the
    // 3, which leaves the two paths for the caller. The other way round, the radius would take the
    // time limit with it.
    std::optional<ScenarioArguments> tail = arguments.splitAtLast("within");
    if (!tail) {
        arguments.fail("expected a time limit at the end: within 20s");
        return std::nullopt;
    }
    Approach approach{defaultRadius, tail->duration("a time limit")};
    if (!tail->finish()) arguments.fail(tail->error());
    if (std::optional<ScenarioArguments> radius = arguments.splitAtLast("radius")) {
        approach.radius = static_cast<float>(radius->number("a radius in metres"));
        if (!radius->finish()) arguments.fail(radius->error());
        // A radius of 0 could hardly be met by a moving object, and the negated test refuses NaN
        // as well.
        if (arguments.ok() && !(approach.radius > 0.0f)) arguments.fail("the radius must be above 0");
    }
    return approach;
}

// Arrived ends the approach well and Gone ends it at once as a failure, while OnTheWay asks for
// another frame.
enum class Progress { Arrived, OnTheWay, Gone };

// Steps frames, one `steer` a frame, until `check` finds the mover arrived, or either object gone,
// or the limit over; `check` words where the mover is for a failure.
template <class Check, class Steer, class GiveUp>
ScenarioOutcome approachFrames(ScenarioContext& context, const ScenarioDuration& limit, Check check,
                               Steer steer, GiveUp giveUp) {
    // Shared by `drive-to` and `walk-to`, which supply what to look for, how to steer for one
    // frame and how to let go of the controls. The limit is turned into frames once, at the start.
    const std::uint64_t limitFrames = context.frames(limit);
    std::uint64_t waited = 0;
    std::string found;
    // The check comes before the steering, so a mover already in place succeeds without a frame.
    // With a limit of 3 frames there are up to four checks and three steered frames.
    for (Progress progress = check(found); progress != Progress::Arrived; progress = check(found)) {
        // Gone has to be sorted out before `steer` runs, because the steering callbacks use their
        // handles without testing them.
        if (progress == Progress::Gone || waited >= limitFrames) {
            giveUp();
            // What was expected stays empty here, as only the caller can word it; both callers
            // fill it in on failure.
            return ScenarioOutcome::failed({}, found + " after " + framesText(waited));
        }
        steer();
        // The run can end in the middle of an approach. The controls are let go then too, and
        // `found` still tells the position seen before this step.
        if (!context.step(1)) {
            giveUp();
            return ScenarioOutcome::failed({}, found + " when the run ended, after " + framesText(waited));
        }
        ++waited;
    }
    // Nothing is released here: on arrival the check has already left the controls as its command
    // wants them, and a release would undo the brake held by `drive-to`.
    return ScenarioOutcome::done();
}

} // namespace

void addDrivingVerbs(ScenarioVerbs& verbs) {
    verbs.addCommand("drive", "drive PATH [throttle T] [brake B] [steer S] for 2s",
                     [](ScenarioArguments& arguments) -> ScenarioStep {
                         // Must come before the other reads, because the loop below runs to the
                         // end of what is left.
                         const std::optional<ScenarioDuration> duration = holdTime(arguments);
                         const std::string path = arguments.text("the path of a car");
                         // Indexed by the position in the choice list: throttle, brake, steer.
                         // Inputs not named stay 0 and are written as 0, so a new `drive` also
                         // lets go of a brake held earlier. If an input is named twice, the later
                         // value counts.
                         float pedals[3] = {0.0f, 0.0f, 0.0f};
                         while (arguments.ok() && !arguments.empty()) {
                             const std::size_t which =
                                 arguments.choice("throttle, brake or steer", {"throttle", "brake", "steer"});
                             const double value = arguments.number("the input's value");
                             // Only the brake starts at 0; throttle and steering also take
                             // negative values, down to -1.
                             const double low = which == 1 ? 0.0 : -1.0;
                             if (arguments.ok() && (value < low || value > 1.0))
                                 arguments.fail(std::string(which == 0   ? "throttle"
                                                            : which == 1 ? "brake"
                                                                         : "steer") +
                                                (which == 1 ? " runs from 0 to 1" : " runs from -1 to 1"));
                             if (arguments.ok()) pedals[which] = static_cast<float>(value);
                         }
                         // The duration is dereferenced below, so a line without one must not get
                         // that far.
                         if (!arguments.ok() || !duration) return {};
                         return [path, throttle = pedals[0], brake = pedals[1], steer = pedals[2],
                                 duration = *duration](ScenarioContext& context) {
                             std::string found;
                             VehicleController* car = componentAt<VehicleController>(context, path, found);
                             if (!car) return ScenarioOutcome::failed("a car at " + inQuotes(path), found);
                             // The car may be destroyed during the frames stepped below, so the
                             // raw pointer is not used after them; the handle is asked again.
                             const Handle<VehicleController> held(car);
                             car->throttle = throttle;
                             car->brake = brake;
                             car->steer = steer;
                             // The inputs were set before the first frame and hold for the whole
                             // time. The result of the step is not looked at, so a game that quits
                             // meanwhile ends the hold without failing the command.
                             context.step(context.frames(duration));
                             // Feet off the pedals and hands off the wheel once the time is up.
                             if (VehicleController* still = held.get()) release(*still);
                             return ScenarioOutcome::done();
                         };
                     });

    verbs.addCommand("walk", "walk PATH X Z for 2s", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::optional<ScenarioDuration> duration = holdTime(arguments);
        const std::string path = arguments.text("the path of a walker");
        const double x = arguments.number("the input to the right, -1 to 1");
        const double z = arguments.number("the input ahead, -1 to 1");
        // Each axis is judged by itself, so a full diagonal of 1 and 1 is accepted.
        if (arguments.ok() && (std::fabs(x) > 1.0 || std::fabs(z) > 1.0))
            arguments.fail("walking input runs from -1 to 1");
        if (!arguments.ok() || !duration) return {};
        return [path, x = static_cast<float>(x), z = static_cast<float>(z),
                duration = *duration](ScenarioContext& context) {
            std::string found;
            Walker* walker = componentAt<Walker>(context, path, found);
            if (!walker) return ScenarioOutcome::failed("a walker at " + inQuotes(path), found);
            const Handle<Walker> held(walker);
            walker->moveX = x;
            walker->moveZ = z;
            // As with `drive`, the input is held over these frames and let go afterwards, if the
            // walker still exists.
            context.step(context.frames(duration));
            if (Walker* still = held.get()) release(*still);
            return ScenarioOutcome::done();
        };
    });

    verbs.addCommand("drive-to", "drive-to PATH TARGET [radius 2] within 20s",
                     [](ScenarioArguments& arguments) -> ScenarioStep {
                         const std::optional<Approach> approach = approachLimits(arguments, 2.0f);
                         const std::string path = arguments.text("the path of a car");
                         const std::string targetPath = arguments.text("the path of the object to drive to");
                         // Words left over make the command fail here, as do a missing limit and a
                         // failed read. After this the approach can be dereferenced.
                         if (!arguments.finish() || !approach) return {};
                         return [path, targetPath, approach = *approach](ScenarioContext& context) {
                             const std::string expected =
                                 inQuotes(path) + " within " + metres(approach.radius) + " of " +
                                 inQuotes(targetPath) + " within " + approach.limit.describe();
                             std::string found;
                             VehicleController* start = componentAt<VehicleController>(context, path, found);
                             // The target is looked up only once the car is found, so that `found`
                             // keeps the reason for the first failure.
                             SceneObject* target = start ? context.require(targetPath, found) : nullptr;
                             if (!start || !target) return ScenarioOutcome::failed(expected, found);
                             // Both objects are held by handles, since either can disappear while
                             // the approach steps its frames.
                             const Handle<VehicleController> car(start);
                             const Handle<SceneObject> goal(target);
                             // The callbacks may refer to the locals around them because
                             // approachFrames calls them before it returns and keeps none of them.
                             ScenarioOutcome outcome = approachFrames(
                                 context, approach.limit,
                                 [&](std::string& where) {
                                     VehicleController* driven = car.get();
                                     SceneObject* to = goal.get();
                                     // The message names whichever of the two is missing, and the
                                     // car if both are.
                                     if (!driven || !to) {
                                         where = inQuotes(driven ? targetPath : path) + " is gone";
                                         return Progress::Gone;
                                     }
                                     const float distance =
                                         levelDistance(driven->object().position(), to->position());
                                     where = metres(distance) + " away";
                                     // Judged by the unrounded distance. The steering aims at half
                                     // the radius, so the car is normally still slowing down when
                                     // it crosses this line.
                                     if (distance > approach.radius) return Progress::OnTheWay;
                                     // Arrived: the brake is held so the car stops here; the next drive
                                     // releases it.
                                     driven->throttle = 0.0f;
                                     driven->steer = 0.0f;
                                     driven->brake = 1.0f;
                                     return Progress::Arrived;
                                 },
                                 [&] { steerTowards(*car.get(), goal.get()->position(), approach.radius); },
                                 [&] {
                                     // When the approach fails the car is released and not braked.
                                     // It may be the very thing that has gone, hence the test.
                                     if (VehicleController* driven = car.get()) release(*driven);
                                 });
                             if (!outcome.ok) outcome.expected = expected;
                             return outcome;
                         };
                     });

    verbs.addCommand(
        "walk-to", "walk-to PATH TARGET [radius 0.5] within 20s",
        [](ScenarioArguments& arguments) -> ScenarioStep {
            // The default radius is smaller than a car's, as a walker can end its last stride on
            // the target itself.
            const std::optional<Approach> approach = approachLimits(arguments, 0.5f);
            const std::string path = arguments.text("the path of a walker");
            const std::string targetPath = arguments.text("the path of the object to walk to");
            if (!arguments.finish() || !approach) return {};
            return [path, targetPath, approach = *approach](ScenarioContext& context) {
                const std::string expected = inQuotes(path) + " within " + metres(approach.radius) + " of " +
                                             inQuotes(targetPath) + " within " + approach.limit.describe();
                std::string found;
                Walker* start = componentAt<Walker>(context, path, found);
                SceneObject* target = start ? context.require(targetPath, found) : nullptr;
                if (!start || !target) return ScenarioOutcome::failed(expected, found);
                const Handle<Walker> walker(start);
                const Handle<SceneObject> goal(target);
                // The length of one stepped frame, 0.02 s at 50 frames per second. walkTowards
                // needs it to know how far a stride reaches.
                const float frameTime = static_cast<float>(1.0 / context.world().settings().framesPerSecond);
                ScenarioOutcome outcome = approachFrames(
                    context, approach.limit,
                    [&](std::string& where) {
                        Walker* walking = walker.get();
                        SceneObject* to = goal.get();
                        if (!walking || !to) {
                            where = inQuotes(walking ? targetPath : path) + " is gone";
                            return Progress::Gone;
                        }
                        const float distance = levelDistance(walking->object().position(), to->position());
                        where = metres(distance) + " away";
                        if (distance > approach.radius) return Progress::OnTheWay;
                        // Letting go of the input is enough here, whereas `drive-to` has to hold
                        // the brake to stop the car.
                        release(*walking);
                        return Progress::Arrived;
                    },
                    [&] { walkTowards(*walker.get(), goal.get()->position(), frameTime); },
                    [&] {
                        if (Walker* walking = walker.get()) release(*walking);
                    });
                // Adds the wording that approachFrames left empty.
                if (!outcome.ok) outcome.expected = expected;
                return outcome;
            };
        });

    verbs.addCheck("engine", "engine PATH on|off", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::string path = arguments.text("the path of a car");
        const bool running = arguments.boolean("on or off");
        // This check, like the others below, only reads the state, so `until` can repeat it after
        // each frame without changing the run.
        return [path, running](ScenarioContext& context) {
            const std::string expected = running ? "engine running" : "engine off";
            std::string found;
            const VehicleController* car = componentAt<VehicleController>(context, path, found);
            // A missing car fails the check even when "off" is expected; it does not pass for an
            // engine at rest.
            if (!car) return ScenarioOutcome::failed(expected, found);
            if (car->engineRunning == running) return ScenarioOutcome::done();
            return ScenarioOutcome::failed(expected, car->engineRunning ? "engine running" : "engine off");
        };
    });

    verbs.addCheck("drivable", "drivable PATH true|false", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::string path = arguments.text("the path of a car");
        const bool enabled = arguments.boolean("true or false");
        return [path, enabled](ScenarioContext& context) {
            const std::string expected = enabled ? "controller enabled" : "controller disabled";
            std::string found;
            const VehicleController* car = componentAt<VehicleController>(context, path, found);
            if (!car) return ScenarioOutcome::failed(expected, found);
            // Compares the controller's own enabled flag. Whether the engine runs is a separate
            // question, for the `engine` check.
            if (car->enabled() == enabled) return ScenarioOutcome::done();
            return ScenarioOutcome::failed(expected,
                                           car->enabled() ? "controller enabled" : "controller disabled");
        };
    });

    verbs.addCheck("mobile-control", "mobile-control touch-screen|gyro|steering-wheel",
                   [](ScenarioArguments& arguments) -> ScenarioStep {
                       // The position in this list is cast to the enumeration, so the names must
                       // stay in the order of its values.
                       const std::size_t which =
                           arguments.choice("a control type", {"touch-screen", "gyro", "steering-wheel"});
                       const auto type = static_cast<MobileControllerType>(which);
                       // The control type belongs to no single object, so the check takes no path
                       // and does not use the context.
                       return [type](ScenarioContext&) {
                           if (mobileControllerType() == type) return ScenarioOutcome::done();
                           return ScenarioOutcome::failed(
                               std::string(mobileControllerTypeName(type)),
                               std::string(mobileControllerTypeName(mobileControllerType())));
                       };
                   });

    verbs.addCheck("weapon", "weapon PATH SLOT", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::string path = arguments.text("the path of a weapon holder");
        const std::int32_t slot = arguments.integer("a weapon slot");
        return [path, slot](ScenarioContext& context) {
            const std::string expected = "slot " + std::to_string(slot) + " in hand";
            std::string found;
            const WeaponHolder* holder = componentAt<WeaponHolder>(context, path, found);
            if (!holder) return ScenarioOutcome::failed(expected, found);
            // The slot is compared as a plain number. One that the holder does not have is no
            // error of the script; the check just fails and tells which slot is in hand.
            if (holder->currentWeapon() == slot) return ScenarioOutcome::done();
            return ScenarioOutcome::failed(expected,
                                           "slot " + std::to_string(holder->currentWeapon()) + " in hand");
        };
    });

    verbs.addCheck("near", "near PATH OTHERPATH METRES", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::string path = arguments.text("an object path");
        const std::string otherPath = arguments.text("the path of the other object");
        const double limit = arguments.number("a distance in metres");
        // Zero is allowed and asks for the same position. The negated test also refuses NaN, which
        // no distance could satisfy.
        if (arguments.ok() && !(limit >= 0.0)) arguments.fail("the distance cannot be negative");
        return [path, otherPath, limit = static_cast<float>(limit)](ScenarioContext& context) {
            const std::string expected = "at most " + metres(limit) + " apart";
            std::string found;
            const SceneObject* object = context.require(path, found);
            const SceneObject* other = object ? context.require(otherPath, found) : nullptr;
            if (!object || !other) return ScenarioOutcome::failed(expected, found);
            // Height counts here, unlike in `drive-to` and `walk-to`. Objects at (0, 0, 0) and (3,
            // 12, 4) are 13 m apart, though only 5 m on the level, so an arrived mover can still
            // fail this check.
            const float distance = glm::length(other->position() - object->position());
            if (distance <= limit) return ScenarioOutcome::done();
            return ScenarioOutcome::failed(expected, metres(distance) + " apart");
        };
    });
}

} // namespace patrol
