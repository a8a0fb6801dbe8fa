#pragma once

#include "platform/object/Component.h"

#include <cstdint>

namespace patrol {

// The speedometer while driving: its object's Label shows the chosen car's speed along its heading
// ("72 km/h"), and its optional `bar` (a widget in a bar) fills to the share of `topSpeed` the car
// goes. While the car cannot be driven (its controller off: parked, in a cut-scene) the speedometer
// and every widget below it are not drawn.
class Speedometer : public Component {
public:
    static const ComponentType& componentType();

    Handle<SceneObject> bar; // optional
    float topSpeed = 160.0f; // km/h, a full bar

protected:
    void onFrameUpdate() override;

private:
    std::int32_t m_shown = -1; // the speed written last, so it is not written every frame
};

} // namespace patrol
