#pragma once

#include "platform/object/Component.h"
#include "platform/object/ControlBinding.h"

#include <string>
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
    // A key of the host's that presses this button while it is shown and on top of the others with
    // the same key: "Escape" (the escape key, a phone's back button); empty for none.
    std::string shortcut;
};

} // namespace patrol
