#pragma once

#include <string>

namespace patrol {

// The composed preference keys: "Level" + level number (1 = completed) and "Vehicle" + vehicle
// index (1 = owned), the number in plain decimal.
inline std::string levelKey(int levelNumber) {
    return "Level" + std::to_string(levelNumber);
}
inline std::string vehicleKey(int vehicleIndex) {
    return "Vehicle" + std::to_string(vehicleIndex);
}

} // namespace patrol
