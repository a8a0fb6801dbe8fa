#pragma once

#include "editor/SceneEditor.h"
#include "editor/SceneFileWatch.h"

#include "scenario/Scenario.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace patrol {

// What `patrol run` is asked to do. Empty paths take the defaults: the shipped content folder and
// the player's data folder.
struct RunOptions {
    std::string scene;                // boot this scene instead of the first of the list
    std::filesystem::path contentDir; // holds scenes.json
    std::filesystem::path dataDir;    // holds the preference store
    std::optional<double>
        seconds; // run length, 0 to longestGameSeconds; without it, 10 s or until the script ends
    double framesPerSecond = 60;
    std::uint64_t seed = 1;
    // The level number and vehicle index the run starts with, as the level and vehicle screens hand
    // them to the next scene.
    std::int32_t level = 0;
    std::int32_t vehicle = 0;
    std::filesystem::path script;      // a scenario to drive the run
    std::filesystem::path trace;       // the timeline again, as JSON lines
    std::vector<std::string> settings; // "Type.field=value" items replacing scene data
    // Pictures of the run, each taken after the frame that ends its time (seconds counted in
    // frames of the fixed rate; 0 is the boot scene before any frame; infinity is the run's end),
    // drawn offscreen.
    struct Shot {
        double seconds = 0;
        std::filesystem::path file;
    };
    std::vector<Shot> shots;
    int shotWidth = 1280, shotHeight = 720;
    bool shotsShowEditor = false;         // the shots show the level's editor over the view (docs/editor.md)
    bool quiet = false;                   // no timeline on `out`; failures and the summary still
    bool scriptLines = true;              // the timeline shows each script line as it runs
    bool verbose = false;                 // the timeline on `out` shows every event, not the short view
    bool scriptOnTerminal = true;         // the short view shows the script's lines (a window's session
                                          // writes one a frame: `play` leaves them to --verbose)
    bool colour = false;                  // the timeline's kinds in terminal colours
    bool fresh = false;                   // an empty store in memory instead of the one in dataDir
    bool strict = false;                  // a scene data fault logged fails the run
    std::vector<std::string> commandLine; // as typed, for the trace's header
    std::vector<std::string> watchedLog;  // texts the script's log checks look for, from the run's start
    bool editing = false;                 // the level may be edited: an editor and a watch of its files
};

// Whether stdout is a terminal (and NO_COLOR is not set), so that colours may be used.
bool stdoutIsATerminal();

class HeadlessHost;
class Timeline;
class World;
struct HostContext;
struct HostServices;
struct WorldSettings;

// A game booted as `patrol run` boots it: the world on its preference store and the headless host
// of its services, the timeline it prints and traces, and counts of the error lines and scene data
// faults logged.
struct BootedGame {
    std::unique_ptr<HeadlessHost> headless; // before the world, which it outlives
    std::unique_ptr<World> world;
    std::unique_ptr<Timeline> timeline;
    // With `editing`: made before the boot scene loads, so that they follow every load.
    std::unique_ptr<SceneEditor> editor;
    std::unique_ptr<SceneFileWatch> watch;
    std::ostream* report = nullptr; // failures and the summary: stdout, or stderr when the trace is there
    std::size_t errorsLogged = 0;
    std::size_t sceneFaults = 0;
    bool booted = false; // the boot scene loaded
};

// The world's settings for the options, each checked; nothing (with the reason on `err`, after
// `command`) on bad input. What bootGame starts from; a host checks the options with it before it
// opens anything of its own.
std::optional<WorldSettings> bootSettings(const RunOptions& options, std::string_view command,
                                          std::ostream& err);

// What a host puts in place of the headless services before the world is made (a window's own).
using ServicePlug = std::function<void(HostContext& host, HeadlessHost& headless, HostServices& services)>;

// Boots from the options' scene, on the headless services with `plug`'s in their place; nothing
// (with the reason on `err`, after `command`) on bad input.
std::unique_ptr<BootedGame> bootGame(const RunOptions& options, std::string_view command, std::ostream& out,
                                     std::ostream& err, const ServicePlug& plug = {});
// Ends the run's account: a last try to save the changes that wait, the trace's end record (`result`,
// and where a script stopped) and the last line on the terminal: frames, game time, events, errors,
// writes not saved, and how it ended. Returns the writes not saved.
std::size_t finishRun(const BootedGame& game, std::string_view ending, std::string_view result,
                      const Scenario::Stop& stop = {}, const std::filesystem::path& script = {});

// "1280x720" as a size in pixels, each side from 1 to 8192; false if it is not one.
bool parseSize(const std::string& text, int& width, int& height);
// "12.5=menu.png" or "end=menu.png" as a shot; false with `error` saying what is wrong.
bool parseShot(const std::string& item, RunOptions::Shot& shot, std::string& error);

// Boots the game headless and runs it. The timeline, scenario failures and the summary go to `out`
// (with the trace "-" the trace goes there and the rest to `err`); bad input is explained on `err`.
// Returns 0, 1 (an expectation failed, the boot scene did not load, a shot was not taken, a write of
// the run could not be saved, or --strict and a scene data fault) or 2 (bad input: an option, the script's
// syntax, an unreadable or unwritable file, a content folder without scenes.json, a shot that could not be
// drawn).
int runGame(const RunOptions& options, std::ostream& out, std::ostream& err);

// `patrol run`: boots the game headless and prints its timeline, optionally driven by a scenario.
// `commandLine` is the whole command as typed.
void addRunCommand(CLI::App& app, int& exitCode, const std::vector<std::string>& commandLine);

} // namespace patrol
