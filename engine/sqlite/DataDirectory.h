#pragma once

#include <filesystem>

namespace patrol {

inline constexpr const char* preferenceFileName = "preferences.sqlite3";

// Where the game keeps what it saves: $XDG_DATA_HOME/patrol, else ~/.local/share/patrol,
// else ./patrol-data for a process that has no home at all (a bare container, a CI runner).
std::filesystem::path defaultDataDirectory();

// Where the game keeps what it can make again (built navigation meshes): $XDG_CACHE_HOME/patrol,
// else ~/.cache/patrol; empty for a process that has no home, which then keeps nothing.
std::filesystem::path defaultCacheDirectory();

} // namespace patrol
