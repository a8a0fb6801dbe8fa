/*
 * Finds the window module on disk, loads it with dlopen and hands out the table it exports, once
 * per process. loadDesktopModule runs load on its first call and keeps the outcome. load takes the
 * candidate paths in order and accepts a library only after its entry symbol is found and its
 * build id equals this program's.
 */
#include "app/DesktopLoader.h"

#include "BuildId.h"
#include "desktop/DesktopModule.h"
#include "platform/object/Excerpt.h"

#include <dlfcn.h>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace patrol {

namespace {

// Empty when the link cannot be read; load then reports the module as not installed without naming
// a path.
std::vector<std::filesystem::path> placesOfTheModule() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path folder = executable.parent_path();
    return {folder / PATROL_DESKTOP_MODULE, (folder / PATROL_INSTALLED_DESKTOP_MODULE).lexically_normal()};
}

const DesktopModule* load(std::string& error) {
    const std::vector<std::filesystem::path> places = placesOfTheModule();
    for (const std::filesystem::path& place : places) {
        std::error_code missing;
        // The first place that exists decides: a library there that fails to load or to match ends
        // the search with its own error, and the later place is not tried.
        if (!std::filesystem::exists(place, missing)) continue;
        // Every symbol is bound now, so a module that does not fit this program fails here rather
        // than in the middle of a game.
        void* library = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            error = "cannot load the window module " + place.string() + ": " + (why ? why : "unknown error");
            return nullptr;
        }
        // The module's types are this program's only if it comes from the same build: its table is
        // not looked at before the ids are compared.
        using BuildIdEntry = const char* (*)();
        const auto buildIdOf = reinterpret_cast<BuildIdEntry>(dlsym(library, "patrolDesktopBuildId"));
        using Entry = const DesktopModule* (*)();
        const auto entry = reinterpret_cast<Entry>(dlsym(library, "patrolDesktopModule"));
        if (!entry) {
            error = place.string() + " is not the window module (it has no patrolDesktopModule)";
            dlclose(library);
            return nullptr;
        }
        const char* itsBuild = buildIdOf ? buildIdOf() : nullptr;
        if (!itsBuild || std::string_view(itsBuild) != buildId) {
            error = "the window module " + place.string() + " comes from another build of patrol (" +
                    (itsBuild ? "build " + excerpt(itsBuild, 40) : std::string("a build without an id")) +
                    ", this patrol is build " + buildId + "); install the module of this build";
            dlclose(library);
            return nullptr;
        }
        // The handle stays open on this path, because the returned table belongs to the loaded
        // library.
        return entry();
    }
    std::string looked;
    for (const std::filesystem::path& place : places)
        looked += (looked.empty() ? "" : " and ") + place.string();
    error = "the window module is not installed (looked for " + (looked.empty() ? "it" : looked) +
            "; `cmake --build build --target patrol-desktop` builds it)";
    return nullptr;
}

} // namespace

const DesktopModule* loadDesktopModule(std::string& error) {
    // Both are set on the first call only. A failure is kept too: later calls do not look again
    // and receive the same text.
    static std::string failure;
    static const DesktopModule* const module = load(failure);
    if (!module) error = failure;
    return module;
}

} // namespace patrol
