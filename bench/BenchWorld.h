#pragma once

#include "app/GameContent.h"
#include "engine/HeadlessHost.h"
#include "engine/ScratchFolder.h"
#include "engine/World.h"
#include "engine/sqlite/SqlitePreferenceStore.h"
#include "game/GameComponents.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace patrol::bench {

// The real world at 60 frames a second with every game component registered and a preference
// store of its own. Error lines are counted so that a benchmark can refuse to report figures of a
// world that went wrong.
class BenchWorld {
    // Declared before the world: it opens its store in here, and logs into these until it is gone.
    ScratchFolder m_data{"patrol-bench"};
    int m_errors = 0;
    std::string m_firstError;

public:
    explicit BenchWorld(WorldSettings settings = {}, HeadlessHost::Settings headlessSettings = {})
        : headless(std::move(headlessSettings)),
          world(
              std::move(settings),
              [this](Log& log) { return SqlitePreferenceStore::open(m_data.path() / "prefs.sqlite3", log); },
              headless.maker()) {
        world.logHub().listen([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error && m_errors++ == 0) m_firstError = text;
        });
        registerGameComponents(world.components());
    }

    // Loads inline scene data; false (and the benchmark marked as failed) if it is refused.
    bool load(benchmark::State& state, const nlohmann::json& scene) {
        if (world.loadSceneData(scene, "Bench") && m_errors == 0) return true;
        fail(state);
        return false;
    }
    // True while nothing has logged an error; otherwise marks the benchmark as failed.
    bool healthy(benchmark::State& state) {
        if (m_errors == 0) return true;
        fail(state);
        return false;
    }

    HeadlessHost headless;
    World world;

private:
    void fail(benchmark::State& state) {
        const std::string reason =
            "the world logged " + std::to_string(m_errors) + " error(s), first: " + m_firstError;
        state.SkipWithError(reason.c_str());
    }
};

// A scene of `count` root objects, each carrying one component of `type` whose fields are
// `fields(i)` for the i-th object.
template <class Fields> nlohmann::json flatScene(int count, const std::string& type, Fields fields) {
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        nlohmann::json component = fields(i);
        component["type"] = type;
        objects.push_back(
            {{"name", type + std::to_string(i)}, {"components", nlohmann::json::array({component})}});
    }
    return {{"objects", std::move(objects)}};
}

} // namespace patrol::bench
