#pragma once

#include "platform/object/Component.h"

#include <glm/vec3.hpp>

namespace patrol {

// An object that rides on the chosen car of the gameplay scene, wherever the car is driven, parked
// or put: every late frame update, and when it is shown, it stands at `offset` in the car's own axes
// (metres; +x to the car's right, +y up from its origin, +z ahead), turned by `rotation` (degrees,
// as an object's rotation, in the car's axes). The light bar's light on the roof, the driver figure
// in the driver's seat, the get-in and get-out camera and figure beside the driver's door.
class CarMount : public Component {
public:
    static const ComponentType& componentType();

    glm::vec3 offset{0.0f};
    glm::vec3 rotation{0.0f};

protected:
    void onEnabled() override { place(); }
    void onLateFrameUpdate() override { place(); }

private:
    void place();
};

} // namespace patrol
