/*
 * Each reading first asks whether the component is active and enabled, then queries the runtime's
 * input service by name. No value is cached here, so disabling the component shows at the very
 * next call.
 */
#include "kits/firstperson/PlayerControls.h"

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

float PlayerControls::axis(std::string_view name, float limit) const {
    if (!isActiveAndEnabled()) return 0.0f;
    const float value = runtime().input().axis(name);
    // Tested before the clamp, because std::clamp passes NaN through and would turn an infinity
    // into a full-limit reading.
    if (!std::isfinite(value)) return 0.0f;
    return limit > 0.0f ? std::clamp(value, -limit, limit) : value;
}

bool PlayerControls::held(std::string_view button) const {
    return isActiveAndEnabled() && runtime().input().held(button);
}

bool PlayerControls::pressed(std::string_view button) const {
    return isActiveAndEnabled() && runtime().input().pressed(button);
}

} // namespace patrol
