#pragma once

#include "platform/object/Component.h"

#include <glm/vec3.hpp>

namespace patrol {

// Water filling the box of its object's BoxCollider (a trigger volume): the walker that enters it
// wades, and swims where it is deeper than the walker's swimming depth. The surface is the box's top.
class WaterVolume : public Component {
public:
    static const ComponentType& componentType();

    // The world height of the surface, m; NaN without a box.
    float surfaceHeight() const;
    // Whether the point lies in the water: within the box.
    bool covers(glm::vec3 point) const;
    // Whether an upright capsule (its middle, half its height and its radius) still touches the box.
    bool touches(glm::vec3 middle, float halfHeight, float radius) const;

private:
    // The point in the box's own axes, measured from its centre, and the box's half size.
    bool local(glm::vec3 point, glm::vec3& offset, glm::vec3& halfSize) const;
};

} // namespace patrol
