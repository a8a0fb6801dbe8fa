#pragma once

#include "platform/object/SceneObject.h"
#include "platform/object/Text.h"

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace patrol {

class HeadlessHost;
class SceneEditor;
class Timeline;
class VehicleController;
class World;

// A scenario drives a headless run the way a player and a tester would: one command per line,
// `#` starts a comment, texts with spaces go in "double quotes". The language is documented in
// docs/scenarios.md.

// One word, or one quoted text, of a scenario line.
struct ScenarioToken {
    std::string text;
    bool quoted = false;
};

// Neither a run nor a wait of a scenario lasts longer than a day of game time; in frames, a day at
// the highest frame rate a run may have.
inline constexpr double longestGameSeconds = 86400;
inline constexpr std::uint64_t mostGameFrames = 86400ull * 100000;

// How long a wait lasts: seconds (counted in frames of the run's fixed rate, so a time scale of 0
// cannot stall a script) or frames.
struct ScenarioDuration {
    double amount = 0;
    bool inFrames = false;

    std::uint64_t frames(double framesPerSecond) const;
    std::string describe() const; // "2.5s", "30 frames"
};

// What a command or a check came to. A failure says what the script expected and what the run
// showed instead; both appear under the failing line.
struct ScenarioOutcome {
    bool ok = true;
    std::string expected;
    std::string found;

    static ScenarioOutcome done() { return {}; }
    static ScenarioOutcome failed(std::string expected, std::string found) {
        return {false, std::move(expected), std::move(found)};
    }
};

// What a running scenario works on: a world, and the headless host of its services.
class ScenarioContext {
public:
    ScenarioContext(World& world, HeadlessHost& headless, std::optional<std::uint64_t> lastFrame,
                    std::function<void()> afterFrame = {}, SceneEditor* editor = nullptr)
        : m_world(world), m_headless(headless), m_lastFrame(lastFrame), m_afterFrame(std::move(afterFrame)),
          m_editor(editor) {}

    World& world() const { return m_world; }
    HeadlessHost& headless() const { return m_headless; }
    // The editor the edit lines go to, when the run follows its scene with one.
    SceneEditor* editor() const { return m_editor; }
    // The object at a path from a scene root ("Canvas/Skip"), shown or hidden; null if none.
    SceneObject* object(std::string_view path) const;
    // The same, or null with `found` saying that nothing is there, for a failure report.
    SceneObject* require(std::string_view path, std::string& found) const;
    // The T on the object at a path, or null with `found` saying what is missing.
    template <class T> T* component(std::string_view path, std::string& found) const {
        SceneObject* object = require(path, found);
        if (!object) return nullptr;
        T* component = object->getComponent<T>();
        if (!component) found = inQuotes(path) + " has no " + T::componentType().name();
        return component;
    }
    // The first T on the object at a path or below it, depth first, or null with `found` saying what
    // is missing: a part the object carries (the officer's weapon holder on his weapons).
    template <class T> T* carried(std::string_view path, std::string& found) const {
        SceneObject* object = require(path, found);
        if (!object) return nullptr;
        T* component = inTree<T>(*object);
        if (!component) found = inQuotes(path) + " carries no " + T::componentType().name();
        return component;
    }
    std::uint64_t frames(const ScenarioDuration& duration) const;
    // Steps up to `frames` frames; false if not all of them ran because the game quit or the run's
    // length given on the command line was over (then `outOfTime()` stays true).
    bool step(std::uint64_t frames);
    // Steps one frame of `seconds` of measured time, as a window does; false like `step`.
    bool stepMeasured(double seconds);
    bool outOfTime() const { return m_outOfTime; }

private:
    template <class Step> bool stepOne(Step step);
    template <class T> static T* inTree(SceneObject& root) {
        if (T* found = root.getComponent<T>()) return found;
        for (SceneObject* child : root.children())
            if (T* found = inTree<T>(*child)) return found;
        return nullptr;
    }

    World& m_world;
    HeadlessHost& m_headless;
    std::optional<std::uint64_t> m_lastFrame;
    std::function<void()> m_afterFrame;
    SceneEditor* m_editor;
    bool m_outOfTime = false;
    // Checks ask for the same objects frame after frame: what a path found is kept while it is still
    // alive and at that path, instead of walking every object of the scene again.
    mutable std::map<std::string, Handle<SceneObject>, std::less<>> m_found;
};

using ScenarioStep = std::function<ScenarioOutcome(ScenarioContext&)>;

// The arguments of one line, read left to right by a command's parser. The first problem is kept
// and later reads return empty values, so a parser reads all it needs, calls `finish()` and
// builds its step only if that returns true.
class ScenarioVerbs;
class ScenarioArguments {
public:
    ScenarioArguments(std::vector<ScenarioToken> tokens, const ScenarioVerbs& verbs,
                      std::vector<std::string>* watchedLog = nullptr)
        : m_tokens(std::move(tokens)), m_verbs(&verbs), m_watchedLog(watchedLog) {}

    // The registry the script is parsed with, for commands that take a check (`expect`, `until`).
    const ScenarioVerbs& verbs() const { return *m_verbs; }
    bool empty() const { return m_next >= m_tokens.size(); }
    const ScenarioToken* peek() const { return empty() ? nullptr : &m_tokens[m_next]; }

    std::string word(std::string_view what); // a bare word
    std::string text(std::string_view what); // a quoted text (or a bare word)
    double number(std::string_view what);
    std::int32_t integer(std::string_view what);
    // One of the given bare words; returns its position in `choices`.
    std::size_t choice(std::string_view what, std::span<const std::string_view> choices);
    std::size_t choice(std::string_view what, std::initializer_list<std::string_view> choices) {
        return choice(what, std::span<const std::string_view>(choices.begin(), choices.size()));
    }
    bool boolean(std::string_view what);              // true|false, on|off, yes|no
    ScenarioDuration duration(std::string_view what); // 2.5s, 2.5 s, 30 frames, 1 frame
    // Removes `keyword` and what follows it from the end of the line and returns them, if present.
    std::optional<ScenarioArguments> splitAtLast(std::string_view keyword);

    // A text that a check looks for over the whole log: the run keeps the first line containing it,
    // however many lines it writes.
    void watchLog(std::string text) {
        if (m_watchedLog) m_watchedLog->push_back(std::move(text));
    }

    // The usage a syntax error shows, when it is more precise than the command's own.
    void setUsage(std::string usage) { m_usage = std::move(usage); }
    const std::string& usage() const { return m_usage; }

    // Fails if arguments are left over; true when the line read cleanly.
    bool finish();
    void fail(std::string message);
    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

private:
    const ScenarioToken* take(std::string_view what);

    std::vector<ScenarioToken> m_tokens;
    const ScenarioVerbs* m_verbs;
    std::vector<std::string>* m_watchedLog;
    std::size_t m_next = 0;
    std::string m_error;
    std::string m_usage;
};

// Reads a command's arguments into the step that carries it out; the return value is used only if
// the arguments read cleanly.
using ScenarioParser = std::function<ScenarioStep(ScenarioArguments&)>;

// A command or a check written as a type: what the line says, as members; `parse` reads them from
// the line (with any values the registration binds), `run` carries the line out.
//
//     struct Press {
//         std::string path;
//         static Press parse(ScenarioArguments& arguments) { return {arguments.text("a path")}; }
//         ScenarioOutcome run(ScenarioContext& context) const;
//     };
//
// `parse` returns whatever it has read even after a read failed; the step is made only from a line
// that read cleanly.
template <class Verb, class... Bound>
concept ScenarioVerb = std::copy_constructible<Verb> &&
    requires(ScenarioArguments& arguments, const Verb& verb, ScenarioContext& context,
             const Bound&... bound) {
    { Verb::parse(arguments, bound...) } -> std::convertible_to<Verb>;
    { verb.run(context) } -> std::same_as<ScenarioOutcome>;
};

// The step of one line read as a `Verb`; empty if the line did not read cleanly. A parser that
// picks among several verb types by a word of the line (`device memory`, `device network`) returns
// one of these.
template <class Verb, class... Bound>
ScenarioStep parseStep(ScenarioArguments& arguments, const Bound&... bound) {
    static_assert(ScenarioVerb<Verb, Bound...>,
                  "a verb type is copyable and has `static Verb parse(ScenarioArguments&, bound...)` and "
                  "`ScenarioOutcome run(ScenarioContext&) const`");
    Verb verb = Verb::parse(arguments, bound...);
    if (!arguments.ok()) return {};
    return [verb = std::move(verb)](ScenarioContext& context) { return verb.run(context); };
}

// One of the commands a verb's next word picks (`device memory 2048`, `device network off`): the word,
// the rest of its usage ("2048", shown in syntax errors) and the parser of the rest of the line.
struct ScenarioChoice {
    std::string_view word;
    std::string_view usage;
    ScenarioStep (*parse)(ScenarioArguments& arguments);
};

// The commands (`press`, `wait`, ...) and the checks (`expect text ...`, `until text ... within 5s`)
// a scenario may use. Each feature adds its own from its own file, with a function that takes the
// registry; `ScenarioVerbs::standard()` calls them all.
class ScenarioVerbs {
public:
    struct Entry {
        std::string usage; // shown in syntax errors: "press PATH"
        ScenarioParser parse;
    };

    // A verb type: `verbs.addCommand<Press>("press", "press PATH")`. The values after the usage are
    // handed to every `Verb::parse`, so that one type serves several verbs:
    // `verbs.addCheck<LogCheck>("no-log", "no-log \"text\"", false)`.
    template <class Verb, class... Bound>
    void addCommand(std::string name, std::string usage, Bound... bound) {
        addCommand(std::move(name), std::move(usage),
                   [bound...](ScenarioArguments& arguments) { return parseStep<Verb>(arguments, bound...); });
    }
    // A check is a step that changes nothing and only reports whether something holds.
    template <class Verb, class... Bound> void addCheck(std::string name, std::string usage, Bound... bound) {
        addCheck(std::move(name), std::move(usage),
                 [bound...](ScenarioArguments& arguments) { return parseStep<Verb>(arguments, bound...); });
    }

    // A parser that makes the step itself, for a verb that reads a word first to pick its type.
    void addCommand(std::string name, std::string usage, ScenarioParser parse);
    void addCheck(std::string name, std::string usage, ScenarioParser parse);
    // A command of several, each picked by its word; `what` names the word in syntax errors:
    // `verbs.addCommand("device", "a device setting", {{"memory", "2048", parseStep<DeviceMemory>}, ...})`.
    // Its usage is every choice's: "device memory 2048 | device network on|off".
    void addCommand(std::string name, std::string_view what, std::vector<ScenarioChoice> choices);

    const Entry* command(std::string_view name) const;
    const Entry* check(std::string_view name) const;
    const std::map<std::string, Entry, std::less<>>& commands() const { return m_commands; }
    const std::map<std::string, Entry, std::less<>>& checks() const { return m_checks; }

    // Every command and check of the game.
    static const ScenarioVerbs& standard();

private:
    std::map<std::string, Entry, std::less<>> m_commands;
    std::map<std::string, Entry, std::less<>> m_checks;
};

// The built-in families, each in its own file, which registers each of its verbs once.
void addFlowVerbs(ScenarioVerbs& verbs);     // time, the application's pauses, scenes
void addControlVerbs(ScenarioVerbs& verbs);  // the widgets, operations, triggers and collisions
void addServiceVerbs(ScenarioVerbs& verbs);  // the device and the preference store
void addStateChecks(ScenarioVerbs& verbs);   // objects, widgets, the store, the log, the scene
void addAdVerbs(ScenarioVerbs& verbs);       // the ad network, the consent SDK, the user's dealings with ads
void addDrivingVerbs(ScenarioVerbs& verbs);  // the car and the officer's walking, and their checks
void addOnFootVerbs(ScenarioVerbs& verbs);   // the officer's on-foot controls, his camera and kit
void addFrontendVerbs(ScenarioVerbs& verbs); // the choices handed between scenes, locked buttons
void addSessionVerbs(ScenarioVerbs& verbs);  // what a session recorded in the window is written in
void addNpcVerbs(ScenarioVerbs& verbs);      // the NPCs: aimed at, and what they are doing
void addFieldVerbs(ScenarioVerbs& verbs);    // any registered field, component or quality level

// Editing the level (docs/editor.md): select, set, move, rotate, scale, spawn, duplicate, delete,
// reparent, undo, redo, save, and the check unsaved.
void addEditVerbs(ScenarioVerbs& verbs);

// Splits one line into tokens, dropping its comment; false with `error` set on an unclosed quote
// or a bad escape. `contentEnd` receives where the comment starts (or the line's length).
bool tokenizeScenarioLine(std::string_view line, std::vector<ScenarioToken>& tokens, std::string& error,
                          std::size_t* contentEnd = nullptr);

class Scenario {
public:
    struct Line {
        int number = 0;
        std::string source; // the command as written, without its comment
        ScenarioStep step;
    };
    enum class Result { Passed, Failed, OutOfTime };
    // The line where a run stopped, and why.
    struct Stop {
        int line = 0;
        std::string source;
        std::string expected; // empty when the run's time was over
        std::string found;
    };
    struct Settings {
        std::optional<std::uint64_t> lastFrame; // the run's length, as a frame count
        Timeline* timeline = nullptr;           // receives each line as it runs
        Stop* stop = nullptr;                   // told where a failed or stopped run stopped
        std::function<void()> afterFrame;       // called after every frame the script steps
        SceneEditor* editor = nullptr;          // where the edit lines go
    };

    // Parses a whole script. On syntax errors returns nothing and appends one
    // "ORIGIN:LINE: message" text per faulty line to `errors`.
    static std::optional<Scenario> parse(std::string_view text, const std::string& origin,
                                         std::vector<std::string>& errors,
                                         const ScenarioVerbs& verbs = ScenarioVerbs::standard());
    // Reads and parses a script file; an unreadable file is one error naming it.
    static std::optional<Scenario> load(const std::filesystem::path& file, std::vector<std::string>& errors,
                                        const ScenarioVerbs& verbs = ScenarioVerbs::standard());

    // Runs the lines in order and stops at the first failure, which it prints to `out` as
    //   ORIGIN:LINE: <the line>
    //     expected: ...
    //     found: ...
    Result run(World& world, HeadlessHost& headless, std::ostream& out, const Settings& settings) const;
    Result run(World& world, HeadlessHost& headless, std::ostream& out) const {
        return run(world, headless, out, Settings{});
    }

    const std::string& origin() const { return m_origin; }
    const std::vector<Line>& lines() const { return m_lines; }
    // The texts its checks look for in the log; a run watches them from its start.
    const std::vector<std::string>& watchedLog() const { return m_watchedLog; }

private:
    std::string m_origin;
    std::vector<Line> m_lines;
    std::vector<std::string> m_watchedLog;
};

// Whether a script edits the level, and so needs its run to follow the scene with an editor.
bool editsTheLevel(const Scenario& scenario);

// The player's car at a path: its controller, or null with `found` saying what is missing. Only a
// car with `DrivingControls` is driven by the player's controls, which the driving commands hold.
VehicleController* playerCar(ScenarioContext& context, std::string_view path, std::string& found);
// The driving controls a car with `DrivingControls` reads, held until set again.
void setPedals(ScenarioContext& context, float throttle, float brake, float steer);

} // namespace patrol
