/*
 * Publishes the scene-filled handles to the on-foot officer's objects and puts his body at a
 * marker for the sequences that hand control over. Placement prefers the body's PlayerController
 * and writes the transform directly only when the body has none.
 */
#include "gameplay/ThirdPPerson.h"

#include "kits/firstperson/PlayerController.h"
#include "platform/object/TypeBuilder.h"

namespace patrol {

// The order of the chain matters: atLeast(2) qualifies PlayerChacter, the field named just before
// it.
const ComponentType& ThirdPPerson::componentType() {
    static const ComponentType type =
        TypeBuilder<ThirdPPerson>("ThirdPPerson")
            .summary("Holds the on-foot officer's objects, which the gameplay sequences switch when control "
                     "passes between car and officer.")
            .field("FPSCAmra", &ThirdPPerson::FPSCAmra)
            .field("Canvas", &ThirdPPerson::Canvas)
            .field("uicanvas", &ThirdPPerson::uicanvas)
            .field("Posman", &ThirdPPerson::Posman)
            .field("panel", &ThirdPPerson::panel)
            .field("PlayerChacter", &ThirdPPerson::PlayerChacter)
            .atLeast(2)
            .build();
    return type;
}

void ThirdPPerson::placeOfficer(const SceneObject& marker, bool facing) {
    SceneObject* body = ref(Posman);
    if (!body) return;
    if (PlayerController* controller = body->getComponent<PlayerController>()) {
        if (facing)
            controller->placeAt(marker.position(), marker.rotation());
        else
            controller->placeAt(marker.position());
        // One path or the other places the body, so the position is not written again behind the
        // controller.
        return;
    }
    body->setPosition(marker.position());
    if (facing) body->setRotation(marker.rotation());
}

} // namespace patrol
