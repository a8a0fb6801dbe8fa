// The commands a session recorded in the window is written in: each frame with the time it took,
// and the player's controls held from one frame to the next, by the car or the officer or by name;
// and objects turned by hand.

#include "engine/HeadlessHost.h"
#include "engine/InputState.h"
#include "engine/World.h"
#include "kits/firstperson/PlayerControls.h"
#include "kits/firstperson/Walker.h"
#include "platform/math/Angles.h"
#include "platform/object/SceneObject.h"
#include "platform/object/Text.h"
#include "scenario/Scenario.h"

#include <cmath>

namespace patrol {

namespace {

// hold PATH throttle T brake B steer S: the car's pedals and wheel.
struct HoldPedals {
    std::string path;
    float throttle, brake, steer;

    static HoldPedals parse(ScenarioArguments& arguments, std::string path) {
        HoldPedals hold{std::move(path), 0, 0, 0};
        float* values[3] = {&hold.throttle, &hold.brake, &hold.steer};
        static constexpr std::string_view names[3] = {"throttle", "brake", "steer"};
        for (int i = 0; i < 3; ++i) {
            arguments.choice(names[i], {names[i]});
            *values[i] = static_cast<float>(arguments.number("the input's value"));
            const float low = i == 1 ? 0.0f : -1.0f;
            if (arguments.ok() && (*values[i] < low || *values[i] > 1.0f))
                arguments.fail(std::string(names[i]) + (i == 1 ? " runs from 0 to 1" : " runs from -1 to 1"));
        }
        return hold;
    }
    ScenarioOutcome run(ScenarioContext& context) const {
        std::string found;
        if (!playerCar(context, path, found)) return ScenarioOutcome::failed("a car at " + inQuotes(path), found);
        setPedals(context, throttle, brake, steer);
        return ScenarioOutcome::done();
    }
};

// hold PATH move X Z: the officer's walking input, the movement axes of the controls he walks by.
struct HoldWalk {
    std::string path;
    float x, z;

    static HoldWalk parse(ScenarioArguments& arguments, std::string path) {
        arguments.word("move");
        const double x = arguments.number("the input to the right, -1 to 1");
        const double z = arguments.number("the input ahead, -1 to 1");
        if (arguments.ok() && (std::fabs(x) > 1.0 || std::fabs(z) > 1.0))
            arguments.fail("walking input runs from -1 to 1");
        return {std::move(path), static_cast<float>(x), static_cast<float>(z)};
    }
    ScenarioOutcome run(ScenarioContext& context) const {
        std::string found;
        if (!context.component<Walker>(path, found))
            return ScenarioOutcome::failed("a walker at " + inQuotes(path), found);
        context.headless().input().setAxis(PlayerControls::Names::moveSideways, x);
        context.headless().input().setAxis(PlayerControls::Names::moveAhead, z);
        return ScenarioOutcome::done();
    }
};

// axis NAME VALUE: a named axis of the player's controls, held until set again (the look and the
// scroll wheel count for the next frame), as a session recorded in the window writes what the
// player's keys, pads and touches give.
struct SetAxis {
    std::string name;
    float value;

    static SetAxis parse(ScenarioArguments& arguments) {
        std::string name = arguments.text("an axis' name");
        const double value = arguments.number("the axis' value");
        if (arguments.ok() && !std::isfinite(value)) arguments.fail("an axis' value is a finite number");
        return {std::move(name), static_cast<float>(value)};
    }
    ScenarioOutcome run(ScenarioContext& context) const {
        context.headless().input().setAxis(name, value);
        return ScenarioOutcome::done();
    }
};

// turn PATH X Y Z: the object's own rotation, in degrees (z, then x, then y).
struct Turn {
    std::string path;
    glm::vec3 degrees;

    static Turn parse(ScenarioArguments& arguments) {
        Turn turn{arguments.text("the path of an object"), glm::vec3(0.0f)};
        for (int i = 0; i < 3; ++i)
            turn.degrees[i] = static_cast<float>(arguments.number("an angle in degrees"));
        return turn;
    }
    ScenarioOutcome run(ScenarioContext& context) const {
        std::string found;
        SceneObject* object = context.require(path, found);
        if (!object) return ScenarioOutcome::failed("an object at " + inQuotes(path), found);
        object->setLocalRotation(rotationFromEuler(degrees));
        return ScenarioOutcome::done();
    }
};

// frame SECONDS: one frame of that much measured time, as the window stepped it.
struct Frame {
    float seconds;

    static Frame parse(ScenarioArguments& arguments) {
        const double seconds = arguments.number("the frame's time in seconds");
        if (arguments.ok() && !(seconds > 0.0 && seconds <= World::maxFrameSeconds))
            arguments.fail("a frame lasts more than 0 and at most " +
                           shortestText(float(World::maxFrameSeconds)) + " s");
        return {static_cast<float>(seconds)};
    }
    ScenarioOutcome run(ScenarioContext& context) const {
        context.stepMeasured(seconds);
        return ScenarioOutcome::done();
    }
};

ScenarioStep parseHold(ScenarioArguments& arguments) {
    std::string path = arguments.text("the path of a car or a walker");
    const ScenarioToken* next = arguments.peek();
    if (next && !next->quoted && next->text == "move") return parseStep<HoldWalk>(arguments, std::move(path));
    return parseStep<HoldPedals>(arguments, std::move(path));
}

} // namespace

void addSessionVerbs(ScenarioVerbs& verbs) {
    verbs.addCommand("hold", "hold PATH throttle T brake B steer S | hold PATH move X Z", parseHold);
    verbs.addCommand<SetAxis>("axis", "axis NAME VALUE");
    verbs.addCommand<Turn>("turn", "turn PATH X Y Z");
    verbs.addCommand<Frame>("frame", "frame SECONDS");
}

} // namespace patrol
