#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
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
    std::optional<double> seconds;    // run length; without it, 10 s or until the script ends
    double framesPerSecond = 60;
    std::uint64_t seed = 1;
    // The level number and vehicle index the run starts with, as the level and vehicle screens hand
    // them to the next scene.
    std::int32_t level = 0;
    std::int32_t vehicle = 0;
    std::filesystem::path script;         // a scenario to drive the run
    std::filesystem::path trace;          // the timeline again, as JSON lines
    std::vector<std::string> settings;    // "Type.field=value" items replacing scene data
    bool quiet = false;                   // no timeline on `out`; failures and the summary still
    bool scriptLines = true;              // the timeline shows each script line as it runs
    bool verbose = false;                 // the timeline on `out` shows every event, not the short view
    bool colour = false;                  // the timeline's kinds in terminal colours
    bool fresh = false;                   // an empty store in memory instead of the one in dataDir
    bool strict = false;                  // a scene data fault logged fails the run
    std::vector<std::string> commandLine; // as typed, for the trace's header
};

// Whether stdout is a terminal (and NO_COLOR is not set), so that colours may be used.
bool stdoutIsATerminal();

// Boots the game headless and runs it. The timeline, scenario failures and the summary go to `out`
// (with the trace "-" the trace goes there and the rest to `err`); bad input is explained on `err`.
// Returns 0, 1 (an expectation failed, the boot scene did not load, or --strict and a scene data
// fault) or 2 (bad input: an option, the script's syntax, an unreadable or unwritable file, a
// content folder without scenes.json).
int runGame(const RunOptions& options, std::ostream& out, std::ostream& err);

// `patrol run`: boots the game headless and prints its timeline, optionally driven by a scenario.
// `commandLine` is the whole command as typed.
void addRunCommand(CLI::App& app, int& exitCode, const std::vector<std::string>& commandLine);

} // namespace patrol
