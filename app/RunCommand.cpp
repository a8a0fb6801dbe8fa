/*
 * Turns the `run` command line into checked options, boots the game without a window, steps it at
 * a fixed frame rate and reports how it ended as an exit code. Control goes from the callback in
 * addRunCommand to runGame, which has bootGame build the world (bootSettings checks its input
 * first), then drives frames through the scenario and its own loop, and closes with finishRun. The
 * parts share one BootedGame: a log listener set up during boot counts errors and scene data
 * faults in it, and the end of the run reads those counts. Order matters in bootGame: timeline,
 * listener and log watches are in place before the preference store opens and the scene loads, so
 * what these report is counted.
 */
#include "app/RunCommand.h"

#include "app/DesktopLoader.h"
#include "app/GameContent.h"
#include "desktop/DesktopModule.h"
#include "engine/HeadlessHost.h"
#include "engine/JsonFile.h"
#include "engine/Looks.h"
#include "engine/Timeline.h"
#include "engine/World.h"
#include "engine/sqlite/DataDirectory.h"
#include "engine/sqlite/SqlitePreferenceStore.h"
#include "frontend/LevelSelection.h"
#include "frontend/VehicleSelectionN.h"
#include "game/GameComponents.h"
#include "platform/components/BuiltinComponents.h"
#include "platform/object/Decimal.h"
#include "platform/object/NameSuggestion.h"
#include "platform/object/ProcessState.h"
#include "scenario/Scenario.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace patrol {

namespace {

// "Type.field=value": the value is JSON when it reads as JSON, else it is taken as a text, so
// `--set Label.text=Hello` needs no shell quoting of JSON quotes.
bool parseSetting(const std::string& item, FieldOverrides& overrides, std::string& error) {
    // Only the first '=' splits, so "Label.text=a=b" gives the target "Label.text" and the value
    // "a=b". Without any '=' the target is the whole item, and the test below rejects it.
    const std::size_t equals = item.find('=');
    const std::string target = item.substr(0, equals);
    const std::size_t dot = target.find('.');
    if (equals == std::string::npos || dot == std::string::npos || dot == 0 || dot + 1 == target.size()) {
        error = "--set \"" + item + "\": expected Type.field=value";
        return false;
    }
    nlohmann::json value;
    if (!jsonOrText(item.substr(equals + 1), value, error)) {
        error = "--set " + target + ": " + error;
        return false;
    }
    // Items are read in command line order, so when a field is set twice the later value replaces
    // the earlier one.
    overrides[target] = std::move(value);
    return true;
}

// The scene loader applies an override to every component of the type that has the field, so a
// misspelt name would silently change nothing.
bool checkSettingNames(const FieldOverrides& overrides, const ComponentRegistry& registry,
                       std::string& error) {
    for (const auto& [target, value] : overrides) {
        // parseSetting has let through only targets with a dot that is neither first nor last, so
        // both halves are non-empty here. It must run before this check.
        const std::size_t dot = target.find('.');
        const std::string typeName = target.substr(0, dot), fieldName = target.substr(dot + 1);
        const ComponentType* type = registry.find(typeName);
        if (!type) {
            error = "--set " + target + ": there is no component type \"" + typeName + "\"" +
                    didYouMean(typeName, registry.names());
            return false;
        }
        if (!type->field(fieldName)) {
            // A near miss gets one suggestion. Only when no field name is close does the message
            // below list every field of the type, or "none".
            if (const std::string closest = closestName(fieldName, type->fieldNames()); !closest.empty()) {
                error = "--set " + target + ": " + typeName + " has no field \"" + fieldName +
                        "\" (did you mean \"" + closest + "\"?)";
                return false;
            }
            std::string known;
            for (const auto& field : type->fields())
                known += (known.empty() ? "" : ", ") + field.name;
            error = "--set " + target + ": " + typeName + " has no field \"" + fieldName +
                    "\" (fields: " + (known.empty() ? "none" : known) + ")";
            return false;
        }
    }
    return true;
}

// How long the end of a run waits for a lock another program holds before it calls a write lost.
constexpr std::chrono::milliseconds finalSavePatience{2000};
// How many of its errors a run whose timeline is not on the terminal prints there.
constexpr std::size_t errorsEchoed = 10;

// Gives "1 frame" but "0 frames" and "2 frames". The plural is a bare "s", so pass only nouns that
// form it that way.
std::string counted(std::uint64_t count, const std::string& thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// `format` must hold exactly one conversion for a double. snprintf cuts the text at 31 characters,
// far more than the longest run needs: a day reads "86400.000".
std::string formatSeconds(double seconds, const char* format = "%.3f") {
    char text[32];
    std::snprintf(text, sizeof text, format, seconds);
    return text;
}

// The short view of the terminal: stages, scenes, the panels (the objects right under a "Canvas" or
// "Panels" root), results, stored keys, errors, the script's lines and summaries. The ad and
// consent SDKs' calls, info log lines, the application's pauses and every other object shown or
// hidden come with --verbose.
bool inShortView(std::string_view kind, const nlohmann::json& fields) {
    // Exactly one slash is wanted. "Canvas/Menu" has its slash at 6 and none after it, so it is
    // shown; "Canvas" alone and "Canvas/Menu/Button" are not. `root` is a view into `path`, so it
    // must not outlive this block.
    if (kind == "shown" || kind == "hidden") {
        const std::string path = fields.value("path", "");
        const std::size_t slash = path.find('/');
        const std::string_view root = std::string_view(path).substr(0, slash);
        return slash != std::string::npos && path.find('/', slash + 1) == std::string::npos &&
               (root == "Canvas" || root == "Panels");
    }
    // This is a list of what to leave out, so a new kind of event appears in the short view until
    // it is named here.
    return kind != "log" && kind != "adsdk" && kind != "consent" && kind != "app";
}

// A completed level stores "Level" + its number: the moment a reader of the run looks for.
std::optional<std::pair<std::string, std::string>> resultOf(const Clock& clock, std::string_view kind,
                                                            const nlohmann::json& fields) {
    // contains() has to come before fields["value"]: indexing a const JSON object with a key it
    // lacks is undefined behaviour in nlohmann::json.
    if (kind != "pref" || !fields.contains("value") || fields["value"] != 1) return std::nullopt;
    const std::string key = fields.value("key", "");
    // "Level" is 5 characters long, so the rest of the key must be non-empty and all digits.
    // "Level12" stored as 1 at 63.5 s becomes "level 12 complete at 63.5 s", while "Level" and
    // "LevelNo" give nothing.
    if (!key.starts_with("Level") || key.size() == 5 ||
        key.find_first_not_of("0123456789", 5) != std::string::npos)
        return std::nullopt;
    return std::pair<std::string, std::string>{"result", "level " + key.substr(5) + " complete at " +
                                                             formatSeconds(clock.now, "%.1f") + " s"};
}

} // namespace

bool stdoutIsATerminal() {
    // A NO_COLOR that is set but empty also turns the colours off, since only its presence is
    // tested.
    return ::isatty(STDOUT_FILENO) == 1 && std::getenv("NO_COLOR") == nullptr;
}

bool parseSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character that is not a digit, so the final test also asks
    // where it stopped: "1280x720" passes, "1280 x720" and "1280x720p" do not. A minus sign is
    // read as part of an int, which is why the sign is tested too. The outputs may already be
    // changed when the result is false.
    const auto [w, wError] = std::from_chars(text.data(), text.data() + x, width);
    const auto [h, hError] = std::from_chars(text.data() + x + 1, end, height);
    return wError == std::errc() && hError == std::errc() && w == text.data() + x && h == end && width > 0 &&
           height > 0 && width <= 8192 && height <= 8192;
}

bool parseShot(const std::string& item, RunOptions::Shot& shot, std::string& error) {
    const std::size_t equals = item.find('=');
    // "end" becomes infinity, which runGame later turns into the last possible frame number.
    // "end=" with no file name falls through to the second test and gets the error there.
    if (equals != std::string::npos && equals + 1 < item.size() && item.compare(0, equals, "end") == 0) {
        shot = {std::numeric_limits<double>::infinity(), item.substr(equals + 1)};
        return true;
    }
    double seconds = 0;
    if (equals == std::string::npos || equals + 1 == item.size() ||
        !parseDecimal(std::string_view(item).substr(0, equals), seconds) || seconds < 0) {
        error = "--shot \"" + item + "\": expected SECONDS=FILE.png or end=FILE.png, such as 12.5=menu.png";
        return false;
    }
    // Everything after the first '=' is the file name, so "12.5=a=b.png" is a shot at 12.5 s into
    // "a=b.png".
    shot = {seconds, item.substr(equals + 1)};
    return true;
}

std::optional<WorldSettings> bootSettings(const RunOptions& options, std::string_view command,
                                          std::ostream& err) {
    // Written as a negated range so that NaN, for which every comparison is false, is refused as
    // well.
    if (!(options.framesPerSecond >= 1 && options.framesPerSecond <= 100000)) {
        err << command << ": --fps " << options.framesPerSecond
            << " is not a frame rate (expected a number from 1 to 100000)\n";
        return std::nullopt;
    }

    WorldSettings settings;
    settings.contentDir = options.contentDir.empty() ? defaultContentDir() : options.contentDir;
    // The overload with an error code does not throw, so a path that cannot be looked at counts as
    // one without the file and gets the same message.
    if (std::error_code error;
        !std::filesystem::is_regular_file(settings.contentDir / "scenes.json", error)) {
        err << command << ": --content " << settings.contentDir.string()
            << ": there is no scenes.json there (a content folder holds scenes.json, scenes/ and prefabs/)\n";
        return std::nullopt;
    }
    settings.framesPerSecond = options.framesPerSecond;
    settings.seed = options.seed;
    for (const std::string& item : options.settings) {
        std::string error;
        if (!parseSetting(item, settings.fieldOverrides, error)) {
            err << command << ": " << error << '\n';
            return std::nullopt;
        }
    }
    {
        // Checked against the same registry the world will have, before anything is opened.
        ComponentRegistry registry;
        // Both registrations are needed: with one left out, a correct --set on a type that it
        // registers would be refused as unknown.
        registerBuiltinComponents(registry);
        registerGameComponents(registry);
        std::string error;
        if (!checkSettingNames(settings.fieldOverrides, registry, error)) {
            err << command << ": " << error << '\n';
            return std::nullopt;
        }
    }
    return settings;
}

// Returns null only for bad input: options that fail their check or a trace file that cannot be
// opened. A scene that does not load still returns the game, with `booted` false, so that the
// caller can write the summary and the trace's end.
std::unique_ptr<BootedGame> bootGame(const RunOptions& options, std::string_view command, std::ostream& out,
                                     std::ostream& err, const ServicePlug& plug) {
    std::optional<WorldSettings> checked = bootSettings(options, command, err);
    if (!checked) return nullptr;
    WorldSettings& settings = *checked;

    // A run is the game's process: it starts from a fresh process's state, then the hand-over fields
    // the command line chose.
    ProcessState::reset();
    HeadlessHost::Settings headlessSettings;
    if (const std::filesystem::path cache = defaultCacheDirectory(); !cache.empty())
        headlessSettings.navigationCache = cache / "navmesh";
    // These are static fields shared by the whole process, so they have to be set after the reset
    // above and before the boot scene loads and can read them.
    LevelSelection::LevelNo = options.level;
    VehicleSelectionN::_index = options.vehicle;

    // A fresh run keeps its store in memory: it reads nothing an earlier run saved and leaves nothing.
    const std::filesystem::path dataDir = options.dataDir.empty() ? defaultDataDirectory() : options.dataDir;
    // ":memory:" is SQLite's name for a database that lives only as long as its connection, so no
    // file is touched.
    const std::string storeFile = options.fresh ? ":memory:" : (dataDir / preferenceFileName).string();
    // Built here, before `settings` is moved into the world below, because it still reads
    // settings.contentDir.
    const nlohmann::json header = {{"version", PATROL_VERSION},
                                   {"arguments", options.commandLine},
                                   {"seed", options.seed},
                                   {"fps", options.framesPerSecond},
                                   {"content", settings.contentDir.string()},
                                   {"store", options.fresh ? "fresh" : storeFile},
                                   {"scene", options.scene},
                                   {"level", options.level},
                                   {"vehicle", options.vehicle},
                                   {"script", options.script.string()}};
    // The game lives on the heap from the start: the callbacks below keep references and raw
    // pointers to it and its parts, and these stay valid when the unique_ptr is handed to the
    // caller.
    auto game = std::make_unique<BootedGame>();
    game->headless = std::make_unique<HeadlessHost>(std::move(headlessSettings));
    HeadlessHost& headless = *game->headless;
    // The store's path is captured by value and the headless host by reference. `plug` runs after
    // headlessServices has filled in the services, so whatever it assigns replaces the headless
    // one.
    game->world = std::make_unique<World>(
        std::move(settings), [storeFile](Log& log) { return SqlitePreferenceStore::open(storeFile, log); },
        [&plug, &headless](HostContext& host) {
            HostServices services = headlessServices(host, headless, nullptr);
            if (plug) plug(host, headless, services);
            return services;
        });
    World& world = *game->world;
    registerGameComponents(world.components());

    // With the trace on stdout, the terminal's lines (failures, the summary) go to stderr.
    const bool traceOnOut = options.trace == "-";
    game->report = traceOnOut ? &err : &out;
    game->timeline = std::make_unique<Timeline>(world.clock());
    Timeline& timeline = *game->timeline;
    if (traceOnOut)
        timeline.traceTo(&out);
    else if (!options.trace.empty() && !timeline.traceTo(options.trace.string())) {
        err << command << ": cannot write the trace file " << options.trace << '\n';
        return nullptr;
    }
    // Written before the timeline is attached to the world, so the header comes ahead of the run's
    // events in the trace.
    timeline.traceHeader(header);
    const bool timelineOnTerminal = !options.quiet && !traceOnOut;
    // The verbose case passes an empty filter, which lets every event through. Otherwise an event
    // must be in the short view and, with scriptOnTerminal off, must not be of the kind "script".
    if (timelineOnTerminal)
        timeline.printTo(&out,
                         options.verbose ? Timeline::Filter{}
                                         : Timeline::Filter([script = options.scriptOnTerminal](
                                                                std::string_view kind, const nlohmann::json& fields) {
                                               return inShortView(kind, fields) && (script || kind != "script");
                                           }),
                         options.colour);
    timeline.annotate([&world](std::string_view kind, const nlohmann::json& fields) {
        return resultOf(world.clock(), kind, fields);
    });
    // The listener holds a raw pointer to the BootedGame because the counts it raises are read
    // after boot. `command` is copied into a string, since the caller's view may be gone by the
    // time a later error is logged.
    world.logHub().listen([counts = game.get(), echo = !timelineOnTerminal,
                           command = std::string(command)](LogLevel level, std::string_view text) {
        if (level != LogLevel::Error) return;
        ++counts->errorsLogged;
        // The comparison adds 0 or 1, so a line counts once however often it holds the phrase.
        // Only error lines get this far, so sceneFaults can never exceed errorsLogged.
        counts->sceneFaults += text.find("scene data fault") != std::string_view::npos;
        // Without the timeline on the terminal, the first errors still say what went wrong.
        if (echo && counts->errorsLogged <= errorsEchoed)
            *counts->report << command << ": error: " << text << '\n';
        // The count was raised above, so errors 1 to 10 are printed, the 11th prints this notice
        // in place of its text, and from the 12th on nothing is printed.
        if (echo && counts->errorsLogged == errorsEchoed + 1)
            *counts->report << command << ": more errors follow; the trace, or a run without --quiet, has them all\n";
    });
    // Scenario checks on the log look back over the whole run, boot included.
    world.logHub().capture();
    // The watches go in before the store opens and the scene loads; a text logged during boot
    // would otherwise come before anyone looked for it.
    for (const std::string& text : options.watchedLog)
        world.logHub().watch(text);
    world.attachTimeline(&timeline);
    // Only now, so that what the store finds on opening reaches the timeline and the error count.
    world.openPreferences();

    if (options.editing) {
        game->editor = std::make_unique<SceneEditor>(world);
        game->watch = std::make_unique<SceneFileWatch>(world);
        SceneEditor& editor = *game->editor;
        // The watch calls back into the editor through this reference. BootedGame declares the
        // editor first and so destroys the watch first, which keeps the reference valid for the
        // watch's whole life; keep that order of members.
        game->watch->holdWhile([&editor] { return editor.unsaved(); });
    }
    game->booted = world.readSceneList();
    if (game->booted) {
        const SceneList& list = *world.sceneList();
        // Falls back to the first entry when the list has nothing at 0, and to null when it is
        // empty. A scene named in the options is tried before this choice is looked at, so it does
        // not need a boot entry.
        const SceneList::Entry* boot =
            list.at(0) ? list.at(0) : (list.entries().empty() ? nullptr : &list.entries().front());
        if (!options.scene.empty())
            game->booted = world.loadSceneNow(options.scene);
        else if (!boot) {
            world.logHub().error("the scene list names no scene to boot");
            game->booted = false;
        } else
            game->booted = world.loadSceneNow(boot->name);
    }
    return game;
}

std::size_t finishRun(const BootedGame& game, std::string_view ending, std::string_view result,
                      const Scenario::Stop& stop, const std::filesystem::path& script) {
    World& world = *game.world;
    // A last try for what waited, as a player's phone gets when the game goes to the background.
    PreferenceStore& store = world.preferences();
    // Must come before the counts are read: writes saved here no longer count as lost, and errors
    // logged meanwhile still get into the summary. It may take up to two seconds of real time when
    // another program holds the lock.
    store.saveWaiting(finalSavePatience);
    const std::size_t unsaved = store.waiting();
    const std::uint64_t savedLate = world.preferenceWrites().savedLate;
    std::string lost;
    if (unsaved > 0) lost = "; progress was lost (" + store.health().reason + ")";
    // A ten second run at 60 frames per second that the game ended itself reads "run: 600 frames,
    // 10.000 s of game time, 42 events, 0 errors logged, 0 writes not saved; the game quit".
    // `ending` brings its own "; " with it.
    const std::string summary =
        "run: " + counted(world.clock().frameCount, "frame") + ", " + formatSeconds(world.clock().now) +
        " s of game time, " + counted(game.timeline->events(), "event") + ", " +
        counted(game.errorsLogged, "error") + " logged, " + counted(unsaved, "write") + " not saved" +
        (savedLate > 0 ? " (" + std::to_string(savedLate) + " saved late)" : std::string()) +
        std::string(ending) + lost;
    // Lost writes turn only "passed" into "progress lost". Any other result stays, so an earlier
    // cause such as "failed" is not hidden.
    nlohmann::json end = {
        {"result", unsaved > 0 && result == "passed" ? std::string_view("progress lost") : result},
        {"summary", summary},
        {"errors", game.errorsLogged},
        {"sceneDataFaults", game.sceneFaults},
        {"writesNotSaved", unsaved}};
    // A line of 0 is the default Stop and means that no script stopped. `expected` and `found` are
    // written together, and only when the stop has an expectation to show.
    if (stop.line > 0) {
        end["stop"] = {{"script", script.string()}, {"line", stop.line}, {"source", stop.source}};
        if (!stop.expected.empty()) {
            end["stop"]["expected"] = stop.expected;
            end["stop"]["found"] = stop.found;
        }
    }
    game.timeline->traceEnd(end);
    *game.report << summary << '\n';
    // runGame turns any number above 0 into an exit code of at least 1.
    return unsaved;
}

int runGame(const RunOptions& givenOptions, std::ostream& out, std::ostream& err) {
    // A copy, because the script and --shot-editor switch on further options (watched log texts,
    // editing) that bootGame has to see.
    RunOptions options = givenOptions;
    // The negated range refuses NaN too. A run without a length skips the test; its end is worked
    // out further down.
    if (options.seconds && !(*options.seconds >= 0 && *options.seconds <= longestGameSeconds)) {
        err << "run: --seconds " << *options.seconds << " is not a length of time (expected 0 to "
            << longestGameSeconds << ")\n";
        return 2;
    }

    // The whole script is read before anything runs, so a typo on its last line costs no run.
    std::optional<Scenario> scenario;
    if (!options.script.empty()) {
        std::vector<std::string> errors;
        scenario = Scenario::load(options.script, errors);
        if (!scenario) {
            for (const std::string& error : errors)
                err << error << '\n';
            return 2;
        }
        options.watchedLog = scenario->watchedLog();
        options.editing = editsTheLevel(*scenario);
    }
    if (options.shotsShowEditor) {
        if (options.shots.empty()) {
            err << "run: --shot-editor draws the editor in the shots, and there is no --shot\n";
            return 2;
        }
        options.editing = true;
    }

    // Shots are taken in the order of their frames; a picture needs the window module and OpenGL, so
    // they are opened (and their absence reported) before the run.
    std::vector<std::pair<std::uint64_t, std::filesystem::path>> shots;
    // Seconds become frame numbers at the fixed rate: 12.5 s at 60 frames per second is frame 750,
    // and 0 is the boot scene. Infinity becomes the largest 64-bit number, which sorts last and
    // which takeDueShots does not reach by counting frames.
    for (const RunOptions::Shot& shot : options.shots)
        shots.emplace_back(std::isfinite(shot.seconds) ? static_cast<std::uint64_t>(std::llround(
                                                             shot.seconds * options.framesPerSecond))
                                                       : std::numeric_limits<std::uint64_t>::max(),
                           shot.file);
    // A stable sort keeps shots of the same frame in the order they were given.
    std::stable_sort(shots.begin(), shots.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::optional<Looks> looks;
    std::unique_ptr<PictureTaker> offscreen;
    if (!shots.empty()) {
        std::string error;
        // Each step runs only if the one before it worked, and they share `error`, so the single
        // test of `offscreen` below reports whichever of the three failed.
        looks = Looks::read(options.contentDir.empty() ? defaultContentDir() : options.contentDir, error);
        const DesktopModule* desktop = looks ? loadDesktopModule(error) : nullptr;
        if (desktop)
            offscreen = desktop->openPictures({options.shotWidth, options.shotHeight}, *looks, error);
        if (!offscreen) {
            err << "run: cannot take shots: " << error << '\n';
            return 2;
        }
    }

    const std::unique_ptr<BootedGame> game = bootGame(options, "run", out, err);
    if (!game) return 2;
    World& world = *game->world;
    HeadlessHost& headless = *game->headless;
    // The editor and the watch exist here because --shot-editor switched editing on before the
    // boot.
    if (offscreen && options.shotsShowEditor)
        offscreen->showEditor({game->editor.get(), game->watch.get(), {}, true});

    int exitCode = 0;
    std::string ending;
    std::string result = "passed";
    Scenario::Stop stop;
    if (!game->booted) {
        exitCode = 1;
        ending = "; the boot scene was not loaded";
        result = "not booted";
    } else {
        std::size_t nextShot = 0;
        bool shotFailed = false;
        // Takes every shot whose frame has been reached and moves nextShot past it. Because the
        // list is sorted, it can stop at the first shot that is not due. A shot that cannot be
        // drawn is passed over as well, so the run goes on and the failure shows in the exit code.
        const auto takeDueShots = [&] {
            for (; nextShot < shots.size() && shots[nextShot].first <= world.clock().frameCount; ++nextShot) {
                std::string error;
                if (offscreen->shoot(world, headless, shots[nextShot].second, error))
                    err << "run: shot " << shots[nextShot].second.string() << " after frame "
                        << world.clock().frameCount << '\n';
                else {
                    err << "run: " << error << '\n';
                    shotFailed = true;
                }
            }
        };
        // Shots at 0 seconds are taken here, before the first step changes the boot scene.
        takeDueShots();
        const double fps = options.framesPerSecond;
        const std::optional<std::uint64_t> lastFrame =
            options.seconds ? std::optional<std::uint64_t>(
                                  static_cast<std::uint64_t>(std::llround(*options.seconds * fps)))
                            : std::nullopt;
        if (scenario) {
            // The scenario steps the world itself, so it is given takeDueShots to keep the shots
            // on time, and the last frame, if there is one, so that it can stop there. `stop`
            // receives the place where it ended early, for finishRun.
            const Scenario::Result ran = scenario->run(
                world, headless, *game->report,
                {lastFrame, options.scriptLines ? game->timeline.get() : nullptr, &stop, takeDueShots,
                 game->editor.get()});
            if (ran == Scenario::Result::Failed) {
                exitCode = 1;
                ending = "; the scenario failed";
                result = "failed";
            } else if (ran == Scenario::Result::OutOfTime) {
                ending = "; the run's time was over before the scenario ended";
                result = "out of time";
            }
        }
        // With --seconds 20 at 60 frames per second this is 1200, and a script that ends sooner is
        // followed by plain frames up to there. With a script and no --seconds it is 0, so the
        // loop does not run. With neither it is ten seconds, or 600 frames.
        const std::uint64_t frames =
            lastFrame.value_or(scenario ? 0 : static_cast<std::uint64_t>(std::llround(10 * fps)));
        // A failed scenario has set exitCode to 1, which keeps the loop from playing on after the
        // failure. A request to quit ends the run before its time without making it a failure.
        while (exitCode == 0 && world.clock().frameCount < frames && !world.quitRequested()) {
            world.step();
            takeDueShots();
        }
        if (world.quitRequested()) ending += "; the game quit";
        // The shots of the run's end.
        while (nextShot < shots.size() &&
               shots[nextShot].first == std::numeric_limits<std::uint64_t>::max()) {
            shots[nextShot].first = world.clock().frameCount;
            takeDueShots();
        }
        if (nextShot < shots.size()) {
            ending += "; " + counted(shots.size() - nextShot, "shot") + " not taken: the run ended first";
            exitCode = std::max(exitCode, 1);
        }
        // Exit codes are only ever raised here: std::max lets a shot that could not be drawn (2)
        // win over a failed expectation (1).
        if (shotFailed) exitCode = std::max(exitCode, 2);
    }
    if (options.strict && game->sceneFaults > 0) {
        ending += "; " + counted(game->sceneFaults, "scene data fault") + " with --strict";
        // Tested before exitCode is raised on the next line, so the trace names the scene data
        // fault only if nothing else had failed yet.
        if (exitCode == 0) result = "scene data fault";
        exitCode = std::max(exitCode, 1);
    }
    if (std::string reason; !options.trace.empty() && options.trace != "-" && !game->timeline->traceWritten(&reason)) {
        err << "run: the trace file " << options.trace << " could not be written to the end (" << reason
            << ")\n";
        exitCode = 2;
    }
    // Comes last, when `ending` and `result` are complete, because it prints the summary. A code
    // of 2 set earlier is kept.
    if (finishRun(*game, ending, result, stop, options.script) > 0) exitCode = std::max(exitCode, 1);
    return exitCode;
}

void addRunCommand(CLI::App& app, int& exitCode, const std::vector<std::string>& commandLine) {
    // CLI11 writes into these variables while it parses, which happens after this function has
    // returned. They are therefore shared pointers, and the callback's copies keep them alive.
    // `exitCode` is held by reference, so the caller's variable must outlive the parse.
    auto options = std::make_shared<RunOptions>();
    auto content = std::make_shared<std::string>(defaultContentDir().string());
    auto data = std::make_shared<std::string>(defaultDataDirectory().string());
    auto script = std::make_shared<std::string>();
    auto trace = std::make_shared<std::string>();
    auto seconds = std::make_shared<double>(10);
    auto seed = std::make_shared<std::string>("1");

    CLI::App* run = app.add_subcommand("run", "Boot the game headless and print its timeline");
    options->commandLine = commandLine;
    run->add_option("--scene", options->scene,
                    "Boot this scene (name or alias) instead of the first of the list");
    run->add_option("--content", *content, "Content folder holding scenes.json")->capture_default_str();
    // Kept so that --fresh can exclude it: CLI11 reports an error when both are given, since a
    // store in memory has no folder.
    CLI::Option* dataOption =
        run->add_option("--data-dir", *data, "Folder of the preference store")->capture_default_str();
    run->add_flag(
           "--fresh", options->fresh,
           "Run on an empty preference store of its own, kept in memory: nothing saved before is read, "
           "nothing is kept")
        ->excludes(dataOption);
    // Kept for its count(): the callback must tell a typed "--seconds 10" from the default 10, as
    // only a typed one limits a script.
    CLI::Option* secondsOption = run->add_option(
        "--seconds", *seconds,
        "Game time to run, at most a day: 86400 (default 10; with --script, until the script ends)");
    run->add_option("--fps", options->framesPerSecond, "Fixed frame rate, 1 to 100000")
        ->capture_default_str();
    run->add_option("--seed", *seed, "Seed of the game's random numbers (0 to 18446744073709551615)")
        ->capture_default_str();
    run->add_option("--level", options->level, "Level number handed to the first scene")
        ->check(CLI::Range(0, std::numeric_limits<std::int32_t>::max()))
        ->capture_default_str();
    run->add_option("--vehicle", options->vehicle, "Vehicle index handed to the first scene")
        ->check(CLI::Range(0, std::numeric_limits<std::int32_t>::max()))
        ->capture_default_str();
    run->add_option("--script", *script, "Scenario file that drives the run (see docs/scenarios.md)");
    run->add_option("--trace", *trace,
                    "Also write every event to FILE as JSON lines (\"-\": to stdout, the summary to stderr)");
    // A vector option would otherwise take the arguments after it as further values. Now each
    // --set takes one item, and several fields need the option repeated.
    run->add_option("--set", options->settings,
                    "Replace a field of every component of a type: Type.field=value")
        ->allow_extra_args(false);
    run->add_flag("--quiet", options->quiet, "Print no timeline, only failures and the summary");
    run->add_flag("--verbose", options->verbose,
                  "Print every event: also the ad and consent SDKs' calls, info log lines, pauses and every "
                  "object shown or hidden");
    run->add_flag("--strict", options->strict, "Exit 1 when the run logged a scene data fault");
    auto shots = std::make_shared<std::vector<std::string>>();
    auto shotSize = std::make_shared<std::string>("1280x720");
    run->add_option("--shot", *shots,
                    "Draw the frame at SECONDS of the run (or at its end) into a PNG file, offscreen: "
                    "SECONDS=FILE.png or end=FILE.png")
        ->allow_extra_args(false);
    run->add_option("--shot-size", *shotSize, "Size of the shots in pixels")->capture_default_str();
    run->add_flag("--shot-editor", options->shotsShowEditor,
                  "Draw the level's editor over the shots, as `patrol edit` shows it, with the object the "
                  "script selected picked");
    // Runs once the subcommand has been parsed. It works on a copy of the options, and each bad
    // value sets exitCode to 2 and returns before anything is booted.
    run->callback([=, &exitCode] {
        RunOptions chosen = *options;
        chosen.contentDir = *content;
        chosen.dataDir = *data;
        chosen.script = *script;
        chosen.trace = *trace;
        // Left unset unless it was typed; runGame then picks ten seconds, or the end of the
        // script.
        if (secondsOption->count() > 0) chosen.seconds = *seconds;
        // Read here rather than by the option parser, which would take "-1" as the largest number.
        const char* end = seed->data() + seed->size();
        // For an unsigned number from_chars accepts no minus sign and reports overflow as an
        // error. Requiring it to stop at the end also refuses "12abc", which would otherwise be
        // read as 12.
        const auto [stop, error] = std::from_chars(seed->data(), end, chosen.seed);
        if (seed->empty() || error != std::errc() || stop != end) {
            std::cerr << "run: --seed " << *seed << " is not a seed (expected a whole number from 0 to "
                      << std::numeric_limits<std::uint64_t>::max() << ")\n";
            exitCode = 2;
            return;
        }
        chosen.colour = stdoutIsATerminal();
        // Every shot is read before the run starts, so a mistake in the last one does not cost a
        // run.
        for (const std::string& item : *shots) {
            RunOptions::Shot shot;
            std::string error;
            if (!parseShot(item, shot, error)) {
                std::cerr << "run: " << error << '\n';
                exitCode = 2;
                return;
            }
            chosen.shots.push_back(shot);
        }
        if (!parseSize(*shotSize, chosen.shotWidth, chosen.shotHeight)) {
            std::cerr << "run: --shot-size " << *shotSize << ": expected WIDTHxHEIGHT, such as 1280x720\n";
            exitCode = 2;
            return;
        }
        exitCode = runGame(chosen, std::cout, std::cerr);
    });
}

} // namespace patrol
