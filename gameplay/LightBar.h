#pragma once

#include "platform/object/Component.h"

#include <vector>

namespace patrol {

class Light;

// The police car's light bar while it is on (its object shown): its `lamps` light one at a time in
// turn, each for a `flashSeconds` flash, starting with the first each time the bar is switched on.
// The lit lamp's renderer is drawn and the others' are not, and the bar's Light on its own object
// takes the lit lamp's colour (its renderer's first material), so it lights the ground and the walls
// around the car red, then blue.
class LightBar : public Component {
public:
    static const ComponentType& componentType();

    std::vector<Handle<SceneObject>> lamps; // each with a Renderer
    float flashSeconds = 0.25f;

    // The position in `lamps` of the lamp lit now.
    int litLamp() const { return m_lit; }

protected:
    void onEnabled() override;
    void onFrameUpdate() override { light(); }

private:
    void light();

    double m_onAt = 0;
    int m_lit = 0;
};

} // namespace patrol
