// The commands every scenario has: time, the application, the player's controls and the services.

#include "engine/HeadlessHost.h"
#include "engine/World.h"
#include "platform/components/Button.h"
#include "platform/components/Slider.h"
#include "platform/object/Component.h"
#include "platform/object/Decimal.h"
#include "platform/object/SceneObject.h"
#include "scenario/Scenario.h"
#include "scenario/VerbKinds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

namespace patrol {

namespace {

// A check named by the next word, with its own arguments; null (and a failed read) if unknown.
ScenarioStep readCheck(ScenarioArguments& arguments, std::string_view command, std::string_view tail = {}) {
    // The name is consumed here and the words after it stay in `arguments` for the check's own
    // parser, so `expect` and `until` share one lookup and one error text.
    const std::string name = arguments.word("what to check");
    if (!arguments.ok()) return {};
    const ScenarioVerbs::Entry* check = arguments.verbs().check(name);
    if (!check) {
        // The list of known checks is built only on this failing path, joined as "a, b, c" because
        // the separator is left out while the string is still empty.
        std::string known;
        for (const auto& [checkName, unused] : arguments.verbs().checks())
            known += (known.empty() ? "" : ", ") + checkName;
        arguments.fail("unknown check " + inQuotes(name) + " (checks: " + known + ")");
        return {};
    }
    // Set before the check parses, so the usage already shows the whole command if the parse
    // fails. For `until` the check's usage sits between "until " and " within 10s".
    arguments.setUsage(std::string(command) + " " + check->usage + std::string(tail));
    return check->parse(arguments);
}

// Why a control the player cannot reach did not react; empty if it can be reached.
std::string unreachable(const Component& control) {
    // Reasons are tried from the outside in, and the first that applies is returned. An object
    // whose own flag is on but which is inactive in the hierarchy must have been switched off by
    // an ancestor, hence the two wordings.
    const SceneObject& object = control.object();
    if (!object.activeInHierarchy())
        return inQuotes(object.path()) + (object.activeSelf() ? " is under a hidden parent" : " is hidden");
    if (!control.enabled())
        return "the " + control.type().name() + " of " + inQuotes(object.path()) + " is disabled";
    return {};
}

// A float for the preference store: "0.5" or "0.5f".
bool readFloat(std::string text, float& value) {
    // Only one suffix is removed, so "0.5f" becomes "0.5" while "0.5ff" still reaches the parser
    // with an f. The text is a by-value copy, which makes trimming it harmless to the caller.
    if (text.ends_with('f')) text.pop_back();
    double parsed = 0;
    // The range is tested while the number is still a double, because converting a double beyond
    // the float range is undefined. 1e39 is refused, as the largest float is about 3.4e38. On
    // failure `value` keeps what it had.
    if (!parseDecimal(text, parsed) || std::fabs(parsed) > std::numeric_limits<float>::max()) return false;
    value = static_cast<float>(parsed);
    return true;
}

// ---- time and the application -------------------------------------------------------------------

struct Wait {
    // Kept as the script gave it and turned into a frame count only when the step runs, since the
    // conversion belongs to the context.
    ScenarioDuration duration;

    static Wait parse(ScenarioArguments& arguments) { return {arguments.duration("how long")}; }

    ScenarioOutcome run(ScenarioContext& context) const {
        // A game that quits ends the wait; the checks after it still see how the game ended.
        context.step(context.frames(duration));
        return ScenarioOutcome::done();
    }
};

// `expect CHECK ...` is the check's own step.
ScenarioStep parseExpect(ScenarioArguments& arguments) {
    return readCheck(arguments, "expect");
}

// Runs the check once a frame until it holds or the limit is over.
struct Until {
    // Built once at parse time and called again for every try, so the name and arguments of the
    // check are not read anew each frame.
    ScenarioStep check;
    ScenarioDuration limit;

    static Until parse(ScenarioArguments& arguments) {
        // The limit is cut off before the check is read, so the check's parser never meets "within
        // 10s" as surplus words. Splitting at the last "within" lets an earlier one belong to the
        // check's own arguments.
        std::optional<ScenarioArguments> tail = arguments.splitAtLast("within");
        if (!tail) {
            arguments.fail("expected a time limit at the end: within 10s");
            return {};
        }
        // The tail is a separate reader with its own error state. Its failure has to be copied
        // into `arguments`, which is the one the caller looks at.
        const ScenarioDuration limit = tail->duration("a time limit");
        if (!tail->finish()) arguments.fail(tail->error());
        // A bad limit does not skip this call, but readCheck then returns an empty step as soon as
        // it sees that `arguments` has failed.
        return {readCheck(arguments, "until", " within 10s"), limit};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        // The check is tried once before any frame passes, so a condition that already holds costs
        // no time. With limitFrames at 3 there are at most four tries, at waited 0, 1, 2 and 3.
        const std::uint64_t limitFrames = context.frames(limit);
        std::uint64_t waited = 0;
        ScenarioOutcome outcome = check(context);
        // The order of the conditions matters: no frame is run once the check holds or the limit
        // is used up. A step that returns false ends the loop, is not counted and is not followed
        // by another try.
        while (!outcome.ok && waited < limitFrames && context.step(1)) {
            ++waited;
            outcome = check(context);
        }
        if (outcome.ok) return outcome;
        // Reports the frames really waited, which can be fewer than the limit when the game quits,
        // as in "after 1 frame, when the game quit". The text before it comes from the last try.
        const std::string after = " after " + std::to_string(waited) + (waited == 1 ? " frame" : " frames") +
                                  (context.world().quitRequested() ? ", when the game quit" : "");
        return ScenarioOutcome::failed(outcome.expected + " within " + limit.describe(),
                                       outcome.found + after);
    }
};

// `pause` and `resume`.
struct SetPaused {
    // Fixed by the registration of the verb, not by a word of the script: `pause` passes true and
    // `resume` passes false.
    bool paused;

    static SetPaused parse(ScenarioArguments&, bool paused) { return {paused}; }

    ScenarioOutcome run(ScenarioContext& context) const {
        context.world().setApplicationPaused(paused);
        return ScenarioOutcome::done();
    }
};

// A milestone of a long script: one line of the timeline that says how far the run has come.
struct Stage {
    std::string text;

    static Stage parse(ScenarioArguments& arguments) { return {arguments.text("what the run has reached")}; }

    ScenarioOutcome run(ScenarioContext& context) const {
        // Leaves a mark in the record and nothing else, so this step cannot fail a run.
        context.world().record("stage", text);
        return ScenarioOutcome::done();
    }
};

// What the run leaves in the preference store, on one line: `summary TotalCash Level0`.
struct Summary {
    std::vector<std::string> keys;

    static Summary parse(ScenarioArguments& arguments) {
        std::vector<std::string> keys;
        // Both conditions are needed: a failed read may leave words behind, and testing only for
        // emptiness could then loop without end.
        while (arguments.ok() && !arguments.empty())
            keys.push_back(arguments.text("a preference key"));
        // The test of ok() keeps this message for a bare `summary`, so that it does not stand in
        // for an earlier read error.
        if (arguments.ok() && keys.empty()) arguments.fail("name at least one preference key");
        return {std::move(keys)};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        // Taken once, so all keys are looked up in the same list and the iterators below stay
        // valid for the whole loop.
        const auto entries = context.world().preferences().entries();
        std::string line;
        for (const std::string& key : keys) {
            // Searching per key keeps the line in the order the script asked for, not that of the
            // store. A key named twice is printed twice.
            const auto entry = std::find_if(entries.begin(), entries.end(),
                                            [&key](const auto& candidate) { return candidate.key == key; });
            // A missing key is a result to show and not a failure of the step.
            std::string value = "absent";
            if (entry != entries.end())
                value = std::visit(
                    [](auto stored) {
                        // The suffix tells a stored float from an integer of the same value. The
                        // lambda takes `stored` by value because decltype of a reference parameter
                        // would never equal plain float, and the branch would not be chosen.
                        if constexpr (std::is_same_v<decltype(stored), float>)
                            return shortestText(stored) + "f";
                        else
                            return std::to_string(stored);
                    },
                    entry->value);
            // With TotalCash stored as the integer 120 and Level0 missing, the line reads
            // "TotalCash 120, Level0 absent".
            line += (line.empty() ? "" : ", ") + key + " " + value;
        }
        context.world().record("summary", line);
        return ScenarioOutcome::done();
    }
};

struct LoadScene {
    std::string scene;

    static LoadScene parse(ScenarioArguments& arguments) { return {arguments.text("a scene name")}; }

    ScenarioOutcome run(ScenarioContext& context) const {
        context.world().loadScene(scene);
        return ScenarioOutcome::done();
    }
};

struct TimeScale {
    double scale;

    static TimeScale parse(ScenarioArguments& arguments) {
        const double scale = arguments.number("a time scale");
        // Zero is accepted; only values below it are refused. The sign is looked at only after a
        // successful read, as the number means nothing otherwise.
        if (arguments.ok() && scale < 0) arguments.fail("a time scale cannot be negative");
        return {scale};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        context.world().setTimeScale(static_cast<float>(scale));
        return ScenarioOutcome::done();
    }
};

// ---- the player's controls ----------------------------------------------------------------------

struct Press {
    std::string path;

    static Press parse(ScenarioArguments& arguments) { return {arguments.text("the path of a button")}; }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = "a press of the Button at " + inQuotes(path);
        // Filled in by the lookup when it returns null, and reused further down for the reason a
        // press was refused.
        std::string found;
        Button* button = context.component<Button>(path, found);
        if (!button) return ScenarioOutcome::failed(expected, found);
        // The button itself decides whether the press counts. The reason is worked out only after
        // a refusal, so the rule is not duplicated here.
        if (button->press()) return ScenarioOutcome::done();
        // An empty reason means the object is active and the component enabled, which leaves the
        // button's own interactable state as the explanation.
        found = unreachable(*button);
        return ScenarioOutcome::failed(
            expected, found.empty() ? "the Button of " + inQuotes(path) + " is not interactable" : found);
    }
};

struct Slide {
    std::string path;
    float value;

    // The reads sit in a braced list, which C++ evaluates from left to right, so the path is taken
    // before the value. As arguments of an ordinary function call they could be read in either
    // order.
    static Slide parse(ScenarioArguments& arguments) {
        return {arguments.text("the path of a slider"),
                static_cast<float>(arguments.number("a slider value"))};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = "a Slider at " + inQuotes(path) + " that the player can move";
        std::string found;
        Slider* slider = context.component<Slider>(path, found);
        if (!slider) return ScenarioOutcome::failed(expected, found);
        // Tested before the move, unlike in Press, because this step takes no result from setValue
        // that could tell it the slider was out of reach.
        if (found = unreachable(*slider); !found.empty()) return ScenarioOutcome::failed(expected, found);
        slider->setValue(value);
        return ScenarioOutcome::done();
    }
};

// Calls an operation of a component, as a control bound to it would.
struct CallOperation {
    std::string path;
    std::string typeName;
    std::string operationName;
    // Empty when the script gave no number, which keeps `call PATH Type.operation 0` distinct from
    // the same call without an argument.
    std::optional<int> argument;

    static CallOperation parse(ScenarioArguments& arguments) {
        const std::string path = arguments.text("an object path");
        const std::string call = arguments.word("Type.operation");
        // The call is split at the first dot: "Door.open" gives the type "Door" and the operation
        // "open". "Door", ".open" and "Door." are refused because one side would be missing.
        const std::size_t dot = call.find('.');
        if (arguments.ok() && (dot == std::string::npos || dot == 0 || dot + 1 == call.size()))
            arguments.fail("expected Type.operation, found " + inQuotes(call));
        std::optional<int> argument;
        if (!arguments.empty()) argument = arguments.integer("the operation's argument");
        // Leaves before the split below, since `dot` is known to be a usable position only if
        // nothing has failed.
        if (!arguments.ok()) return {};
        return {path, call.substr(0, dot), call.substr(dot + 1), argument};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected = "a call of " + typeName + "." + operationName + " on " + inQuotes(path);
        std::string found;
        SceneObject* object = context.require(path, found);
        if (!object) return ScenarioOutcome::failed(expected, found);
        // The first component whose type name matches exactly is used; further ones of the same
        // type on the object are ignored.
        Component* target = nullptr;
        for (const auto& component : object->components())
            if (!target && component->type().name() == typeName) target = component;
        if (!target) return ScenarioOutcome::failed(expected, inQuotes(path) + " has no " + typeName);
        // Operations are looked up at run time, since the component that offers them is found only
        // then. A wrong name is therefore a failed step that lists the choices, not a parse error.
        const ComponentType::Operation* operation = target->type().operation(operationName);
        if (!operation) {
            std::string known;
            for (const auto& each : target->type().operations())
                known += (known.empty() ? "" : ", ") + each.name;
            return ScenarioOutcome::failed(expected,
                                           typeName + " has no operation " + inQuotes(operationName) +
                                               " (operations: " + (known.empty() ? "none" : known) + ")");
        }
        // One comparison catches both mismatches, an argument that is missing and one that is not
        // wanted; the message then picks the case by takesInt.
        if (operation->takesInt != argument.has_value())
            return ScenarioOutcome::failed(
                expected, typeName + "." + operationName +
                              (operation->takesInt ? " takes a whole-number argument, and none was given"
                                                   : " takes no argument, and one was given"));
        // After the check above, the fallback 0 can reach only an operation that takes no number.
        operation->call(*target, argument.value_or(0));
        return ScenarioOutcome::done();
    }
};

// `enter` (a trigger volume) and `hit` (a collision): what the physics would report.
struct Touch {
    // Chosen by the verb at registration: true for `enter`, false for `hit`. It selects both the
    // wording of the failure and the call made on the world.
    bool trigger;
    std::string path;
    std::string otherPath;

    static Touch parse(ScenarioArguments& arguments, bool trigger) {
        return {trigger, arguments.text("the path of the object touched"),
                arguments.text("the path of the object touching it")};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        const std::string expected =
            inQuotes(otherPath) + (trigger ? " entering the trigger of " : " hitting ") + inQuotes(path);
        std::string found;
        SceneObject* object = context.require(path, found);
        // The second lookup is skipped when the first fails, so `found` still describes the first
        // missing object when it is reported.
        SceneObject* other = object ? context.require(otherPath, found) : nullptr;
        if (!object || !other) return ScenarioOutcome::failed(expected, found);
        if (trigger)
            context.world().enterTrigger(*object, *other);
        else
            context.world().collide(*object, *other);
        return ScenarioOutcome::done();
    }
};

// ---- the services -------------------------------------------------------------------------------

HeadlessDevice::Settings& deviceSettings(ScenarioContext& context) {
    // Returns a reference to the device's own settings, so that what SetSetting writes through it
    // changes the device and not a copy.
    return context.headless().device().settings();
}

// `device memory 2048`
int systemMemory(ScenarioArguments& arguments) {
    const int megabytes = arguments.integer("the system memory in MB");
    // Zero passes. After a failure the number is still returned, but the failed state of
    // `arguments` is what counts.
    if (arguments.ok() && megabytes < 0) arguments.fail("the system memory cannot be negative");
    return megabytes;
}

// `device network on|off`
bool networkReachable(ScenarioArguments& arguments) {
    return arguments.boolean("whether the network is reachable");
}

struct SetIntPref {
    std::string key;
    std::int32_t value;

    static SetIntPref parse(ScenarioArguments& arguments) {
        return {arguments.text("a preference key"), arguments.integer("the value")};
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        context.world().preferences().setInt(key, value);
        return ScenarioOutcome::done();
    }
};

struct SetFloatPref {
    std::string key;
    float value;

    static SetFloatPref parse(ScenarioArguments& arguments) {
        // The key is read first and the value starts as a placeholder that readFloat overwrites on
        // success.
        SetFloatPref pref{arguments.text("a preference key"), 0.0f};
        // Read as a plain word, because the value may end in f, and readFloat removes that suffix
        // before parsing.
        const std::string text = arguments.word("the value");
        if (arguments.ok() && !readFloat(text, pref.value))
            arguments.fail("expected a float value such as 0.5 or 0.5f, found " + inQuotes(text));
        return pref;
    }

    ScenarioOutcome run(ScenarioContext& context) const {
        context.world().preferences().setFloat(key, value);
        return ScenarioOutcome::done();
    }
};

struct DeletePref {
    std::string key;

    static DeletePref parse(ScenarioArguments& arguments) { return {arguments.text("a preference key")}; }

    ScenarioOutcome run(ScenarioContext& context) const {
        context.world().preferences().deleteKey(key);
        return ScenarioOutcome::done();
    }
};

} // namespace

// Values after the usage text are handed on to the type's parse function, which is how `pause` and
// `resume` share SetPaused. `expect` registers a function instead of a type, because the step it
// yields belongs to whichever check was named.
void addFlowVerbs(ScenarioVerbs& verbs) {
    verbs.addCommand<Wait>("wait", "wait 2.5s | wait 30 frames");
    verbs.addCommand("expect", "expect CHECK ...", parseExpect);
    verbs.addCommand<Until>("until", "until CHECK ... within 10s");
    verbs.addCommand<SetPaused>("pause", "pause", true);
    verbs.addCommand<SetPaused>("resume", "resume", false);
    verbs.addCommand<Stage>("stage", "stage \"TEXT\"");
    verbs.addCommand<Summary>("summary", "summary KEY...");
    verbs.addCommand<LoadScene>("load", "load SCENE");
    verbs.addCommand<TimeScale>("timescale", "timescale 0.5");
}

// `enter` and `hit` differ only in the flag passed to Touch::parse, so a change to their arguments
// has to suit both.
void addControlVerbs(ScenarioVerbs& verbs) {
    verbs.addCommand<Press>("press", "press PATH");
    verbs.addCommand<Slide>("slide", "slide PATH 0.5");
    verbs.addCommand<CallOperation>("call", "call PATH Type.operation [N]");
    verbs.addCommand<Touch>("enter", "enter PATH OTHERPATH", true);
    verbs.addCommand<Touch>("hit", "hit PATH OTHERPATH", false);
}

// Both commands pick a row by their next word, each row giving the word, the usage of its
// arguments and a parser. A further device setting needs a reader like systemMemory and a row that
// joins it to a member of Settings through SetSetting.
void addServiceVerbs(ScenarioVerbs& verbs) {
    verbs.addCommand(
        "device", "a device setting",
        {{"memory", "2048",
          parseStep<SetSetting<deviceSettings, &HeadlessDevice::Settings::systemMemoryMB, systemMemory>>},
         {"network", "on|off",
          parseStep<
              SetSetting<deviceSettings, &HeadlessDevice::Settings::networkReachable, networkReachable>>}});
    verbs.addCommand("pref", "a preference action",
                     {{"set-int", "KEY 3", parseStep<SetIntPref>},
                      {"set-float", "KEY 0.5", parseStep<SetFloatPref>},
                      {"delete", "KEY", parseStep<DeletePref>}});
}

} // namespace patrol
