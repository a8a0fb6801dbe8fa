#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace patrol {

// The coin balance plus a change: it stays at the end of the 32-bit range rather than wrapping
// around, so a balance at the top earns nothing more and never turns negative.
inline std::int32_t addCoins(std::int32_t balance, std::int64_t change) {
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    const std::int64_t sum = std::clamp<std::int64_t>(change, 2 * lowest, 2 * highest) + balance;
    return static_cast<std::int32_t>(std::clamp(sum, lowest, highest));
}

} // namespace patrol
