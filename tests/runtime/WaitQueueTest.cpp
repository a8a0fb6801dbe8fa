#include "platform/object/WaitQueue.h"

#include <gtest/gtest.h>
#include <vector>

namespace patrol::test {
namespace {

WaitQueue::Wait numbered(std::uint64_t order) {
    return {static_cast<double>(order), 0, order, nullptr};
}

// Growing while its waits wrap round the end of the ring keeps them in order and where they were.
TEST(WaitQueue, GrowingKeepsTheOrderAndThePositionOfEveryWait) {
    WaitQueue queue(0.3);
    std::vector<std::uint64_t> positions;
    std::uint64_t pushed = 0;
    std::uint64_t taken = 0;
    const auto push = [&](int count) {
        for (int i = 0; i < count; ++i)
            positions.push_back(queue.push(numbered(pushed++)));
    };
    push(12);
    for (; taken < 10; ++taken)
        EXPECT_EQ(queue.takeFirst().order, taken);
    push(40);
    for (std::uint64_t order = taken; order < pushed; ++order)
        EXPECT_EQ(queue.at(positions[order]).order, order);
    for (; !queue.empty(); ++taken)
        EXPECT_EQ(queue.takeFirst().order, taken);
    EXPECT_EQ(taken, pushed);
}

} // namespace
} // namespace patrol::test
