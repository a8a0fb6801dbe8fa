#pragma once

#include "platform/object/Component.h"
#include "platform/services/Input.h"

namespace patrol {

// The player's driving controls as the vehicle package reads them, from the runtime's input
// service by name ("Throttle", "Brake", "Steer"), as the first-person kit reads the officer's. A car
// with this component beside its `VehicleController` is the player's: the controller drives by
// these readings every frame it runs. A car without one (a parked car, the thieves') takes no
// input. Readings are held to their ranges and a NaN reads 0; while this component is disabled
// everything reads 0 and nothing is read.
class DrivingControls : public Component {
public:
    static const ComponentType& componentType();

    float throttle() const { return axis(Input::Names::throttle, -1.0f); } // -1 .. 1
    float brake() const { return axis(Input::Names::brake, 0.0f); }       // 0 .. 1
    float steer() const { return axis(Input::Names::steer, -1.0f); }       // -1 .. 1

private:
    // The axis' value within `lowest` .. 1.
    float axis(std::string_view name, float lowest) const;
};

} // namespace patrol
