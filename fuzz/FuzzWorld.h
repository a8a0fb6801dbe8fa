#pragma once

#include "engine/HeadlessHost.h"
#include "engine/World.h"
#include "engine/sqlite/SqlitePreferenceStore.h"
#include "game/GameComponents.h"

#include <filesystem>

namespace patrol::fuzz {

// A fresh world per input, so that every input runs alone and a crash replays from its file: the
// game's components, a preference store in memory, and the log going nowhere.
inline WorldSettings fuzzSettings(const std::filesystem::path& contentDir) {
    WorldSettings settings;
    settings.contentDir = contentDir;
    return settings;
}

struct FuzzWorld {
    explicit FuzzWorld(const std::filesystem::path& contentDir)
        : world(
              fuzzSettings(contentDir), [](Log& log) { return SqlitePreferenceStore::open(":memory:", log); },
              headless.maker()) {
        registerGameComponents(world.components());
    }
    HeadlessHost headless;
    World world;
};

} // namespace patrol::fuzz
