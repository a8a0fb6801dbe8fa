#include "platform/object/ComponentPool.h"

#include "Probe.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace patrol::test {
namespace {

std::uintptr_t address(void* slot) {
    return reinterpret_cast<std::uintptr_t>(slot);
}

// Sizes that no component has, so that their slots are all the test's own.
constexpr std::size_t sizes[] = {24, 48, 72};
static_assert(72 < sizeof(Component));

TEST(ComponentPool, SlotsOfOneSizeFollowEachOtherWhateverIsAllocatedBetween) {
    for (std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::size_t other = size == 24 ? 48 : 24;
        void* first = ComponentPool::allocate(size);
        void* between = ComponentPool::allocate(other);
        void* second = ComponentPool::allocate(size);
        void* third = ComponentPool::allocate(size);
        EXPECT_EQ(address(second), address(first) + size);
        EXPECT_EQ(address(third), address(second) + size);
        // A type's size is a multiple of its alignment: sizes of 16-byte aligned types get 16.
        const std::size_t alignment = size % 16 == 0 ? 16 : 8;
        for (void* slot : {first, second, third})
            EXPECT_EQ(address(slot) % alignment, 0u);
        // Released last to first, so that a repeated run finds them in the same order again.
        for (void* slot : {third, second, first})
            ComponentPool::release(slot, size);
        ComponentPool::release(between, other);
    }
}

TEST(ComponentPool, TheSlotFreedLastIsTakenFirstAndOnlyBySlotsOfItsSize) {
    void* a = ComponentPool::allocate(24);
    void* b = ComponentPool::allocate(24);
    ComponentPool::release(a, 24);
    ComponentPool::release(b, 24);
    void* wider = ComponentPool::allocate(48);
    EXPECT_NE(wider, a);
    EXPECT_NE(wider, b);
    EXPECT_EQ(ComponentPool::allocate(24), b);
    EXPECT_EQ(ComponentPool::allocate(24), a);
    ComponentPool::release(a, 24);
    ComponentPool::release(b, 24);
    ComponentPool::release(wider, 48);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(ComponentPoolDeathTest, TouchingADestroyedComponentIsCaughtByTheAddressSanitizer) {
    std::unique_ptr<Component> component = Probe::componentType().create();
    Component* destroyed = component.get();
    component.reset();
    EXPECT_DEATH(
        {
            volatile bool enabled = destroyed->enabled();
            static_cast<void>(enabled);
        },
        "use-after-poison");
}
#endif

} // namespace
} // namespace patrol::test
