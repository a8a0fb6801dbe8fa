#pragma once

#include "platform/object/Component.h"
#include "platform/object/ControlBinding.h"

#include <vector>

namespace patrol {

// A button of the user interface.
class Button : public Component {
public:
    static const ComponentType& componentType();

    // A press calls the click bindings in order, if the button is shown, enabled and interactable.
    // Returns whether it did.
    bool press();

    bool interactable = true;
    std::vector<ControlBinding> onClick;
};

} // namespace patrol
