/*
 * Finds the window module as a shared library near the running executable, opens it and accepts it
 * only if its interface and program versions match this program. The first candidate that exists
 * decides the outcome: if it fails to load or to match, the next place is not tried. The outcome,
 * good or bad, is kept for later calls.
 */
#include "app/DesktopLoader.h"

#include "desktop/DesktopModule.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>
#include <vector>

namespace patrol {

namespace {

// The link names the running executable itself, so the search doesn't depend on the current folder
// or on how the command was started. If it can't be read the list is empty, and the final message
// says "looked for it".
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
        // With an error code the check doesn't throw; a place that can't be examined counts as
        // absent.
        if (!std::filesystem::exists(place, missing)) continue;
        // Every symbol is bound now, so a module that does not fit this program fails here rather
        // than in the middle of a game.
        void* library = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            // `dlerror` clears its message when read and may return null, so it is called once and
            // its result tested.
            const char* why = dlerror();
            error = "cannot load the window module " + place.string() + ": " + (why ? why : "unknown error");
            return nullptr;
        }
        using Entry = const DesktopModule* (*)();
        const auto entry = reinterpret_cast<Entry>(dlsym(library, "patrolDesktopModule"));
        const DesktopModule* module = entry ? entry() : nullptr;
        if (!module) {
            error = place.string() + " is not the window module (it has no patrolDesktopModule)";
            dlclose(library);
            return nullptr;
        }
        if (module->interfaceVersion != DesktopModule::currentInterface ||
            module->programVersion != PATROL_VERSION) {
            // The message is built before `dlclose`, because `module` points into the library and
            // can't be read once that is unloaded.
            error = "the window module " + place.string() + " was built for patrol " +
                    std::string(module->programVersion) + " (interface " +
                    std::to_string(module->interfaceVersion) + "), not for this patrol " + PATROL_VERSION +
                    " (interface " + std::to_string(DesktopModule::currentInterface) +
                    "); install it from the same build";
            dlclose(library);
            return nullptr;
        }
        // The library stays open on success, since the returned pointer is only valid while it is
        // loaded.
        return module;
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
    // `failure` must come before `module`, whose initialiser writes to it. `load` runs once, so a
    // failed attempt is not repeated and later calls report the same error.
    static std::string failure;
    static const DesktopModule* const module = load(failure);
    if (!module) error = failure;
    return module;
}

} // namespace patrol
