#pragma once

#include "app/GameContent.h"
#include "engine/HeadlessHost.h"
#include "engine/ScratchFolder.h"
#include "engine/World.h"
#include "engine/sqlite/SqlitePreferenceStore.h"
#include "game/GameComponents.h"
#include "platform/object/ProcessState.h"
#include "platform/object/SceneObject.h"
#include "support/Present.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace patrol::test {

// A folder of its own under the system's temporary folder, removed with the object.
using TempDir = ScratchFolder;

// The real runtime on the headless services with every game component registered, a fresh
// preference store of its own, a captured log, and 60 frames a second, in a process whose state is as
// a fresh one's: set the hand-over fields after making it.
struct TestWorld {
    explicit TestWorld(WorldSettings settings = {}, HeadlessHost::Settings headlessSettings = {})
        : reset(), headless(std::move(headlessSettings)),
          world(
              std::move(settings),
              [this](Log& log) { return SqlitePreferenceStore::open(data.path() / "prefs.sqlite3", log); },
              headless.maker()) {
        world.logHub().capture();
        registerGameComponents(world.components());
    }

    // Loads inline scene data; fails the test with the faults if it is refused.
    void load(const nlohmann::json& scene) { ASSERT_TRUE(world.loadSceneData(scene)) << faults(); }
    SceneObject& object(std::string_view path) { return present(find(path), "no object at " + std::string(path)); }
    // Any object by path from a root, active or not.
    SceneObject* find(std::string_view path) {
        SceneObject* found = nullptr;
        world.forEachObject([&](SceneObject& candidate) {
            if (!found && candidate.path() == path) found = &candidate;
        });
        return found;
    }
    std::string faults() const {
        std::string all;
        for (const auto& line : world.logHub().captured())
            all += line.text + "\n";
        return all;
    }
    int errorLines() const {
        int count = 0;
        for (const auto& line : world.logHub().captured())
            count += line.level == LogLevel::Error;
        return count;
    }

    struct FreshProcess {
        FreshProcess() { ProcessState::reset(); }
    } reset;
    TempDir data;
    HeadlessHost headless;
    World world;
};

} // namespace patrol::test
