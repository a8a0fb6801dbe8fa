/*
 * Swaps one service of a headless host for another while a world is being built, and shows that
 * the world runs on the new one. The world calls the lambda it is given to make its set of
 * services; the lambda starts from what headlessServices returns and exchanges a single member. A
 * raw pointer kept from inside the lambda lets the checks afterwards compare objects by identity
 * or drive the new service directly.
 */
#include "engine/HeadlessHost.h"
#include "engine/InputState.h"
#include "engine/World.h"
#include "engine/sqlite/SqlitePreferenceStore.h"
#include "platform/object/ProcessState.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace patrol::test {
namespace {

std::unique_ptr<PreferenceStore> storeInMemory(Log& log) {
    return SqlitePreferenceStore::open(":memory:", log);
}

TEST(HeadlessHost, ReachesTheDeviceThatReplacedTheOneItBuilt) {
    ProcessState::reset();
    HeadlessHost headless;
    EXPECT_THROW(headless.ads(), std::logic_error) << "nothing is built before the world makes its set";

    HeadlessHost::Settings settings;
    settings.device.systemMemoryMB = 512;
    HeadlessHost replaced(settings);
    HeadlessDevice* replacement = nullptr;
    World world({}, storeInMemory, [&](HostContext& host) {
        HostServices services = headlessServices(host, replaced, nullptr);
        auto device = std::make_unique<HeadlessDevice>(host.log, replaced.settings().device);
        // The address is taken before the move, which leaves the unique_ptr empty.
        replacement = device.get();
        replaced.replaceDevice(services, std::move(device));
        return services;
    });
    EXPECT_EQ(&replaced.device(), replacement);
    EXPECT_EQ(&world.device(), replacement);
    EXPECT_EQ(world.device().systemMemoryMB(), 512);
}

// A host that puts an input of its own in the headless one's place: the world latches that one at
// the start of every frame, as it did the one it replaced.
TEST(HeadlessHost, AServiceInAnotherOnesPlaceHasItsWorkAtTheStartOfEveryFrame) {
    ProcessState::reset();
    HeadlessHost headless;
    InputState* own = nullptr;
    World world({}, storeInMemory, [&](HostContext& host) {
        HostServices services = headlessServices(host, headless, nullptr);
        auto input = std::make_unique<InputState>();
        own = input.get();
        services.input = std::move(input);
        return services;
    });
    // Held state becomes readable only when a frame begins: the first step makes the button
    // pressed, the second leaves it held but no longer pressed.
    own->setHeld("Fire1", true);
    EXPECT_FALSE(world.input().held("Fire1")) << "a frame reads what was set before it";
    world.step();
    EXPECT_TRUE(world.input().pressed("Fire1"));
    world.step();
    EXPECT_TRUE(world.input().held("Fire1"));
    EXPECT_FALSE(world.input().pressed("Fire1"));
}

} // namespace
} // namespace patrol::test
