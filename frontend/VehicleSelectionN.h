#pragma once

#include <cstdint>

namespace patrol {

// The vehicle screen. `_index` hands the chosen vehicle index to the next scene: it starts at 0 with
// the process, survives every scene load and is never stored.
class VehicleSelectionN {
public:
    static inline std::int32_t _index = 0;
};

} // namespace patrol
