#include "app/TourCommand.h"

#include "app/GameContent.h"
#include "app/RunCommand.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace patrol {

namespace {

// A fresh folder under the system's temporary folder, removed with the object.
class FreshFolder {
public:
    FreshFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "patrol-tour-XXXXXX").string();
        if (::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~FreshFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    FreshFolder(const FreshFolder&) = delete;
    FreshFolder& operator=(const FreshFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace

void addTourCommand(CLI::App& app, int& exitCode) {
    auto trace = std::make_shared<std::string>();
    CLI::App* tour = app.add_subcommand(
        "tour", "Play the whole game from its first scene on a fresh store, as a scripted playthrough");
    tour->add_option("--trace", *trace, "Also write the timeline to FILE as JSON lines");
    tour->callback([trace, &exitCode] {
        const FreshFolder data;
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
