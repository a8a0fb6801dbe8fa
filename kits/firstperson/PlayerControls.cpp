/*
 * Reads named axes and buttons from the input service, and puts every reading behind one test of
 * whose view is on screen.
 */
#include "kits/firstperson/PlayerControls.h"

#include "platform/components/Camera.h"
#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"
#include "platform/services/Input.h"

#include <algorithm>
#include <cmath>

namespace patrol {

const ComponentType& PlayerControls::componentType() {
    static const ComponentType type =
        TypeBuilder<PlayerControls>("PlayerControls")
            .summary("The player's on-foot controls, read from the input service by name: movement, look, "
                     "scroll wheel and buttons.")
            .build();
    return type;
}

bool PlayerControls::hasTheView() const {
    if (!isActiveAndEnabled()) return false;
    const Camera* live = runtime().liveCamera();
    if (!live) return true;
    // The camera may sit several levels below the player, so its parents are climbed until this
    // object turns up; reaching the root without it means another's camera.
    for (const SceneObject* above = &live->object(); above; above = above->parent())
        if (above == &object()) return true;
    return false;
}

float PlayerControls::axis(std::string_view name, float limit) const {
    if (!hasTheView()) return 0.0f;
    const float value = runtime().input().axis(name);
    // Infinity is dropped along with NaN, which std::clamp would let through.
    if (!std::isfinite(value)) return 0.0f;
    // With limit 1, a value of 1.4 becomes 1; without a limit, a look of 25 degrees passes
    // unchanged.
    return limit > 0.0f ? std::clamp(value, -limit, limit) : value;
}

bool PlayerControls::held(std::string_view button) const {
    return hasTheView() && runtime().input().held(button);
}

bool PlayerControls::pressed(std::string_view button) const {
    return hasTheView() && runtime().input().pressed(button);
}

} // namespace patrol
