#include "app/CheckCommand.h"
#include "app/PlayCommand.h"
#include "app/PrefsCommand.h"
#include "app/RunCommand.h"
#include "app/TourCommand.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    CLI::App app{"patrol: the police driving game and its runtime"};
    app.require_subcommand(1);
    int exitCode = 0;
    patrol::addRunCommand(app, exitCode);
    patrol::addTourCommand(app, exitCode);
    patrol::addPlayCommand(app, exitCode);
    patrol::addCheckCommand(app, exitCode);
    patrol::addPrefsCommand(app, exitCode);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help is a success; every other misuse of the command line exits with 2.
        return app.exit(error) == 0 ? 0 : 2;
    }
    return exitCode;
}
