#pragma once

#include "platform/object/Component.h"

namespace patrol {

// Spins its object about its own y axis by a fixed angle per frame (not per second).
class ObjectRotation1 : public Component {
public:
    static const ComponentType& componentType();

protected:
    void onFrameUpdate() override;
};

} // namespace patrol
