#include "app/CheckCommand.h"

#include "app/ContentRules.h"
#include "app/GameContent.h"
#include "engine/HeadlessHost.h"
#include "engine/JsonFile.h"
#include "engine/Looks.h"
#include "engine/SceneList.h"
#include "engine/SceneLoader.h"
#include "engine/World.h"
#include "engine/sqlite/SqlitePreferenceStore.h"
#include "game/GameComponents.h"
#include "platform/components/Button.h"
#include "platform/components/Canvas.h"
#include "platform/components/Label.h"
#include "platform/components/Layout.h"
#include "platform/components/Slider.h"
#include "platform/object/SceneObject.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <set>
#include <sstream>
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

// What kind of widget an object is, for messages; empty if it is none.
std::string widgetKind(const SceneObject& object) {
    if (object.getComponent<Button>()) return "Button";
    if (object.getComponent<Slider>()) return "Slider";
    if (object.getComponent<Label>()) return "Label";
    return {};
}

std::string rectText(const ScreenRect& rect) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g)-(%g, %g)", rect.min.x, rect.min.y, rect.max.x, rect.max.y);
    return text;
}

// Every widget needs a Layout that keeps it on its canvas at the canvas's reference size. A prefab
// checked on its own has no canvas yet: only the layouts are required there.
std::vector<std::string> layoutFaults(const SceneLoader::Result& built, const std::string& origin,
                                      bool underCanvases) {
    std::vector<std::string> faults;
    for (const auto& object : built.objects) {
        const std::string kind = widgetKind(*object);
        if (kind.empty()) continue;
        const std::string where = origin + ": object \"" + object->path() + "\": ";
        if (!object->getComponent<Layout>()) {
            faults.push_back(where + kind + ": a widget needs a Layout to have a place on the screen");
            continue;
        }
        if (!underCanvases) continue;
        const Canvas* canvas = canvasOf(*object);
        if (!canvas) {
            faults.push_back(where + kind + ": a widget is drawn only under a Canvas, and none is above it");
            continue;
        }
        const ScreenRect whole{{0.0f, 0.0f}, canvas->referenceSize};
        const ScreenRect rect = *screenRect(*object, canvas->referenceSize);
        const float slack = 0.5f; // a rounding's worth of a unit
        if (rect.min.x < -slack || rect.min.y < -slack || rect.max.x > whole.max.x + slack ||
            rect.max.y > whole.max.y + slack || !(rect.max.x > rect.min.x) || !(rect.max.y > rect.min.y))
            faults.push_back(where + "Layout: the rectangle " + rectText(rect) +
                             " is not inside its canvas \"" + canvas->object().path() + "\" " +
                             rectText(whole));
    }
    return faults;
}

} // namespace

int checkContent(const std::filesystem::path& contentDir, std::ostream& out) {
    // Objects are built as a load would build them, into a world that never runs a frame: no hook
    // runs and nothing is saved.
    WorldSettings settings;
    settings.contentDir = contentDir;
    HeadlessHost headless;
    World world(
        std::move(settings), [](Log& log) { return SqlitePreferenceStore::open(":memory:", log); },
        headless.maker());
    registerGameComponents(world.components());

    int faults = 0;
    auto report = [&](const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            out << line << '\n';
        faults += static_cast<int>(lines.size());
    };

    std::string error;
    const std::optional<Looks> looks = Looks::read(contentDir, error);
    if (!looks) report({error});
    // Renderers are held against a look table the folder has (without one the content is for
    // headless runs only), where the objects built whole.
    std::error_code absent;
    const bool drawn = std::filesystem::exists(contentDir / "looks.json", absent);
    auto reportLooks = [&](const SceneLoader::Result& built, const std::string& file) {
        if (looks && drawn && built.faults.empty()) report(lookFaults(built, file, *looks));
    };

    std::size_t scenes = 0;
    std::set<std::filesystem::path> listed;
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
            if (built.result().faults.empty()) {
                const std::vector<std::string> layout = layoutFaults(built.result(), file.string(), true);
                faults.insert(faults.end(), layout.begin(), layout.end());
            }
            report(faults);
            reportLooks(built.result(), file.string());
        }
    }

    std::size_t prefabs = 0;
    for (const std::filesystem::path& file : jsonFiles(contentDir / "prefabs", false)) {
        ++prefabs;
        const World::Detached built = world.buildPrefabDetached(file.stem().string(), true);
        report(built.result().faults);
        if (built.result().faults.empty()) report(layoutFaults(built.result(), file.string(), false));
        reportLooks(built.result(), file.string());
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

std::vector<std::string> checkFaults(const std::filesystem::path& contentDir) {
    std::ostringstream report;
    const int faults = checkContent(contentDir, report);
    std::vector<std::string> lines;
    std::istringstream in(report.str());
    for (std::string line; std::getline(in, line) && static_cast<int>(lines.size()) < faults;)
        if (!line.starts_with("note: ")) lines.push_back(line);
    return lines;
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
