#pragma once

#include "platform/object/Component.h"
#include "platform/object/SingleInstance.h"

#include <vector>

namespace patrol {

// Holds the on-foot officer's objects, which every sequence of the gameplay scene switches when
// control passes between the car and the officer, and puts the officer where the sequences want him.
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

    // Puts the officer's body at the marker, and with `facing` turns him to its heading, through his
    // kit's controller, so that his camera jumps there with him. A body without the controller is
    // only moved.
    void placeOfficer(const SceneObject& marker, bool facing);

protected:
    void onCreated() override { instance.claim(*this); }
};

} // namespace patrol
