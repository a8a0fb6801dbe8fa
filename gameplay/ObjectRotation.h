#pragma once

#include "platform/object/Component.h"

namespace patrol {

// Spins its object about its own x axis by a fixed angle per frame (not per second).
class ObjectRotation : public Component {
public:
    static const ComponentType& componentType();

protected:
    void onFrameUpdate() override;
};

} // namespace patrol
