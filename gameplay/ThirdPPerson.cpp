#include "gameplay/ThirdPPerson.h"

#include "platform/object/TypeBuilder.h"

namespace patrol {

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

} // namespace patrol
