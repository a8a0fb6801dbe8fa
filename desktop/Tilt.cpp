#include "desktop/Tilt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace patrol {

float tiltSteer(double beta, double gamma, int screenAngle) {
    constexpr double radians = std::numbers::pi / 180.0;
    // Gravity in the phone's own frame, a unit long: x across the upright phone, y along it.
    const double alongLength = std::sin(beta * radians);
    const double acrossWidth = std::cos(beta * radians) * std::sin(gamma * radians);
    // The screen's right end is the phone's bottom at 90, its top at 270, its right edge upright.
    double dip = 0.0;
    switch (((screenAngle % 360) + 360) % 360) {
    case 90: dip = alongLength; break;
    case 180: dip = -acrossWidth; break;
    case 270: dip = -alongLength; break;
    default: dip = acrossWidth; break;
    }
    return static_cast<float>(std::clamp(dip / std::sin(fullLockDegrees * radians), -1.0, 1.0));
}

} // namespace patrol
