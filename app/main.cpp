/*
 * Registers the commands, rejects an unknown first word with a suggestion, then lets the parser
 * run the chosen command and returns the exit code. The tour callback fills exitCode while parse
 * is running, so it is read only afterwards.
 */
#include "app/CheckCommand.h"
#include "app/DescribeCommand.h"
#include "app/PlayCommand.h"
#include "app/PrefsCommand.h"
#include "app/RunCommand.h"
#include "app/TourCommand.h"
#include "platform/object/NameSuggestion.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    CLI::App app{"patrol: the police driving game and its runtime"};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("patrol ") + PATROL_VERSION);
    const std::vector<std::string> commandLine(argv, argv + argc);
    int exitCode = 0;
    patrol::addRunCommand(app, exitCode, commandLine);
    patrol::addTourCommand(app, exitCode, commandLine);
    patrol::addPlayCommand(app, exitCode);
    patrol::addCheckCommand(app, exitCode);
    patrol::addDescribeCommand(app, exitCode);
    patrol::addPrefsCommand(app, exitCode);
    // A first word that is not an option must name a command.
    std::vector<std::string> commands;
    // The empty filter selects every registered subcommand; the overload without arguments would
    // give only those already parsed, so none here.
    for (const CLI::App* command : app.get_subcommands({}))
        commands.push_back(command->get_name());
    // With no argument at all, argv[1] is not examined and require_subcommand makes the parser
    // refuse the line. An option such as --help also goes on to the parser.
    if (argc > 1 && argv[1][0] != '-' &&
        std::find(commands.begin(), commands.end(), argv[1]) == commands.end()) {
        std::string list;
        for (const std::string& name : commands)
            list += (list.empty() ? "" : ", ") + name;
        std::cerr << "patrol: there is no command \"" << argv[1] << "\""
                  << patrol::didYouMean(argv[1], commands) << " (commands: " << list
                  << "; patrol --help says more)\n";
        return 2;
    }
    // app.exit prints the help, version or error text and returns that error's own code, which is
    // narrowed here to 0 or 2.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help is a success; every other misuse of the command line exits with 2.
        return app.exit(error) == 0 ? 0 : 2;
    }
    return exitCode;
}
