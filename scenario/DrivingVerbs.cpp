// The driving and walking commands: hold the car's pedals and wheel or the officer's walking input
// for a while, or steer either to an object through the physics; and the checks of the vehicle
// package and the officer's kit.

#include "engine/HeadlessHost.h"
#include "engine/InputState.h"
#include "engine/World.h"
#include "kits/firstperson/MouseLook.h"
#include "kits/firstperson/PlayerControls.h"
#include "kits/firstperson/Walker.h"
#include "kits/firstperson/WeaponHolder.h"
#include "kits/vehicle/DrivingControls.h"
#include "kits/vehicle/MobileControllerType.h"
#include "kits/vehicle/VehicleController.h"
#include "platform/object/SceneObject.h"
#include "scenario/Scenario.h"
#include "scenario/VerbKinds.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <type_traits>

namespace patrol {

namespace {

std::string metres(float value) {
    return shortestText(std::round(value * 100.0f) / 100.0f) + " m";
}

std::string framesText(std::uint64_t frames) {
    return std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

float levelDistance(glm::vec3 from, glm::vec3 to) {
    return glm::length(glm::vec2(to.x - from.x, to.z - from.z));
}

// Where `target` lies seen from `object`: degrees to the right of straight ahead, on the level.
float bearing(const SceneObject& object, glm::vec3 target) {
    const glm::vec3 local = glm::inverse(object.rotation()) * (target - object.position());
    return glm::degrees(std::atan2(local.x, local.z));
}

// The officer walks by the player's controls: the scenario holds the movement axes of the input the
// kit reads.
void setWalking(ScenarioContext& context, float x, float z) {
    context.headless().input().setAxis(PlayerControls::Names::moveSideways, x);
    context.headless().input().setAxis(PlayerControls::Names::moveAhead, z);
}

} // namespace

VehicleController* playerCar(ScenarioContext& context, std::string_view path, std::string& found) {
    VehicleController* car = context.component<VehicleController>(path, found);
    if (car && !context.component<DrivingControls>(path, found)) return nullptr;
    return car;
}

void setPedals(ScenarioContext& context, float throttle, float brake, float steer) {
    InputState& input = context.headless().input();
    input.setAxis(Input::Names::throttle, throttle);
    input.setAxis(Input::Names::brake, brake);
    input.setAxis(Input::Names::steer, steer);
}

namespace {

void release(ScenarioContext& context, VehicleController&) {
    setPedals(context, 0.0f, 0.0f, 0.0f);
}

void release(ScenarioContext& context, Walker&) {
    setWalking(context, 0.0f, 0.0f);
}

// One frame of steering the car at the target: full throttle while it may still stop in time,
// the wheel turned in proportion to how far off the target lies.
void moveTowards(ScenarioContext& context, VehicleController& car, glm::vec3 target, float radius,
                 float /*frame time*/) {
    const SceneObject& body = car.object();
    const float angle = bearing(body, target);
    const float steer = car.maxSteerAngle > 0.0f ? std::clamp(angle / car.maxSteerAngle, -1.0f, 1.0f) : 0.0f;
    const float left = std::max(levelDistance(body.position(), target) - radius * 0.5f, 0.0f);
    // Half the brake's strength in hand, so the car stops inside the radius; slow through sharp turns.
    float allowed = std::min(std::sqrt(car.brakeDeceleration * left), car.topSpeed);
    if (std::fabs(angle) > 60.0f) allowed = std::min(allowed, 5.0f);
    const float speed = car.forwardSpeed();
    setPedals(context, speed < allowed ? 1.0f : 0.0f, speed > allowed + 1.0f ? 1.0f : 0.0f, steer);
}

// One frame of walking the officer at the target, ending the last stride on it. The walker turns
// the body to the look before it walks (but while the camera orbits him idle), so the input is given
// in the axes it will walk by.
void moveTowards(ScenarioContext& context, Walker& walker, glm::vec3 target, float /*radius*/,
                 float seconds) {
    const SceneObject& body = walker.object();
    const SceneObject* look = walker.lookObject.get();
    glm::vec3 toTarget = target - body.position();
    toTarget.y = 0.0f;
    const float distance = glm::length(toTarget);
    const float stride = walker.speed() * seconds;
    if (!(distance > 1e-4f) || !(stride > 0.0f)) {
        release(context, walker);
        return;
    }
    const glm::vec3 direction = toTarget / distance * std::min(1.0f, distance / stride);
    const MouseLook* turning = look ? look->getComponent<MouseLook>() : nullptr;
    const SceneObject& axes = look && !(turning && turning->idleOrbit) ? *look : body;
    glm::vec3 right = axes.right(), ahead = axes.forward();
    right.y = ahead.y = 0.0f;
    setWalking(context, glm::dot(direction, glm::length(right) > 1e-4f ? glm::normalize(right) : right),
               glm::dot(direction, glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : ahead));
}

// Arrived: the car's brake is held so that it stops there; the next drive releases it.
void stopAt(ScenarioContext& context, VehicleController&) {
    setPedals(context, 0.0f, 1.0f, 0.0f);
}

// The mover at a path: the player's car, or a walker.
template <class Mover> Mover* moverAt(ScenarioContext& context, std::string_view path, std::string& found) {
    if constexpr (std::is_same_v<Mover, VehicleController>)
        return playerCar(context, path, found);
    else
        return context.component<Mover>(path, found);
}

void stopAt(ScenarioContext& context, Walker& walker) {
    release(context, walker);
}

// The `for 2s` at the end of a hold.
ScenarioDuration holdTime(ScenarioArguments& arguments) {
    std::optional<ScenarioArguments> tail = arguments.splitAtLast("for");
    if (!tail) {
        arguments.fail("expected how long to hold it at the end: for 2s");
        return {};
    }
    const ScenarioDuration duration = tail->duration("how long");
    if (!tail->finish()) arguments.fail(tail->error());
    return duration;
}

// `[radius R] within D` at the end of a drive-to or walk-to.
struct Approach {
    float radius = 2.0f;
    ScenarioDuration limit;
};

Approach approachLimits(ScenarioArguments& arguments, float defaultRadius) {
    std::optional<ScenarioArguments> tail = arguments.splitAtLast("within");
    if (!tail) {
        arguments.fail("expected a time limit at the end: within 20s");
        return {};
    }
    Approach approach{defaultRadius, tail->duration("a time limit")};
    if (!tail->finish()) arguments.fail(tail->error());
    if (std::optional<ScenarioArguments> radius = arguments.splitAtLast("radius")) {
        approach.radius = static_cast<float>(radius->number("a radius in metres"));
        if (!radius->finish()) arguments.fail(radius->error());
        if (arguments.ok() && !(approach.radius > 0.0f)) arguments.fail("the radius must be above 0");
    }
    return approach;
}

// ---- commands -----------------------------------------------------------------------------------

// Holds the car's pedals and wheel for a while, then lets go.
struct Drive {
    std::string path;
    float throttle = 0.0f;
    float brake = 0.0f;
    float steer = 0.0f;
    ScenarioDuration duration;

    static Drive parse(ScenarioArguments& arguments) {
        Drive drive;
        drive.duration = holdTime(arguments);
        drive.path = arguments.text("the path of a car");
        while (arguments.ok() && !arguments.empty()) {
            const std::size_t which =
                arguments.choice("throttle, brake or steer", {"throttle", "brake", "steer"});
            const double value = arguments.number("the input's value");
            const double low = which == 1 ? 0.0 : -1.0;
            if (arguments.ok() && (value < low || value > 1.0))
                arguments.fail(std::string(which == 0   ? "throttle"
                                           : which == 1 ? "brake"
                                                        : "steer") +
                               (which == 1 ? " runs from 0 to 1" : " runs from -1 to 1"));
            if (arguments.ok())
                (which == 0   ? drive.throttle
                 : which == 1 ? drive.brake
                              : drive.steer) = static_cast<float>(value);
        }
        return drive;
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        std::string found;
        if (!playerCar(context, path, found))
            return ScenarioOutcome::failed("a car at " + inQuotes(path), found);
        setPedals(context, throttle, brake, steer);
        context.step(context.frames(duration));
        // Feet off the pedals and hands off the wheel once the time is up.
        setPedals(context, 0.0f, 0.0f, 0.0f);
        return ScenarioOutcome::done();
    }
};

// Holds the officer's walking input for a while, then lets go.
struct Walk {
    std::string path;
    float x;
    float z;
    ScenarioDuration duration;

    static Walk parse(ScenarioArguments& arguments) {
        const ScenarioDuration duration = holdTime(arguments);
        const std::string path = arguments.text("the path of a walker");
        const double x = arguments.number("the input to the right, -1 to 1");
        const double z = arguments.number("the input ahead, -1 to 1");
        if (arguments.ok() && (std::fabs(x) > 1.0 || std::fabs(z) > 1.0))
            arguments.fail("walking input runs from -1 to 1");
        return {path, static_cast<float>(x), static_cast<float>(z), duration};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        std::string found;
        if (!context.component<Walker>(path, found))
            return ScenarioOutcome::failed("a walker at " + inQuotes(path), found);
        setWalking(context, x, z);
        context.step(context.frames(duration));
        setWalking(context, 0.0f, 0.0f);
        return ScenarioOutcome::done();
    }
};

// `drive-to` and `walk-to`: a car (VehicleController) or the officer (Walker) steered at an object
// through the physics, a frame at a time, until it is within the radius, either object is gone or
// the time limit is over. A walk also ends where its target hides: a trigger volume walked into,
// such as a get-in, which takes the officer's controls from the player as it hides.
template <class Mover> struct MoveTo {
    std::string path;
    std::string targetPath;
    Approach approach;

    static MoveTo parse(ScenarioArguments& arguments, float defaultRadius, std::string_view moverWhat,
                        std::string_view targetWhat) {
        const Approach approach = approachLimits(arguments, defaultRadius);
        const std::string path = arguments.text(moverWhat);
        const std::string targetPath = arguments.text(targetWhat);
        arguments.finish();
        return {path, targetPath, approach};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = inQuotes(path) + " within " + metres(approach.radius) + " of " +
                                     inQuotes(targetPath) + " within " + approach.limit.describe();
        std::string found;
        Mover* start = moverAt<Mover>(context, path, found);
        SceneObject* target = start ? context.require(targetPath, found) : nullptr;
        if (!start || !target) return ScenarioOutcome::failed(expected, found);
        const Handle<Mover> mover(start);
        const Handle<SceneObject> goal(target);
        const bool shownAtStart = target->activeInHierarchy();
        const float frameTime = static_cast<float>(1.0 / context.world().settings().framesPerSecond);
        const std::uint64_t limitFrames = context.frames(approach.limit);
        for (std::uint64_t waited = 0;; ++waited) {
            Mover* moving = mover.get();
            const SceneObject* to = goal.get();
            if (!moving || !to) {
                if (moving) release(context, *moving);
                return ScenarioOutcome::failed(expected, inQuotes(moving ? targetPath : path) +
                                                             " is gone after " + framesText(waited));
            }
            const float distance = levelDistance(moving->object().position(), to->position());
            const bool walkedInto = std::is_same_v<Mover, Walker> && shownAtStart && !to->activeInHierarchy();
            if (distance <= approach.radius || walkedInto) {
                stopAt(context, *moving);
                return ScenarioOutcome::done();
            }
            // Words only for a failure: a walk of a minute would write them three thousand times.
            const auto away = [distance] { return metres(distance) + " away"; };
            if (waited >= limitFrames) {
                release(context, *moving);
                return ScenarioOutcome::failed(expected, away() + " after " + framesText(waited));
            }
            moveTowards(context, *moving, to->position(), approach.radius, frameTime);
            if (!context.step(1)) {
                if (Mover* still = mover.get()) release(context, *still);
                return ScenarioOutcome::failed(expected,
                                               away() + " when the run ended, after " + framesText(waited));
            }
        }
    }
};

// ---- checks -------------------------------------------------------------------------------------

// The phone's way of steering the player chose in the settings.
struct MobileControlCheck {
    MobileControllerType type;

    static MobileControlCheck parse(ScenarioArguments& arguments) {
        return {static_cast<MobileControllerType>(
            arguments.choice("a control type", {"touch-screen", "gyro", "steering-wheel"}))};
    }

    ScenarioOutcome run(ScenarioContext&) const {
        if (mobileControllerType() == type) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(std::string(mobileControllerTypeName(type)),
                                       std::string(mobileControllerTypeName(mobileControllerType())));
    }
};

// The weapon slot in the officer's hand: the weapon holder on the object or below it.
struct WeaponCheck {
    std::string path;
    std::int32_t slot;

    static WeaponCheck parse(ScenarioArguments& arguments) {
        return {arguments.text("the path of the officer or his weapon holder"),
                arguments.integer("a weapon slot")};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = "slot " + std::to_string(slot) + " in hand";
        std::string found;
        const WeaponHolder* holder = context.carried<WeaponHolder>(path, found);
        if (!holder) return ScenarioOutcome::failed(expected, found);
        if (holder->currentSlot() == slot) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(expected,
                                       "slot " + std::to_string(holder->currentSlot()) + " in hand");
    }
};

// Two objects at most a distance apart, measured in space (not on the level as the moves are).
struct NearCheck {
    std::string path;
    std::string otherPath;
    float limit;

    static NearCheck parse(ScenarioArguments& arguments) {
        const std::string path = arguments.text("an object path");
        const std::string otherPath = arguments.text("the path of the other object");
        const double limit = arguments.number("a distance in metres");
        if (arguments.ok() && !(limit >= 0.0)) arguments.fail("the distance cannot be negative");
        return {path, otherPath, static_cast<float>(limit)};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = "at most " + metres(limit) + " apart";
        std::string found;
        const SceneObject* object = context.require(path, found);
        const SceneObject* other = object ? context.require(otherPath, found) : nullptr;
        if (!object || !other) return ScenarioOutcome::failed(expected, found);
        const float distance = glm::length(other->position() - object->position());
        if (distance <= limit) return ScenarioOutcome::done();
        return ScenarioOutcome::failed(expected, metres(distance) + " apart");
    }
};

} // namespace

void addDrivingVerbs(ScenarioVerbs& verbs) {
    verbs.addCommand<Drive>("drive", "drive PATH [throttle T] [brake B] [steer S] for 2s");
    verbs.addCommand<Walk>("walk", "walk PATH X Z for 2s");
    verbs.addCommand<MoveTo<VehicleController>>("drive-to", "drive-to PATH TARGET [radius 2] within 20s",
                                                2.0f, "the path of a car",
                                                "the path of the object to drive to");
    verbs.addCommand<MoveTo<Walker>>("walk-to", "walk-to PATH TARGET [radius 0.5] within 20s", 0.5f,
                                     "the path of a walker", "the path of the object to walk to");
    using CarFlag = FlagCheck<VehicleController>;
    verbs.addCheck<CarFlag>("engine", "engine PATH on|off",
                            CarFlag::Flag{"the path of a car",
                                          [](const VehicleController& car) { return car.engineRunning; },
                                          "engine running", "engine off", "on or off"});
    // Whether the car's controller takes the driver's input.
    verbs.addCheck<CarFlag>("drivable", "drivable PATH true|false",
                            CarFlag::Flag{"the path of a car",
                                          [](const VehicleController& car) { return car.enabled(); },
                                          "controller enabled", "controller disabled"});
    verbs.addCheck<MobileControlCheck>("mobile-control", "mobile-control touch-screen|gyro|steering-wheel");
    verbs.addCheck<WeaponCheck>("weapon", "weapon PATH SLOT");
    verbs.addCheck<NearCheck>("near", "near PATH OTHERPATH METRES");
}

} // namespace patrol
