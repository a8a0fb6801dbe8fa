#pragma once

#include "platform/object/Component.h"

#include <string>

namespace patrol {

// A text label of the user interface.
class Label : public Component {
public:
    static const ComponentType& componentType();
    std::string text;
};

} // namespace patrol
