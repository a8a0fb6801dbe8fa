#pragma once

#include "platform/object/Component.h"
#include "platform/object/ControlBinding.h"

#include <vector>

namespace patrol {

// A slider of the user interface. Changing its value, by the player or by code, calls its change
// bindings in order.
class Slider : public Component {
public:
    static const ComponentType& componentType();

    float value() const { return m_value; }
    // Clamps to [minValue, maxValue]; calls the bindings when the value changes.
    void setValue(float value);

    float minValue = 0.0f;
    float maxValue = 1.0f;
    std::vector<ControlBinding> onValueChanged;

private:
    float m_value = 0.0f;
};

} // namespace patrol
