// The commands a session recorded in the window is written in: the player's controls held from one
// frame to the next, and the officer's turns, each taking no frame of its own.

#include "app/Scenario.h"
#include "kits/firstperson/Walker.h"
#include "kits/vehicle/VehicleController.h"
#include "platform/object/SceneObject.h"

#include <glm/gtx/euler_angles.hpp>

namespace patrol {

namespace {

// Registers two commands that set state on an object found by its path when the step runs. `hold`
// checks its inputs' ranges while parsing, then its step writes them to a Walker or a
// VehicleController; `turn` sets a local rotation. Each step finishes at once, and nothing here
// sets the inputs back, so letting go takes another `hold` with zeros.
std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

} // namespace

void addSessionVerbs(ScenarioVerbs& verbs) {
    // hold PATH throttle T brake B steer S | hold PATH move X Z
    verbs.addCommand(
        "hold", "hold PATH throttle T brake B steer S | hold PATH move X Z",
        [](ScenarioArguments& arguments) -> ScenarioStep {
            const std::string path = arguments.text("the path of a car or a walker");
            // Only looks ahead, without consuming the word, and tolerates the arguments having run
            // out. A quoted "move" does not select the walking form.
            const bool walking =
                arguments.peek() && !arguments.peek()->quoted && arguments.peek()->text == "move";
            // Holds right and ahead for a walker, or throttle, brake and steer for a car; the
            // meaning of a slot depends on the form parsed.
            float values[3] = {0.0f, 0.0f, 0.0f};
            if (walking) {
                arguments.word("move");
                values[0] = static_cast<float>(arguments.number("the input to the right, -1 to 1"));
                values[1] = static_cast<float>(arguments.number("the input ahead, -1 to 1"));
                // Tested only while parsing has succeeded, so a number that could not be read is
                // not judged by its range as well.
                if (arguments.ok() && (std::fabs(values[0]) > 1.0f || std::fabs(values[1]) > 1.0f))
                    arguments.fail("walking input runs from -1 to 1");
            } else {
                static constexpr std::string_view names[3] = {"throttle", "brake", "steer"};
                for (int i = 0; i < 3; ++i) {
                    // A list of one word makes it a required keyword, which fixes the order:
                    // `throttle 1 brake 0 steer -0.5` fills the array with 1, 0, -0.5.
                    arguments.choice(names[i], {names[i]});
                    values[i] = static_cast<float>(arguments.number("the input's value"));
                    // Index 1 is the brake, the one input with no negative side: -0.2 is refused
                    // for it but accepted for steer.
                    const float low = i == 1 ? 0.0f : -1.0f;
                    if (arguments.ok() && (values[i] < low || values[i] > 1.0f))
                        arguments.fail(std::string(names[i]) +
                                       (i == 1 ? " runs from 0 to 1" : " runs from -1 to 1"));
                }
            }
            if (!arguments.finish()) return {};
            return [path, walking, values = std::to_array(values)](ScenarioContext& context) {
                std::string found;
                SceneObject* object = context.require(path, found);
                if (walking) {
                    // A missing object also leaves this null, so one test covers both failures and
                    // the message tells them apart.
                    Walker* walker = object ? object->getComponent<Walker>() : nullptr;
                    if (!walker)
                        return ScenarioOutcome::failed("a walker at " + inQuotes(path),
                                                       object ? inQuotes(path) + " has no Walker" : found);
                    walker->moveX = values[0];
                    walker->moveZ = values[1];
                    return ScenarioOutcome::done();
                }
                VehicleController* car = object ? object->getComponent<VehicleController>() : nullptr;
                if (!car)
                    return ScenarioOutcome::failed("a car at " + inQuotes(path),
                                                   object ? inQuotes(path) + " has no VehicleController"
                                                          : found);
                car->throttle = values[0];
                car->brake = values[1];
                car->steer = values[2];
                return ScenarioOutcome::done();
            };
        });

    // turn PATH X Y Z: the object's own rotation, in degrees (z, then x, then y).
    verbs.addCommand("turn", "turn PATH X Y Z", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::string path = arguments.text("the path of an object");
        glm::vec3 degrees;
        for (int i = 0; i < 3; ++i)
            degrees[i] = static_cast<float>(arguments.number("an angle in degrees"));
        if (!arguments.finish()) return {};
        return [path, degrees](ScenarioContext& context) {
            std::string found;
            SceneObject* object = context.require(path, found);
            if (!object) return ScenarioOutcome::failed("an object at " + inQuotes(path), found);
            const glm::vec3 radians = glm::radians(degrees);
            // The matrix is Y * X * Z, so z acts on a vector first, although the angles are typed
            // X Y Z. With `90 90 0` the forward axis (0, 0, 1) goes to (0, -1, 0) by x, and y then
            // leaves it there; the opposite order would end at (1, 0, 0). The rotation replaces
            // the old one, so repeating the command does not add up.
            object->setLocalRotation(glm::quat_cast(glm::eulerAngleYXZ(radians.y, radians.x, radians.z)));
            return ScenarioOutcome::done();
        };
    });
}

} // namespace patrol
