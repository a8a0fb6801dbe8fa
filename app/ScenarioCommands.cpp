// The commands every scenario has: time, the application, the player's controls and the services.

#include "app/Scenario.h"
#include "engine/World.h"
#include "platform/components/Button.h"
#include "platform/components/Slider.h"
#include "platform/object/Component.h"
#include "platform/object/SceneObject.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

namespace patrol {

namespace {

// Copies the text into a std::string before joining the quotes to it. Quotes inside the text are
// not escaped, so the result is for messages and not for reading back.
std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A check named by the next word, with its own arguments; null (and a failed read) if unknown.
ScenarioStep readCheck(ScenarioArguments& arguments, std::string_view command, std::string_view tail = {}) {
    const std::string name = arguments.word("what to check");
    // Stop before the lookup when no word could be read, so a missing name is not also reported as
    // an unknown check.
    if (!arguments.ok()) return {};
    const ScenarioVerbs::Entry* check = arguments.verbs().check(name);
    if (!check) {
        // The names of the registered checks go into the message, separated by commas, so a
        // mistyped name can be put right from the error alone.
        std::string known;
        for (const auto& [checkName, unused] : arguments.verbs().checks())
            known += (known.empty() ? "" : ", ") + checkName;
        arguments.fail("unknown check " + inQuotes(name) + " (checks: " + known + ")");
        return {};
    }
    // Set before the check reads its arguments, so that the usage in force covers the whole
    // command. For `until` with the engine check it reads "until engine PATH on|off within 10s".
    arguments.setUsage(std::string(command) + " " + check->usage + std::string(tail));
    return check->parse(arguments);
}

// Why a control the player cannot reach did not react.
std::string unreachable(const SceneObject& object, const Component& control) {
    // The object is looked at before the control, since a hidden object hides its controls
    // whatever their own state. The object's own flag tells whether it or one of its parents is to
    // blame.
    if (!object.activeInHierarchy())
        return inQuotes(object.path()) + (object.activeSelf() ? " is under a hidden parent" : " is hidden");
    if (!control.enabled())
        return "the " + control.type().name() + " of " + inQuotes(object.path()) + " is disabled";
    // Empty means that neither reason applies. `slide` takes that as leave to go on, while `press`
    // then reports a button that is not interactable.
    return {};
}

// A float for the preference store: "0.5" or "0.5f".
bool readFloat(std::string text, float& value) {
    // Drops one suffix at most: "0.5f" becomes "0.5", but "0.5ff" becomes "0.5f" and is refused
    // below because parsing stops at the remaining f. A lone "f" ends up empty and is refused too.
    if (text.ends_with('f')) text.pop_back();
    // Parsed as a double so that a number too large for a float can be seen and refused before the
    // cast. 1e39 fits a double but lies beyond the float maximum of about 3.4e38.
    double parsed = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, parsed);
    // The number must use up the whole text, and from_chars also accepts words for infinity and
    // NaN, which the finite test turns away. On failure `value` keeps what the caller put there.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(parsed) ||
        std::fabs(parsed) > std::numeric_limits<float>::max())
        return false;
    value = static_cast<float>(parsed);
    return true;
}

} // namespace

// Each command is registered with a parser that reads its arguments and returns a step, which runs
// later against a context. The steps hold copies of what was read, because the parser's locals are
// gone by the time they run.
void addFlowVerbs(ScenarioVerbs& verbs) {
    verbs.addCommand("wait", "wait 2.5s | wait 30 frames", [](ScenarioArguments& arguments) -> ScenarioStep {
        const ScenarioDuration duration = arguments.duration("how long");
        // The duration becomes a number of frames only when the step runs, since the context does
        // the conversion.
        return [duration](ScenarioContext& context) {
            // A game that quits ends the wait; the checks after it still see how the game ended.
            context.step(context.frames(duration));
            return ScenarioOutcome::done();
        };
    });

    // The check itself becomes the step, so it looks once at the present state and lets no frame
    // pass. A condition that needs time belongs in `until`.
    verbs.addCommand("expect", "expect CHECK ...", [](ScenarioArguments& arguments) -> ScenarioStep {
        return readCheck(arguments, "expect");
    });

    verbs.addCommand("until", "until CHECK ... within 10s", [](ScenarioArguments& arguments) -> ScenarioStep {
        // The limit is split off first, so the check's parser meets only its own words. Splitting
        // at the last "within" leaves an earlier one to the check.
        std::optional<ScenarioArguments> limit = arguments.splitAtLast("within");
        if (!limit) {
            arguments.fail("expected a time limit at the end: within 10s");
            return {};
        }
        const ScenarioDuration duration = limit->duration("a time limit");
        // The split-off part keeps its own error, so a bad limit or words left after it must be
        // handed to the main arguments to count as a failure of the command.
        if (!limit->finish()) arguments.fail(limit->error());
        ScenarioStep check = readCheck(arguments, "until", " within 10s");
        // The step below calls `check` without testing it, so it may be built only once the whole
        // line has been read well.
        if (!arguments.ok()) return {};
        return [check, duration](ScenarioContext& context) {
            const std::uint64_t limitFrames = context.frames(duration);
            std::uint64_t waited = 0;
            // The first look comes before any frame, so a condition that already holds passes at
            // once. With a limit of 3 frames the check runs up to four times, with a step between
            // each two.
            ScenarioOutcome outcome = check(context);
            // The order of the tests matters: a frame is stepped only if the check failed and time
            // is left. When the step reports the end of the run, the loop stops without counting
            // that frame or checking again.
            while (!outcome.ok && waited < limitFrames && context.step(1)) {
                ++waited;
                outcome = check(context);
            }
            if (outcome.ok) return outcome;
            // Tells how long the check was really given, which can be less than the limit when the
            // run ended early: "after 1 frame" or "after 12 frames, when the game quit".
            const std::string after = " after " + std::to_string(waited) +
                                      (waited == 1 ? " frame" : " frames") +
                                      (context.world().quitRequested() ? ", when the game quit" : "");
            // The wording comes from the last check made, with the limit added to what was
            // expected and the wait to what was found, as in "engine off after 600 frames".
            return ScenarioOutcome::failed(outcome.expected + " within " + duration.describe(),
                                           outcome.found + after);
        };
    });

    // One body serves both commands. The step keeps its own copy of `paused`, as the loop variable
    // does not outlive the registration.
    for (const bool paused : {true, false})
        verbs.addCommand(paused ? "pause" : "resume", paused ? "pause" : "resume",
                         [paused](ScenarioArguments&) -> ScenarioStep {
                             return [paused](ScenarioContext& context) {
                                 context.world().setApplicationPaused(paused);
                                 return ScenarioOutcome::done();
                             };
                         });

    // A milestone of a long script: one line of the timeline that says how far the run has come.
    verbs.addCommand("stage", "stage \"TEXT\"", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::string text = arguments.text("what the run has reached");
        return [text](ScenarioContext& context) {
            context.world().record("stage", text);
            return ScenarioOutcome::done();
        };
    });

    // What the run leaves in the preference store, on one line: `summary TotalCash Level0`.
    verbs.addCommand("summary", "summary KEY...", [](ScenarioArguments& arguments) -> ScenarioStep {
        std::vector<std::string> keys;
        // A failed read ends the loop as well as the end of the line does; without the ok() test a
        // read that failed without using up a word could repeat without end.
        while (arguments.ok() && !arguments.empty())
            keys.push_back(arguments.text("a preference key"));
        // Only a line without a fault of its own gets this message, so an earlier read error is
        // kept.
        if (arguments.ok() && keys.empty()) arguments.fail("name at least one preference key");
        return [keys](ScenarioContext& context) {
            // The entries are fetched once, so the values on the line all come from the same
            // moment.
            const auto entries = context.world().preferences().entries();
            std::string line;
            for (const std::string& key : keys) {
                const auto entry =
                    std::find_if(entries.begin(), entries.end(),
                                 [&key](const auto& candidate) { return candidate.key == key; });
                // A key that is not stored is reported as a value like the others and does not
                // fail the command.
                std::string value = "absent";
                if (entry != entries.end())
                    value = std::visit(
                        [](auto stored) {
                            // The trailing f tells a stored float from a stored integer of the
                            // same value. The other branch hands the value to std::to_string, so a
                            // further kind of preference must be numeric or get a branch here.
                            if constexpr (std::is_same_v<decltype(stored), float>)
                                return scenarioNumber(stored) + "f";
                            else
                                return std::to_string(stored);
                        },
                        entry->value);
                line += (line.empty() ? "" : ", ") + key + " " + value;
            }
            context.world().record("summary", line);
            return ScenarioOutcome::done();
        };
    });

    verbs.addCommand("load", "load SCENE", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::string scene = arguments.text("a scene name");
        // The scene is asked for when the step runs, and the step itself lets no frame pass.
        return [scene](ScenarioContext& context) {
            context.world().loadScene(scene);
            return ScenarioOutcome::done();
        };
    });

    verbs.addCommand("timescale", "timescale 0.5", [](ScenarioArguments& arguments) -> ScenarioStep {
        const double scale = arguments.number("a time scale");
        // Zero is accepted; only values below it are refused. The ok() test keeps a failed read
        // from being judged by its leftover value.
        if (arguments.ok() && scale < 0) arguments.fail("a time scale cannot be negative");
        return [scale](ScenarioContext& context) {
            context.world().setTimeScale(static_cast<float>(scale));
            return ScenarioOutcome::done();
        };
    });
}

// These steps look their objects up by path when they run, not when the script is read, so a path
// may name something that appears later. `expected` is worded first because the failures that
// follow share it.
void addControlVerbs(ScenarioVerbs& verbs) {
    verbs.addCommand("press", "press PATH", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::string path = arguments.text("the path of a button");
        return [path](ScenarioContext& context) {
            const std::string expected = "a press of the Button at " + inQuotes(path);
            std::string found;
            SceneObject* object = context.require(path, found);
            if (!object) return ScenarioOutcome::failed(expected, found);
            Button* button = object->getComponent<Button>();
            if (!button) return ScenarioOutcome::failed(expected, inQuotes(path) + " has no Button");
            // The button decides for itself whether it can be pressed, and the reason for a
            // refusal is sought only afterwards.
            if (button->press()) return ScenarioOutcome::done();
            found = unreachable(*object, *button);
            return ScenarioOutcome::failed(
                expected, found.empty() ? "the Button of " + inQuotes(path) + " is not interactable" : found);
        };
    });

    verbs.addCommand("slide", "slide PATH 0.5", [](ScenarioArguments& arguments) -> ScenarioStep {
        const std::string path = arguments.text("the path of a slider");
        const float value = static_cast<float>(arguments.number("a slider value"));
        return [path, value](ScenarioContext& context) {
            const std::string expected = "a Slider at " + inQuotes(path) + " that the player can move";
            std::string found;
            SceneObject* object = context.require(path, found);
            if (!object) return ScenarioOutcome::failed(expected, found);
            Slider* slider = object->getComponent<Slider>();
            if (!slider) return ScenarioOutcome::failed(expected, inQuotes(path) + " has no Slider");
            // Unlike `press`, this must be tested beforehand, because the call that sets the value
            // gives nothing back here that would show a control out of the player's reach.
            if (found = unreachable(*object, *slider); !found.empty())
                return ScenarioOutcome::failed(expected, found);
            // The number goes to the slider as it was read; no range is applied in this command.
            slider->setValue(value);
            return ScenarioOutcome::done();
        };
    });

    verbs.addCommand(
        "call", "call PATH Type.operation [N]", [](ScenarioArguments& arguments) -> ScenarioStep {
            const std::string path = arguments.text("an object path");
            const std::string call = arguments.word("Type.operation");
            // Split at the first dot: "Door.open" gives dot 4, the type "Door" and the operation
            // "open". A missing dot, ".open" and "Door." are refused, as one half would be empty.
            const std::size_t dot = call.find('.');
            if (arguments.ok() && (dot == std::string::npos || dot == 0 || dot + 1 == call.size()))
                arguments.fail("expected Type.operation, found " + inQuotes(call));
            // Optional, so that an argument of 0 stays distinct from no argument at all. The step
            // needs the difference to match the operation's signature.
            std::optional<int> argument;
            if (!arguments.empty()) argument = arguments.integer("the operation's argument");
            if (!arguments.ok()) return {};
            const std::string typeName = call.substr(0, dot), operationName = call.substr(dot + 1);
            return [path, typeName, operationName, argument](ScenarioContext& context) {
                const std::string expected =
                    "a call of " + typeName + "." + operationName + " on " + inQuotes(path);
                std::string found;
                SceneObject* object = context.require(path, found);
                if (!object) return ScenarioOutcome::failed(expected, found);
                Component* target = nullptr;
                // Takes the first component whose type has exactly this name; further ones of the
                // same type on the object are passed over.
                for (const auto& component : object->components())
                    if (!target && component->type().name() == typeName) target = component;
                if (!target) return ScenarioOutcome::failed(expected, inQuotes(path) + " has no " + typeName);
                const ComponentType::Operation* operation = target->type().operation(operationName);
                // The type was found but not the operation, so the message lists what the type
                // does offer, or "none" if the list is empty.
                if (!operation) {
                    std::string known;
                    for (const auto& each : target->type().operations())
                        known += (known.empty() ? "" : ", ") + each.name;
                    return ScenarioOutcome::failed(
                        expected, typeName + " has no operation " + inQuotes(operationName) +
                                      " (operations: " + (known.empty() ? "none" : known) + ")");
                }
                // An argument must be given exactly when the operation takes one. Both mismatches
                // fail here, before the operation is called.
                if (operation->takesInt != argument.has_value())
                    return ScenarioOutcome::failed(
                        expected,
                        typeName + "." + operationName +
                            (operation->takesInt ? " takes a whole-number argument, and none was given"
                                                 : " takes no argument, and one was given"));
                // The 0 fills the parameter only for an operation that takes no argument; the test
                // above has made sure of that.
                operation->call(*target, argument.value_or(0));
                return ScenarioOutcome::done();
            };
        });

    // `enter` and `hit` read the same two paths and differ only in the wording and in the world
    // call at the end.
    for (const bool trigger : {true, false})
        verbs.addCommand(trigger ? "enter" : "hit", trigger ? "enter PATH OTHERPATH" : "hit PATH OTHERPATH",
                         [trigger](ScenarioArguments& arguments) -> ScenarioStep {
                             const std::string path = arguments.text("the path of the object touched");
                             const std::string otherPath =
                                 arguments.text("the path of the object touching it");
                             return [trigger, path, otherPath](ScenarioContext& context) {
                                 const std::string expected =
                                     inQuotes(otherPath) +
                                     (trigger ? " entering the trigger of " : " hitting ") + inQuotes(path);
                                 std::string found;
                                 SceneObject* object = context.require(path, found);
                                 // The second object is looked up only if the first was found, so
                                 // `found` still speaks of the first path that failed.
                                 SceneObject* other = object ? context.require(otherPath, found) : nullptr;
                                 if (!object || !other) return ScenarioOutcome::failed(expected, found);
                                 // The touched object goes first and the one touching it second,
                                 // in the order of the script. The message above names them the
                                 // other way round.
                                 if (trigger)
                                     context.world().enterTrigger(*object, *other);
                                 else
                                     context.world().collide(*object, *other);
                                 return ScenarioOutcome::done();
                             };
                         });
}

void addServiceVerbs(ScenarioVerbs& verbs) {
    verbs.addCommand(
        "device", "device memory 2048 | device network on|off",
        [](ScenarioArguments& arguments) -> ScenarioStep {
            // The result is the position in this list, so the test for 0 below depends on "memory"
            // staying first.
            const std::size_t setting = arguments.choice("a device setting", {"memory", "network"});
            if (setting == 0) {
                const int megabytes = arguments.integer("the system memory in MB");
                if (arguments.ok() && megabytes < 0) arguments.fail("the system memory cannot be negative");
                return [megabytes](ScenarioContext& context) {
                    // Changed when the step runs, so steps earlier in the script still meet the
                    // previous setting.
                    context.world().headlessDevice().settings().systemMemoryMB = megabytes;
                    return ScenarioOutcome::done();
                };
            }
            const bool reachable = arguments.boolean("whether the network is reachable");
            return [reachable](ScenarioContext& context) {
                context.world().headlessDevice().settings().networkReachable = reachable;
                return ScenarioOutcome::done();
            };
        });

    verbs.addCommand("pref", "pref set-int KEY 3 | pref set-float KEY 0.5 | pref delete KEY",
                     [](ScenarioArguments& arguments) -> ScenarioStep {
                         // The position in the list selects the branch: 0 and 1 are tested below
                         // and what remains is the delete, so the order of the names must match.
                         const std::size_t action =
                             arguments.choice("a preference action", {"set-int", "set-float", "delete"});
                         const std::string key = arguments.text("a preference key");
                         if (action == 0) {
                             const std::int32_t value = arguments.integer("the value");
                             return [key, value](ScenarioContext& context) {
                                 context.world().preferences().setInt(key, value);
                                 return ScenarioOutcome::done();
                             };
                         }
                         if (action == 1) {
                             float value = 0;
                             // Read as a word and not as a number, because the value may carry the
                             // f suffix that readFloat accepts.
                             const std::string text = arguments.word("the value");
                             if (arguments.ok() && !readFloat(text, value))
                                 arguments.fail("expected a float value such as 0.5 or 0.5f, found " +
                                                inQuotes(text));
                             return [key, value](ScenarioContext& context) {
                                 context.world().preferences().setFloat(key, value);
                                 return ScenarioOutcome::done();
                             };
                         }
                         // Reached when neither set action was chosen. The step reports done
                         // without asking whether the key was stored.
                         return [key](ScenarioContext& context) {
                             context.world().preferences().deleteKey(key);
                             return ScenarioOutcome::done();
                         };
                     });
}

} // namespace patrol
