#pragma once

#include "platform/object/Component.h"

#include <glm/vec3.hpp>

namespace patrol {

// A lamp that lights what is around its object: a point light at the object's position, fading to
// nothing at `range`. Its enabled flag is the component's, and it shines while its object is shown.
// A flashing light (`flashRate` above 0) is on for the first half of each flash and off for the
// second, starting `flashOffset` of a flash late, by the scene's time; while it is off its object's
// own look is drawn dark too, so a light bar's red and blue lamps take turns.
class Light : public Component {
public:
    static const ComponentType& componentType();

    glm::vec3 color{1.0f};    // red, green, blue, 0 to 1
    float intensity = 1.0f;   // 1 lights a white wall as the sun does, 0 to 100
    float range = 10.0f;      // metres, 0 to 1000
    float flashRate = 0.0f;   // flashes a second, 0 (steady) to 100
    float flashOffset = 0.0f; // fraction of a flash, 0 to 1

    // Whether a flashing light is in the lit half of its flash `seconds` after the scene loaded.
    bool litAt(double seconds) const;
};

} // namespace patrol
