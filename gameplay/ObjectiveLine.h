#pragma once

#include "platform/object/Component.h"

namespace patrol {

// The level's objective as a short line during play: its object's Label shows the line of the
// current stop of the route in play, and nothing (no caption) when there is none.
class ObjectiveLine : public Component {
public:
    static const ComponentType& componentType();

protected:
    void onFrameUpdate() override;
};

} // namespace patrol
