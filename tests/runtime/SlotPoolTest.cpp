/*
 * Checks where a SlotPool places memory, by comparing the addresses it hands out. Slots of one
 * size lie side by side, freed slots are reused last first within their size, and each world draws
 * from a pool of its own. Callers pass the size again on release, as the pool sorts slots by it.
 */
#include "platform/object/SlotPool.h"

#include "Probe.h"
#include "support/TestWorld.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace patrol::test {
namespace {

std::uintptr_t address(void* slot) {
    return reinterpret_cast<std::uintptr_t>(slot);
}

TEST(SlotPool, SlotsOfOneSizeFollowEachOtherWhateverIsAllocatedBetween) {
    for (std::size_t size : {24u, 48u, 72u}) {
        SCOPED_TRACE(size);
        SlotPool pool;
        // A different size allocated in between must not open a gap in the run of the first size.
        const std::size_t other = size == 24 ? 48 : 24;
        void* first = pool.allocate(size);
        void* between = pool.allocate(other);
        void* second = pool.allocate(size);
        void* third = pool.allocate(size);
        EXPECT_EQ(address(second), address(first) + size);
        EXPECT_EQ(address(third), address(second) + size);
        // A type's size is a multiple of its alignment: sizes of 16-byte aligned types get 16.
        const std::size_t alignment = size % 16 == 0 ? 16 : 8;
        for (void* slot : {first, second, third})
            EXPECT_EQ(address(slot) % alignment, 0u);
        for (void* slot : {third, second, first})
            pool.release(slot, size);
        pool.release(between, other);
    }
}

// After releasing a and then b, the next two requests for 24 bytes give b and then a. The 48-byte
// request in between takes neither.
TEST(SlotPool, TheSlotFreedLastIsTakenFirstAndOnlyBySlotsOfItsSize) {
    SlotPool pool;
    void* a = pool.allocate(24);
    void* b = pool.allocate(24);
    pool.release(a, 24);
    pool.release(b, 24);
    void* wider = pool.allocate(48);
    EXPECT_NE(wider, a);
    EXPECT_NE(wider, b);
    EXPECT_EQ(pool.allocate(24), b);
    EXPECT_EQ(pool.allocate(24), a);
}

TEST(SlotPool, EachWorldHasItsOwn) {
    TestWorld first, second;
    first.world.components().add<Probe>();
    second.world.components().add<Probe>();
    Component& inFirst = first.world.createObject("A").addComponent<Probe>();
    Component& inSecond = second.world.createObject("B").addComponent<Probe>();
    // Components a world creates one after the other lie side by side in its pool; another
    // world's never come between them.
    Component& next = first.world.createObject("C").addComponent<Probe>();
    // Rounds the size up to a multiple of 8, so 41 would become 48.
    const std::size_t slot = (sizeof(Probe) + 7) / 8 * 8;
    EXPECT_EQ(address(&next), address(&inFirst) + slot);
    EXPECT_NE(address(&inSecond), address(&inFirst) + slot);
}

#if defined(__SANITIZE_ADDRESS__)
// Built only with the address sanitizer. The volatile read keeps the compiler from dropping an
// access whose result is unused.
TEST(SlotPoolDeathTest, TouchingAFreedSlotIsCaughtByTheAddressSanitizer) {
    SlotPool pool;
    auto* slot = static_cast<std::uint64_t*>(pool.allocate(sizeof(Probe)));
    pool.release(slot, sizeof(Probe));
    EXPECT_DEATH(
        {
            volatile std::uint64_t word = *slot;
            static_cast<void>(word);
        },
        "use-after-poison");
}
#endif

} // namespace
} // namespace patrol::test
