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
#include "platform/object/ProcessState.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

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
            error = "--set " + target + ": there is no component type \"" + typeName + "\"";
            return false;
        }
        if (!type->field(fieldName)) {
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

std::string formatSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

} // namespace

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

    const std::filesystem::path dataDir = options.dataDir.empty() ? defaultDataDirectory() : options.dataDir;
    World world(std::move(settings), [&dataDir](Log& log) {
        return SqlitePreferenceStore::open(dataDir / preferenceFileName, log);
    });
    registerGameComponents(world.components());

    Timeline timeline(world.clock());
    if (!options.trace.empty() && !timeline.traceTo(options.trace.string())) {
        err << "run: cannot write the trace file " << options.trace << '\n';
        return 2;
    }
    if (!options.quiet) timeline.printTo(&out);
    std::size_t errorsLogged = 0;
    world.logHub().listen(
        [&errorsLogged](LogLevel level, std::string_view) { errorsLogged += level == LogLevel::Error; });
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

    if (!booted) {
        exitCode = 1;
        ending = "; the boot scene was not loaded";
    } else {
        const double fps = options.framesPerSecond;
        const std::optional<std::uint64_t> lastFrame =
            options.seconds ? std::optional<std::uint64_t>(
                                  static_cast<std::uint64_t>(std::llround(*options.seconds * fps)))
                            : std::nullopt;
        if (scenario) {
            const Scenario::Result result =
                scenario->run(world, out, {lastFrame, options.scriptLines ? &timeline : nullptr});
            if (result == Scenario::Result::Failed) {
                exitCode = 1;
                ending = "; the scenario failed";
            } else if (result == Scenario::Result::OutOfTime)
                ending = "; the run's time was over before the scenario ended";
        }
        const std::uint64_t frames =
            lastFrame.value_or(scenario ? 0 : static_cast<std::uint64_t>(std::llround(10 * fps)));
        while (exitCode == 0 && world.clock().frameCount < frames && !world.quitRequested())
            world.step();
        if (world.quitRequested()) ending += "; the game quit";
    }

    out << "run: " << counted(world.clock().frameCount, "frame") << ", " << formatSeconds(world.clock().now)
        << " s of game time, " << counted(timeline.events(), "event") << ", "
        << counted(errorsLogged, "error") << " logged" << ending << '\n';
    return exitCode;
}

void addRunCommand(CLI::App& app, int& exitCode) {
    auto options = std::make_shared<RunOptions>();
    auto content = std::make_shared<std::string>(defaultContentDir().string());
    auto data = std::make_shared<std::string>(defaultDataDirectory().string());
    auto script = std::make_shared<std::string>();
    auto trace = std::make_shared<std::string>();
    auto seconds = std::make_shared<double>(10);

    CLI::App* run = app.add_subcommand("run", "Boot the game headless and print its timeline");
    run->add_option("--scene", options->scene,
                    "Boot this scene (name or alias) instead of the first of the list");
    run->add_option("--content", *content, "Content folder holding scenes.json")->capture_default_str();
    run->add_option("--data-dir", *data, "Folder of the preference store")->capture_default_str();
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
    run->add_option("--trace", *trace, "Also write the timeline to FILE as JSON lines");
    run->add_option("--set", options->settings,
                    "Replace a field of every component of a type: Type.field=value")
        ->allow_extra_args(false);
    run->add_flag("--quiet", options->quiet, "Print no timeline, only failures and the summary");
    run->callback([=, &exitCode] {
        RunOptions chosen = *options;
        chosen.contentDir = *content;
        chosen.dataDir = *data;
        chosen.script = *script;
        chosen.trace = *trace;
        if (secondsOption->count() > 0) chosen.seconds = *seconds;
        exitCode = runGame(chosen, std::cout, std::cerr);
    });
}

} // namespace patrol
