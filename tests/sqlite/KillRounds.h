#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace patrol::testing {

// Rounds of two processes writing one store at once, each its own keys, both killed with SIGKILL at
// random points (opening included), one a little after the other. After each round the file must be
// sound and hold every write that either process saw reported saved, with no wrong value.
struct KillRoundsResult {
    int kills = 0;
    std::uint64_t acknowledged = 0; // writes reported saved, over all rounds
    std::uint64_t lost = 0;         // of those, missing or wrong afterwards
    std::string failure;            // empty when every round held
};

KillRoundsResult runKillRounds(const std::filesystem::path& file, int rounds, unsigned seed);

} // namespace patrol::testing
