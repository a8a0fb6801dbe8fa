#pragma once

#include "platform/object/Component.h"

namespace patrol {

// An interface marker that scenes place on canvases; it has no operations.
class uGUITools : public Component {
public:
    static const ComponentType& componentType();
};

} // namespace patrol
