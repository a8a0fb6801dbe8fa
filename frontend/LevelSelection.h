#pragma once

#include <cstdint>

namespace patrol {

// The level screen. `LevelNo` hands the chosen level number to the next scene: it starts at 0 with
// the process, survives every scene load and is never stored.
class LevelSelection {
public:
    static inline std::int32_t LevelNo = 0;
};

} // namespace patrol
