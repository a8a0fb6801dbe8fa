#include "app/TourCommand.h"

#include "app/GameContent.h"
#include "app/RunCommand.h"
#include "engine/ScratchFolder.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>

namespace patrol {

void addTourCommand(CLI::App& app, int& exitCode) {
    auto trace = std::make_shared<std::string>();
    CLI::App* tour = app.add_subcommand(
        "tour", "Play the whole game from its first scene on a fresh store, as a scripted playthrough");
    tour->add_option("--trace", *trace, "Also write the timeline to FILE as JSON lines");
    tour->callback([trace, &exitCode] {
        const ScratchFolder data("patrol-tour");
        if (data.path().empty()) {
            std::cerr << "tour: cannot create a temporary folder for the preference store\n";
            exitCode = 1;
            return;
        }
        RunOptions options;
        options.contentDir = defaultContentDir();
        options.dataDir = data.path();
        options.script = options.contentDir / "tour.scenario";
        options.trace = *trace;
        // The script's own lines would bury the game's events; its stages say where it is.
        options.scriptLines = false;
        exitCode = runGame(options, std::cout, std::cerr);
    });
}

} // namespace patrol
