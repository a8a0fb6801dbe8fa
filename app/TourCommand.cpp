/*
 * Registers the tour subcommand and, once the parser selects it, turns its flags into RunOptions
 * and hands them to runGame with a fixed script from the content folder. Registration itself plays
 * nothing; the result travels back through exitCode.
 */
#include "app/TourCommand.h"

#include "app/GameContent.h"
#include "app/RunCommand.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>

namespace patrol {

void addTourCommand(CLI::App& app, int& exitCode, const std::vector<std::string>& commandLine) {
    // The parser writes these values after this function has returned, so they live on the heap,
    // and the callback's copies of the pointers keep them alive.
    auto trace = std::make_shared<std::string>();
    auto verbose = std::make_shared<bool>(false);
    CLI::App* tour = app.add_subcommand(
        "tour", "Play the whole game from its first scene on a fresh store, as a scripted playthrough");
    tour->add_option(
        "--trace", *trace,
        "Also write every event to FILE as JSON lines (\"-\": to stdout, the summary to stderr)");
    tour->add_flag("--verbose", *verbose,
                   "Print every event: also the ad and consent SDKs' calls, info log lines, pauses and every "
                   "object shown or hidden");
    // exitCode is captured by reference, so the caller's variable must outlive the parse;
    // commandLine is copied.
    tour->callback([trace, verbose, commandLine, &exitCode] {
        RunOptions options;
        options.contentDir = defaultContentDir();
        options.fresh = true;
        options.script = options.contentDir / "tour.scenario";
        options.trace = *trace;
        options.verbose = *verbose;
        options.colour = stdoutIsATerminal();
        options.commandLine = commandLine;
        // The script's own lines would bury the game's events; its stages say where it is.
        options.scriptLines = false;
        exitCode = runGame(options, std::cout, std::cerr);
    });
}

} // namespace patrol
