#include "engine/sqlite/DataDirectory.h"

#include <cstdlib>

namespace patrol {

namespace {

// An unset variable and an empty one mean the same to every desktop tool; follow them.
const char* nonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

} // namespace

std::filesystem::path defaultDataDirectory() {
    // A relative XDG_DATA_HOME is invalid and would put the data wherever the game was started from.
    if (const char* xdg = nonEmptyVariable("XDG_DATA_HOME")) {
        std::filesystem::path base(xdg);
        if (base.is_absolute()) return base / "patrol";
    }
    if (const char* home = nonEmptyVariable("HOME"))
        return std::filesystem::path(home) / ".local/share/patrol";
    return std::filesystem::path("patrol-data");
}

std::filesystem::path defaultCacheDirectory() {
    if (const char* xdg = nonEmptyVariable("XDG_CACHE_HOME")) {
        std::filesystem::path base(xdg);
        if (base.is_absolute()) return base / "patrol";
    }
    if (const char* home = nonEmptyVariable("HOME")) return std::filesystem::path(home) / ".cache/patrol";
    return {};
}

} // namespace patrol
