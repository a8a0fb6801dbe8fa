#include "platform/components/Light.h"

#include "platform/object/TypeBuilder.h"

#include <cmath>

namespace patrol {

const ComponentType& Light::componentType() {
    static const ComponentType type =
        TypeBuilder<Light>("Light")
            .summary("A point light around its object: colour, intensity, range in metres, and a "
                     "flash (flashes a second and where in the flash it starts).")
            .field("color", &Light::color)
            .within(0.0, 1.0)
            .field("intensity", &Light::intensity)
            .within(0.0, 100.0)
            .field("range", &Light::range)
            .within(0.0, 1000.0)
            .field("flashRate", &Light::flashRate)
            .within(0.0, 100.0)
            .field("flashOffset", &Light::flashOffset)
            .within(0.0, 1.0)
            .build();
    return type;
}

bool Light::litAt(double seconds) const {
    if (!(flashRate > 0.0f)) return true;
    const double phase = seconds * flashRate + flashOffset;
    return phase - std::floor(phase) < 0.5;
}

} // namespace patrol
