#pragma once

#include "platform/object/Component.h"
#include "platform/object/SingleInstance.h"

#include <vector>

namespace patrol {

// Holds the on-foot officer's objects, which every sequence of the gameplay scene switches when
// control passes between the car and the officer. It does nothing of its own.
class ThirdPPerson : public Component {
public:
    static const ComponentType& componentType();

    static inline SingleInstance<ThirdPPerson> instance;

    Handle<SceneObject> FPSCAmra; // the officer's first-person camera
    Handle<SceneObject> Canvas;   // on-foot controls canvas
    Handle<SceneObject> uicanvas; // on-foot interface canvas
    Handle<SceneObject> Posman;   // the officer's body, placed at level start and moved by the sequences
    Handle<SceneObject> panel;    // hidden when a cut-scene hands over control
    std::vector<Handle<SceneObject>> PlayerChacter; // the officer's character objects

protected:
    void onCreated() override { instance.claim(*this); }
};

} // namespace patrol
