#include "app/CheckCommand.h"

#include "app/ContentRules.h"
#include "app/GameContent.h"
#include "engine/JsonFile.h"
#include "engine/SceneList.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "engine/sqlite/SqlitePreferenceStore.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace patrol {

namespace {

// The JSON files directly in (or, with `recursive`, anywhere below) `folder`, sorted so that the
// report reads the same on every machine. A missing folder simply has none.
std::vector<std::filesystem::path> jsonFiles(const std::filesystem::path& folder, bool recursive) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    auto take = [&](const std::filesystem::directory_entry& entry) {
        std::error_code ignored;
        if (entry.is_regular_file(ignored) && entry.path().extension() == ".json")
            found.push_back(entry.path());
    };
    if (recursive) {
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            take(*it);
    } else {
        for (auto it = std::filesystem::directory_iterator(folder, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error))
            take(*it);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// One spelling per file, so that "scenes/./A.json" in the list matches the file found on disk.
std::filesystem::path sameFile(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path.lexically_normal() : canonical;
}

} // namespace

int checkContent(const std::filesystem::path& contentDir, std::ostream& out) {
    // Objects are built as a load would build them, into a world that never runs a frame: no hook
    // runs and nothing is saved.
    WorldSettings settings;
    settings.contentDir = contentDir;
    World world(std::move(settings), [](Log& log) { return SqlitePreferenceStore::open(":memory:", log); });
    registerGameComponents(world.components());

    int faults = 0;
    auto report = [&](const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            out << line << '\n';
        faults += static_cast<int>(lines.size());
    };

    std::size_t scenes = 0;
    std::set<std::filesystem::path> listed;
    std::string error;
    const std::optional<SceneList> list = SceneList::read(contentDir, error);
    if (!list) {
        report({error});
    } else {
        ContentRules rules(*list);
        for (const SceneList::Entry& entry : list->entries()) {
            ++scenes;
            const std::filesystem::path file = contentDir / entry.file;
            listed.insert(sameFile(file));
            nlohmann::json scene;
            JsonSourceMap positions;
            if (!readJsonFile(file, scene, error, &positions)) {
                report({"scene \"" + entry.name + "\": " + error});
                continue;
            }
            const World::Detached built = world.buildDetached(scene, file.string(), &positions);
            std::vector<std::string> faults = built.result().faults;
            rules.checkScene(built.result(), file.string(), faults);
            report(faults);
        }
    }

    std::size_t prefabs = 0;
    for (const std::filesystem::path& file : jsonFiles(contentDir / "prefabs", false)) {
        ++prefabs;
        report(world.buildPrefabDetached(file.stem().string(), true).result().faults);
    }

    // A scene file nobody lists is not broken, only unreachable: worth a note, not a failure.
    if (list)
        for (const std::filesystem::path& file : jsonFiles(contentDir / "scenes", true))
            if (!listed.contains(sameFile(file)))
                out << "note: " << file.string() << ": not in the scene list, so no load can reach it\n";

    out << scenes << " scenes, " << prefabs << " prefabs checked: " << faults
        << (faults == 1 ? " fault\n" : " faults\n");
    return faults;
}

void addCheckCommand(CLI::App& app, int& exitCode) {
    auto contentDir = std::make_shared<std::string>();
    CLI::App* check = app.add_subcommand("check", "Validates the scene list, every scene and every prefab");
    check->add_option("CONTENT_DIR", *contentDir,
                      "The content folder holding scenes.json (default: the shipped one)");
    check->callback([contentDir, &exitCode] {
        const std::filesystem::path dir =
            contentDir->empty() ? defaultContentDir() : std::filesystem::path(*contentDir);
        exitCode = checkContent(dir, std::cout) > 0 ? 1 : 0;
    });
}

} // namespace patrol
