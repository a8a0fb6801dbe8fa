#pragma once

#include "platform/object/Component.h"

namespace patrol {

class Health;

// The officer's health on the interface: its `bar` (a widget in the bar, this object) fills to the
// share of his first health that he has left.
class HealthBar : public Component {
public:
    static const ComponentType& componentType();

    Handle<Health> health;
    Handle<SceneObject> bar;

protected:
    void onFrameUpdate() override;
};

} // namespace patrol
