#include "app/RunCommand.h"

#include "app/GameContent.h"
#include "app/Scenario.h"
#include "engine/Timeline.h"
#include "engine/World.h"
#include "engine/sqlite/DataDirectory.h"
#include "engine/sqlite/SqlitePreferenceStore.h"
#include "frontend/LevelSelection.h"
#include "frontend/VehicleSelectionN.h"
#include "platform/components/BuiltinComponents.h"
#include "platform/object/NameSuggestion.h"
#include "platform/object/ProcessState.h"

#include <CLI/CLI.hpp>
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
    const std::size_t equals = item.find('=');
    const std::string target = item.substr(0, equals);
    const std::size_t dot = target.find('.');
    if (equals == std::string::npos || dot == std::string::npos || dot == 0 || dot + 1 == target.size()) {
        error = "--set \"" + item + "\": expected Type.field=value";
        return false;
    }
    const std::string value = item.substr(equals + 1);
    nlohmann::json parsed = nlohmann::json::parse(value, nullptr, false);
    overrides[target] = parsed.is_discarded() ? nlohmann::json(value) : std::move(parsed);
    return true;
}

// The scene loader applies an override to every component of the type that has the field, so a
// misspelt name would silently change nothing.
bool checkSettingNames(const FieldOverrides& overrides, const ComponentRegistry& registry,
                       std::string& error) {
    for (const auto& [target, value] : overrides) {
        const std::size_t dot = target.find('.');
        const std::string typeName = target.substr(0, dot), fieldName = target.substr(dot + 1);
        const ComponentType* type = registry.find(typeName);
        if (!type) {
            error = "--set " + target + ": there is no component type \"" + typeName + "\"" +
                    didYouMean(typeName, registry.names());
            return false;
        }
        if (!type->field(fieldName)) {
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

std::string counted(std::uint64_t count, const std::string& thing) {
    return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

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
    if (kind == "shown" || kind == "hidden") {
        const std::string path = fields.value("path", "");
        const std::size_t slash = path.find('/');
        const std::string_view root = std::string_view(path).substr(0, slash);
        return slash != std::string::npos && path.find('/', slash + 1) == std::string::npos &&
               (root == "Canvas" || root == "Panels");
    }
    return kind != "log" && kind != "adsdk" && kind != "consent" && kind != "app";
}

// A completed level stores "Level" + its number: the moment a reader of the run looks for.
std::optional<std::pair<std::string, std::string>> resultOf(const Clock& clock, std::string_view kind,
                                                            const nlohmann::json& fields) {
    if (kind != "pref" || !fields.contains("value") || fields["value"] != 1) return std::nullopt;
    const std::string key = fields.value("key", "");
    if (!key.starts_with("Level") || key.size() == 5 ||
        key.find_first_not_of("0123456789", 5) != std::string::npos)
        return std::nullopt;
    return std::pair<std::string, std::string>{"result", "level " + key.substr(5) + " complete at " +
                                                             formatSeconds(clock.now, "%.1f") + " s"};
}

} // namespace

bool stdoutIsATerminal() {
    return ::isatty(STDOUT_FILENO) == 1 && std::getenv("NO_COLOR") == nullptr;
}

int runGame(const RunOptions& options, std::ostream& out, std::ostream& err) {
    if (!(options.framesPerSecond > 0) || !std::isfinite(options.framesPerSecond) ||
        options.framesPerSecond > 100000) {
        err << "run: --fps " << options.framesPerSecond
            << " is not a frame rate (expected a number from 1 to 100000)\n";
        return 2;
    }
    if (options.seconds && (!(*options.seconds >= 0) || !std::isfinite(*options.seconds))) {
        err << "run: --seconds " << *options.seconds << " is not a length of time (expected 0 or more)\n";
        return 2;
    }

    WorldSettings settings;
    settings.contentDir = options.contentDir.empty() ? defaultContentDir() : options.contentDir;
    if (std::error_code error;
        !std::filesystem::is_regular_file(settings.contentDir / "scenes.json", error)) {
        err << "run: --content " << settings.contentDir.string()
            << ": there is no scenes.json there (a content folder holds scenes.json, scenes/ and prefabs/)\n";
        return 2;
    }
    settings.framesPerSecond = options.framesPerSecond;
    settings.seed = options.seed;
    // A run is the game's process: it starts from a fresh process's state, then the hand-over fields
    // the command line chose.
    ProcessState::reset();
    if (const std::filesystem::path cache = defaultCacheDirectory(); !cache.empty())
        settings.navigationCache = cache / "navmesh";
    LevelSelection::LevelNo = options.level;
    VehicleSelectionN::_index = options.vehicle;
    for (const std::string& item : options.settings) {
        std::string error;
        if (!parseSetting(item, settings.fieldOverrides, error)) {
            err << "run: " << error << '\n';
            return 2;
        }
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
    }

    {
        // Checked against the same registry the world will have, before anything is opened.
        ComponentRegistry registry;
        registerBuiltinComponents(registry);
        registerGameComponents(registry);
        std::string error;
        if (!checkSettingNames(settings.fieldOverrides, registry, error)) {
            err << "run: " << error << '\n';
            return 2;
        }
    }

    // A fresh run keeps its store in memory: it reads nothing an earlier run saved and leaves nothing.
    const std::filesystem::path dataDir = options.dataDir.empty() ? defaultDataDirectory() : options.dataDir;
    const std::string storeFile = options.fresh ? ":memory:" : (dataDir / preferenceFileName).string();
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
    World world(std::move(settings),
                [&storeFile](Log& log) { return SqlitePreferenceStore::open(storeFile, log); });
    registerGameComponents(world.components());

    // With the trace on stdout, the terminal's lines (failures, the summary) go to stderr.
    const bool traceOnOut = options.trace == "-";
    std::ostream& report = traceOnOut ? err : out;
    Timeline timeline(world.clock());
    if (traceOnOut)
        timeline.traceTo(&out);
    else if (!options.trace.empty() && !timeline.traceTo(options.trace.string())) {
        err << "run: cannot write the trace file " << options.trace << '\n';
        return 2;
    }
    timeline.traceHeader(header);
    if (!options.quiet && !traceOnOut)
        timeline.printTo(&out, options.verbose ? Timeline::Filter{} : Timeline::Filter(inShortView),
                         options.colour);
    timeline.annotate([&world](std::string_view kind, const nlohmann::json& fields) {
        return resultOf(world.clock(), kind, fields);
    });
    std::size_t errorsLogged = 0, sceneFaults = 0;
    world.logHub().listen([&](LogLevel level, std::string_view text) {
        errorsLogged += level == LogLevel::Error;
        sceneFaults += level == LogLevel::Error && text.find("scene data fault") != std::string_view::npos;
    });
    // Scenario checks on the log look back over the whole run, boot included.
    world.logHub().capture();
    world.attachTimeline(&timeline);

    int exitCode = 0;
    std::string ending;
    bool booted = world.readSceneList();
    if (booted) {
        const SceneList& list = *world.sceneList();
        const SceneList::Entry* boot =
            list.at(0) ? list.at(0) : (list.entries().empty() ? nullptr : &list.entries().front());
        if (!options.scene.empty())
            booted = world.loadSceneNow(options.scene);
        else if (!boot) {
            world.logHub().error("the scene list names no scene to boot");
            booted = false;
        } else
            booted = world.loadSceneNow(boot->name);
    }

    std::string result = "passed";
    Scenario::Stop stop;
    if (!booted) {
        exitCode = 1;
        ending = "; the boot scene was not loaded";
        result = "not booted";
    } else {
        const double fps = options.framesPerSecond;
        const std::optional<std::uint64_t> lastFrame =
            options.seconds ? std::optional<std::uint64_t>(
                                  static_cast<std::uint64_t>(std::llround(*options.seconds * fps)))
                            : std::nullopt;
        if (scenario) {
            const Scenario::Result ran =
                scenario->run(world, report, {lastFrame, options.scriptLines ? &timeline : nullptr, &stop});
            if (ran == Scenario::Result::Failed) {
                exitCode = 1;
                ending = "; the scenario failed";
                result = "failed";
            } else if (ran == Scenario::Result::OutOfTime) {
                ending = "; the run's time was over before the scenario ended";
                result = "out of time";
            }
        }
        const std::uint64_t frames =
            lastFrame.value_or(scenario ? 0 : static_cast<std::uint64_t>(std::llround(10 * fps)));
        while (exitCode == 0 && world.clock().frameCount < frames && !world.quitRequested())
            world.step();
        if (world.quitRequested()) ending += "; the game quit";
    }
    if (options.strict && sceneFaults > 0) {
        ending += "; " + counted(sceneFaults, "scene data fault") + " with --strict";
        if (exitCode == 0) result = "scene data fault";
        exitCode = 1;
    }

    const std::string summary = "run: " + counted(world.clock().frameCount, "frame") + ", " +
                                formatSeconds(world.clock().now) + " s of game time, " +
                                counted(timeline.events(), "event") + ", " + counted(errorsLogged, "error") +
                                " logged" + ending;
    nlohmann::json end = {
        {"result", result}, {"summary", summary}, {"errors", errorsLogged}, {"sceneDataFaults", sceneFaults}};
    if (stop.line > 0) {
        end["stop"] = {{"script", options.script.string()}, {"line", stop.line}, {"source", stop.source}};
        if (!stop.expected.empty()) {
            end["stop"]["expected"] = stop.expected;
            end["stop"]["found"] = stop.found;
        }
    }
    timeline.traceEnd(end);
    report << summary << '\n';
    return exitCode;
}

void addRunCommand(CLI::App& app, int& exitCode, const std::vector<std::string>& commandLine) {
    auto options = std::make_shared<RunOptions>();
    auto content = std::make_shared<std::string>(defaultContentDir().string());
    auto data = std::make_shared<std::string>(defaultDataDirectory().string());
    auto script = std::make_shared<std::string>();
    auto trace = std::make_shared<std::string>();
    auto seconds = std::make_shared<double>(10);

    CLI::App* run = app.add_subcommand("run", "Boot the game headless and print its timeline");
    options->commandLine = commandLine;
    run->add_option("--scene", options->scene,
                    "Boot this scene (name or alias) instead of the first of the list");
    run->add_option("--content", *content, "Content folder holding scenes.json")->capture_default_str();
    CLI::Option* dataOption =
        run->add_option("--data-dir", *data, "Folder of the preference store")->capture_default_str();
    run->add_flag(
           "--fresh", options->fresh,
           "Run on an empty preference store of its own, kept in memory: nothing saved before is read, "
           "nothing is kept")
        ->excludes(dataOption);
    CLI::Option* secondsOption = run->add_option(
        "--seconds", *seconds, "Game time to run (default 10; with --script, until the script ends)");
    run->add_option("--fps", options->framesPerSecond, "Fixed frame rate")->capture_default_str();
    run->add_option("--seed", options->seed, "Seed of the game's random numbers")->capture_default_str();
    run->add_option("--level", options->level, "Level number handed to the first scene")
        ->check(CLI::Range(0, std::numeric_limits<std::int32_t>::max()))
        ->capture_default_str();
    run->add_option("--vehicle", options->vehicle, "Vehicle index handed to the first scene")
        ->check(CLI::Range(0, std::numeric_limits<std::int32_t>::max()))
        ->capture_default_str();
    run->add_option("--script", *script, "Scenario file that drives the run (see docs/scenarios.md)");
    run->add_option("--trace", *trace,
                    "Also write every event to FILE as JSON lines (\"-\": to stdout, the summary to stderr)");
    run->add_option("--set", options->settings,
                    "Replace a field of every component of a type: Type.field=value")
        ->allow_extra_args(false);
    run->add_flag("--quiet", options->quiet, "Print no timeline, only failures and the summary");
    run->add_flag("--verbose", options->verbose,
                  "Print every event: also the ad and consent SDKs' calls, info log lines, pauses and every "
                  "object shown or hidden");
    run->add_flag("--strict", options->strict, "Exit 1 when the run logged a scene data fault");
    run->callback([=, &exitCode] {
        RunOptions chosen = *options;
        chosen.contentDir = *content;
        chosen.dataDir = *data;
        chosen.script = *script;
        chosen.trace = *trace;
        if (secondsOption->count() > 0) chosen.seconds = *seconds;
        chosen.colour = stdoutIsATerminal();
        exitCode = runGame(chosen, std::cout, std::cerr);
    });
}

} // namespace patrol
