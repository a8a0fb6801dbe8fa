#pragma once

#include "app/GameContent.h"
#include "app/RunCommand.h"
#include "desktop/DesktopModule.h"
#include "desktop/InterfaceRenderer.h"
#include "engine/HeadlessHost.h"
#include "engine/LogHub.h"
#include "engine/Looks.h"
#include "engine/ScratchFolder.h"
#include "engine/Timeline.h"
#include "engine/World.h"
#include "engine/sqlite/DataDirectory.h"
#include "engine/sqlite/SqlitePreferenceStore.h"
#include "platform/components/Layout.h"
#include "support/Present.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace patrol::test {

// Boot options for a scene of the shipped game (empty: its first scene) and a level number.
inline RunOptions bootAt(std::string scene, std::int32_t level = 0) {
    RunOptions options;
    options.scene = std::move(scene);
    options.level = level;
    return options;
}

// The shipped game booted as `patrol run` and `patrol play` boot it, on a store of its own that
// holds `keys` before the boot; with a `window`, on the services it gives, as `patrol play` boots.
struct ShippedGame {
    explicit ShippedGame(RunOptions options, const std::map<std::string, int>& keys = {},
                         PlayWindow* window = nullptr) {
        if (options.contentDir.empty()) options.contentDir = defaultContentDir();
        options.dataDir = data.path();
        options.quiet = true;
        storeKeys(data.path(), keys);
        ServicePlug plug;
        if (window)
            plug = [window](HostContext& host, HeadlessHost& headless, HostServices& services) {
                window->plugInto(host, headless, services);
            };
        game = bootGame(options, "test", out, err, plug);
        EXPECT_TRUE(game && game->booted) << err.str();
    }
    static void storeKeys(const std::filesystem::path& folder, const std::map<std::string, int>& keys) {
        LogHub log;
        const auto store = SqlitePreferenceStore::open(folder / preferenceFileName, log);
        for (const auto& [key, value] : keys)
            store->setInt(key, value);
    }
    World& world() { return *game->world; }
    HeadlessHost& headless() { return *game->headless; }
    SceneObject& object(std::string_view path) {
        SceneObject* found = nullptr;
        world().forEachObject([&](SceneObject& o) {
            if (!found && o.path() == path) found = &o;
        });
        return present(found, "no object at " + std::string(path));
    }
    ScreenRect rect(std::string_view path, glm::vec2 screen = {1280, 720}) {
        const std::optional<ScreenRect> found = screenRect(object(path), screen);
        EXPECT_TRUE(found) << path << " has no place on the screen";
        return found.value_or(ScreenRect{});
    }

    ScratchFolder data{"patrol-desktop-test"};
    std::ostringstream out, err;
    std::unique_ptr<BootedGame> game;
};

// A picture as Offscreen reads it: RGBA rows from the top.
struct Picture {
    glm::ivec2 size;
    std::vector<std::uint8_t> rgba;

    glm::vec4 at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * size.x + x) * 4;
        return glm::vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
    }
    // The share of the pixels of `rect` (shrunk by `inset` on each side) within `tolerance` of the
    // colour on each of red, green and blue.
    float shareNear(const ScreenRect& rect, glm::vec4 colour, float tolerance = 0.06f,
                    float inset = 6) const {
        int near = 0, all = 0;
        for (int y = int(rect.min.y + inset); y < int(rect.max.y - inset); ++y)
            for (int x = int(rect.min.x + inset); x < int(rect.max.x - inset); ++x) {
                if (x < 0 || y < 0 || x >= size.x || y >= size.y) continue;
                const glm::vec4 c = at(x, y);
                ++all;
                near += std::abs(c.r - colour.r) < tolerance && std::abs(c.g - colour.g) < tolerance &&
                        std::abs(c.b - colour.b) < tolerance;
            }
        return all ? float(near) / float(all) : 0.0f;
    }
};

inline const Looks& shippedLooks() {
    static const Looks looks = [] {
        std::string error;
        std::optional<Looks> read = Looks::read(defaultContentDir(), error);
        EXPECT_TRUE(read) << error;
        return read.value_or(Looks{});
    }();
    return looks;
}

} // namespace patrol::test
