/*
 * Boots the game in a window, plays it and turns its end into an exit code, for both `patrol play`
 * and `patrol edit`. The command's callback gathers the parsed options into a PlayOptions, and
 * playGame builds a PlayedGame from it in a fixed order: settings checked, looks read, window
 * opened, recording opened, world booted with the window plugged in, session created. playFrames
 * then takes over the PlayedGame and runs the window's frames until they end, and finish() reports
 * on the trace and the recording.
 */
#include "app/PlayCommand.h"

#include "app/CheckCommand.h"
#include "app/DesktopLoader.h"
#include "app/GameContent.h"
#include "engine/HeadlessHost.h"
#include "engine/Looks.h"
#include "engine/Timeline.h"
#include "engine/World.h"
#include "engine/sqlite/DataDirectory.h"
#include "platform/object/Text.h"
#include "platform/services/PreferenceStore.h"
#include "scenario/PlaySession.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <variant>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace patrol {

namespace {

// The command that replays the recording, and the store it was recorded on.
std::string recordingHeader(const PlayOptions& options, World& world) {
    const RunOptions& run = options.run;
    std::ostringstream header;
    header << "A session played in the window by `patrol " << (options.edit ? "edit" : "play")
           << "`. Replay it headless with\n";
    header << "  patrol run";
    // Left out when empty, as the run then starts from the first scene of the list, which is also
    // what a replay without --scene does.
    if (!run.scene.empty()) header << " --scene " << scenarioWord(run.scene);
    header << " --level " << run.level << " --vehicle " << run.vehicle << " --seed " << run.seed << " --fps "
           << run.framesPerSecond;
    if (!run.contentDir.empty()) header << " --content " << scenarioWord(run.contentDir.string());
    for (const std::string& item : run.settings)
        header << " --set " << scenarioWord(item);
    header << " --script FILE\n";
    // Read after the boot and before the window's first frame, so these are the values the session
    // starts from and not those it leaves behind.
    const std::vector<PreferenceStore::Entry> entries = world.preferences().entries();
    header << "on a preference store that holds what it held when the session began: "
           << (entries.empty() ? "nothing (a fresh --data-dir)" : std::to_string(entries.size()) + " keys:")
           << '\n';
    for (const PreferenceStore::Entry& entry : entries)
        header << "  " << entry.key << " = "
               << std::visit(
                      [](auto value) {
                          // The suffix keeps the two stored types apart for whoever rebuilds the
                          // store: a float 0.5 is listed as 0.5f, an integer 3 as plain 3.
                          if constexpr (std::is_same_v<decltype(value), float>)
                              return shortestText(value) + "f";
                          else
                              return std::to_string(value);
                      },
                      entry.value)
               << '\n';
    header << "and, if it edits the level, on the content as it was when the session began (its saves write\n"
              "the scene file again).\n";
    return header.str();
}

// A game in a window from its first frame to its end. The looks outlive the window that draws with
// them, and the window the world whose services it gave; the session, which steps the world, goes
// first.
struct PlayedGame {
    // A copy, because in a browser the game is still being played after playGame has returned to
    // its caller.
    PlayOptions options;
    std::string command; // "play" or "edit", as its messages begin
    std::optional<Looks> looks;
    std::unique_ptr<PlayWindow> window;
    // Declared before the session, which holds a pointer to it, so the stream is destroyed after
    // the session.
    std::ofstream record;
    std::unique_ptr<BootedGame> game;
    std::unique_ptr<PlaySession> session;
    // The caller's stream, not owned. It must last until finish() has run, which in a browser is
    // after playGame has returned; the commands pass std::cerr.
    std::ostream* err = nullptr;

    // The run's account, once the window is closed or the game has quit: 0, or 2 when the trace or
    // the recording could not be written to the end, which is no record of the session (the run
    // fails as `patrol run` does).
    int finish() {
        // Needs a booted game, and a session too when a recording was asked for. playGame
        // therefore reports a boot scene that did not load by itself, without coming here.
        finishRun(*game, game->world->quitRequested() ? "; the game quit" : "; the window was closed", "played");
        int exitCode = 0;
        std::string reason;
        const auto& trace = options.run.trace;
        // Only a trace that goes to a named file is checked here. A failure does not end the
        // method: the recording is still reported, and the code stays 2 even if the recording is
        // complete.
        if (!trace.empty() && trace != "-" && !game->timeline->traceWritten(&reason)) {
            *err << command << ": the trace file " << trace << " could not be written to the end (" << reason << ")\n";
            exitCode = 2;
        }
        if (options.record.empty()) return exitCode;
        if (session->recorded(reason)) {
            *err << command << ": the session is in " << options.record.string() << " (" << session->lines()
                 << " lines)\n";
        } else {
            *err << command << ": the recording " << options.record.string() << " could not be written to the end ("
                 << reason << "): it lacks lines of the session's " << session->lines()
                 << ", so it does not replay it\n";
            exitCode = 2;
        }
        return exitCode;
    }
};

#ifdef __EMSCRIPTEN__
// In a browser the page goes back to it at once, and each of its animation frames plays one frame of
// the window, until the game quits; the game is the page's until then.
int playFrames(std::unique_ptr<PlayedGame> played) {
    // The rate 0 ties the callback to the page's animation frames, and the final false lets this
    // call return instead of simulating an endless loop. release() hands the game to the callback,
    // which alone deletes it.
    emscripten_set_main_loop_arg(
        [](void* game) {
            auto* played = static_cast<PlayedGame*>(game);
            if (played->window->frame()) return;
            // Cancelled before the game is deleted, so that no further animation frame is called
            // with the dead pointer. What finish() returns is dropped, since the exit code was
            // given when play began.
            emscripten_cancel_main_loop();
            played->finish();
            delete played;
        },
        played.release(), 0, false);
    return 0;
}
#else
// A desktop's loop: the window's frames until it is closed or the game quits, or (when not 0)
// `displayFrames` have been shown.
int playFrames(std::unique_ptr<PlayedGame> played) {
    const std::uint64_t displayFrames = played->options.displayFrames;
    // `shown` counts the frame being played. With displayFrames 2, frame 1 is played, 1 differs
    // from 2, the loop waits, frame 2 is played and the loop ends without another wait: two
    // frames, one wait. Counting from 1 means the limit 0 is not met, so the window runs on.
    for (std::uint64_t shown = 1; played->window->frame() && shown != displayFrames; ++shown)
        played->window->waitForNextFrame();
    // `played` still owns everything here; the game, the window and the looks are torn down only
    // after the result has been computed.
    return played->finish();
}
#endif

} // namespace

int playGame(const PlayOptions& options, std::ostream& out, std::ostream& err, const DesktopModule* module) {
    // Kept on the heap and passed on by pointer, so its members keep their addresses when
    // playFrames takes over. The window is opened on the looks inside it and the session writes to
    // the stream inside it.
    auto played = std::make_unique<PlayedGame>();
    played->options = options;
    played->command = options.edit ? "edit" : "play";
    played->err = &err;
    const std::string& command = played->command;
    // Bad input is told before a window opens.
    if (!bootSettings(options.run, command, err)) return 2;
    std::string error;
    // An empty content folder means the default one. The looks come before the window because
    // openWindow needs them.
    played->looks =
        Looks::read(options.run.contentDir.empty() ? defaultContentDir() : options.run.contentDir, error);
    if (!played->looks) {
        err << command << ": " << error << '\n';
        return 2;
    }
    // A module given by the caller is used as it is, and the loader is not asked.
    const DesktopModule* desktop = module ? module : loadDesktopModule(error);
    played->window = desktop ? desktop->openWindow(options.window, *played->looks, error) : nullptr;
    // One test covers both failures, no module and no window; `error` holds the text of whichever
    // step failed.
    if (!played->window) {
        err << command << ": " << error << "; `patrol run` plays the game headless\n";
        return 1;
    }
    // Opened once the window is, so that a play that cannot start leaves an earlier recording be.
    if (!options.record.empty()) {
        played->record.open(options.record, std::ios::out | std::ios::trunc);
        if (!played->record) {
            err << command << ": cannot write the recording " << options.record << '\n';
            return 2;
        }
    }
    // A copy, so that `options` still holds what was asked for when the recording's header is
    // written from it.
    RunOptions run = options.run;
    // Set for `patrol play` as well, since F2 opens the level editor there too; `options.edit`
    // only decides whether it is open from the start.
    run.editing = true;
    played->game = bootGame(run, command, out, err,
                            [&played](HostContext& host, HeadlessHost& headless, HostServices& services) {
                                played->window->plugInto(host, headless, services);
                            });
    // Without a game there is nothing to sum up, and it counts as bad input. A game whose boot
    // scene did not load does exist, so the case below still prints its summary and returns 1.
    if (!played->game) return 2;
    BootedGame& game = *played->game;
    if (!game.booted) {
        finishRun(game, "; the boot scene was not loaded", "not booted");
        return 1;
    }
    World& world = *game.world;
    HeadlessHost& headless = *game.headless;
    // A null stream means the session is not recorded. The header is built in either case.
    played->session = std::make_unique<PlaySession>(world, headless, *game.timeline,
                                                    options.record.empty() ? nullptr : &played->record,
                                                    recordingHeader(options, world), game.editor.get());
    // Copied into the lambda by value, so the window can run the check at any later time without
    // relying on this function's locals.
    const std::filesystem::path content = world.settings().contentDir;
    played->window->allowEditing({game.editor.get(), game.watch.get(), [content] { return checkFaults(content); },
                                  options.edit});
    played->window->begin(world, headless, *played->session);
    // `played` is empty after this. In a browser the call returns at once with the game still
    // running, so nothing may touch the game after it.
    return playFrames(std::move(played));
}

namespace {

// `patrol play` and `patrol edit`, which take the same options.
void addWindowCommand(CLI::App& app, int& exitCode, bool edit) {
    // The parser fills these in after this function has returned, through the references given to
    // add_option and add_flag. They are shared so that the copies captured by the callback keep
    // them alive until then.
    auto options = std::make_shared<PlayOptions>();
    options->edit = edit;
    // Paths are parsed as plain strings and become paths in the callback. The default is set
    // beforehand, so the help shows it and an omitted option keeps it.
    auto content = std::make_shared<std::string>(defaultContentDir().string());
    auto data = std::make_shared<std::string>(defaultDataDirectory().string());
    auto record = std::make_shared<std::string>();
    auto trace = std::make_shared<std::string>();
    auto size = std::make_shared<std::string>("1280x720");
    auto mute = std::make_shared<bool>(false);

    CLI::App* play = edit ? app.add_subcommand("edit", "Edit a level while it runs, in a window")
                          : app.add_subcommand("play", "Play the game in a window");
    play->footer(edit ? R"(The editor (docs/editor.md):
  click                 pick an object (a prefab's part: its instance first, then the part)
  1, 2, 3               move, rotate or scale handles; drag one, snapped unless Snap is off
  Ctrl+Z, Ctrl+Y        undo, redo
  Ctrl+S                save the scene file, then patrol check lists its faults
  Ctrl+D, Delete        duplicate, delete the picked object
  P, N                  play from here or pause, step a frame
  F2                    hide the editor and play; F2 again brings it back
With the free camera: the right mouse button held looks, W/A/S/D and Q/E fly, the wheel sets the pace.
The tree: drag an object onto another to put it under it, or below the list to the top.)"
                      : R"(Keys (docs/desktop.md has them all):
  click or tap          press a button, move a slider, answer the consent form, close an ad
  Esc                   pause, and resume from the pause panel (a gamepad's Start too)
  F11, Alt+Enter        fullscreen at the display's own size, and back
  F1                    the developer overlay
  F2                    the level editor (docs/editor.md)
At the wheel:
  W/S or Up/Down        throttle and reverse (or the GO pedal)
  A/D or Left/Right     steer (or the chosen steering control; tilt is the keys or a stick)
  Space                 brake (or the BRAKE pedal)
On foot:
  WASD                  walk (or the stick on the screen)
  mouse, right button   look (or drag the view, or the arrows)
  Space, C, X           jump, crouch, prone (or JUMP and CROUCH)
  Left Ctrl, Left Alt   fire, aim (or FIRE)
  F, V                  use, the camera (or USE and VIEW; hold V and turn the wheel to zoom)
  Shift, Q/E, R, G      sprint, lean, switch weapon, grenade
A gamepad: triggers and the left stick drive and walk, the right stick looks, B brakes.
Losing the window's focus pauses the game as a phone's leaving does; coming back resumes it.)");
    RunOptions& run = options->run;
    play->add_option("--scene", run.scene,
                     "Start from this scene (name or alias) instead of the first of the list");
    // Negative numbers are turned down while the command line is parsed, before the callback runs.
    play->add_option("--level", run.level, "Level number handed to the first scene")
        ->check(CLI::Range(0, std::numeric_limits<std::int32_t>::max()))
        ->capture_default_str();
    play->add_option("--vehicle", run.vehicle, "Vehicle index handed to the first scene")
        ->check(CLI::Range(0, std::numeric_limits<std::int32_t>::max()))
        ->capture_default_str();
    play->add_option("--content", *content, "Content folder holding scenes.json")->capture_default_str();
    play->add_option("--data-dir", *data, "Folder of the preference store")->capture_default_str();
    play->add_option("--size", *size, "Window size in pixels")->capture_default_str();
    play->add_flag("--fullscreen", options->window.fullscreen, "Fill the screen");
    play->add_flag("--mute", *mute, "No sound");
    play->add_option("--record", *record,
                     "Write the session to FILE as a scenario that `patrol run` replays");
    play->add_option("--trace", *trace, "Also write the timeline to FILE as JSON lines");
    play->add_option("--seed", run.seed, "Seed of the game's random numbers")->capture_default_str();
    // Each --set takes exactly one value, so it does not swallow the words after it; several
    // fields need the option repeated, as in `--set A.x=1 --set B.y=2`.
    play->add_option("--set", run.settings, "Replace a field of every component of a type: Type.field=value")
        ->allow_extra_args(false);
    play->add_flag("--quiet", run.quiet, "Print no timeline, only the summary");
    play->add_flag("--verbose", run.verbose,
                   "Print every event of the timeline, the session's actions and frames among them");
    // Everything is captured by value except exitCode, which belongs to the caller and must
    // outlive the parsing.
    play->callback([=, &exitCode] {
        // The separately parsed strings are merged into a copy, and the shared options stay as the
        // parser left them.
        PlayOptions chosen = *options;
        chosen.run.contentDir = *content;
        chosen.run.dataDir = *data;
        chosen.run.trace = *trace;
        chosen.run.scriptOnTerminal = false;
        chosen.record = *record;
        chosen.window.sound = !*mute;
        // A size that cannot be read ends the command with 2 before playGame is called, so no
        // window opens and no recording is touched.
        if (!parseSize(*size, chosen.window.size.x, chosen.window.size.y)) {
            std::cerr << (edit ? "edit" : "play") << ": --size " << *size
                      << ": expected WIDTHxHEIGHT, such as 1280x720\n";
            exitCode = 2;
            return;
        }
        exitCode = playGame(chosen, std::cout, std::cerr);
    });
}

} // namespace

// Each call registers its own subcommand with its own set of option values, so the two share
// nothing but exitCode.
void addPlayCommand(CLI::App& app, int& exitCode) {
    addWindowCommand(app, exitCode, false);
    addWindowCommand(app, exitCode, true);
}

} // namespace patrol
