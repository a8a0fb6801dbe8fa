/*
 * Reads a named input axis for the car and holds it to its range.
 */
#include "kits/vehicle/DrivingControls.h"

#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>
#include <cmath>

namespace patrol {

const ComponentType& DrivingControls::componentType() {
    static const ComponentType type =
        TypeBuilder<DrivingControls>("DrivingControls")
            .summary("The player's driving controls, read from the input service by name: throttle, brake "
                     "and steering. The car beside it is the one the player drives.")
            .build();
    return type;
}

float DrivingControls::axis(std::string_view name, float lowest) const {
    if (!isActiveAndEnabled()) return 0.0f;
    const float value = runtime().input().axis(name);
    // Checked before the clamp, because std::clamp lets a NaN through; an infinity also reads 0,
    // not the end of the range.
    return std::isfinite(value) ? std::clamp(value, lowest, 1.0f) : 0.0f;
}

} // namespace patrol
