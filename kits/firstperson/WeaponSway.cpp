/*
 * Eases two offsets each frame towards a target opposite to that frame's look movement. When the
 * look rests the target is zero, so the same step that builds up the lag also takes it away.
 */
#include "kits/firstperson/WeaponSway.h"

#include "kits/firstperson/PlayerControls.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>

namespace patrol {

const ComponentType& WeaponSway::componentType() {
    static const ComponentType type = TypeBuilder<WeaponSway>("WeaponSway")
                                          .summary("The weapons' lag behind the look.")
                                          .field("input", &WeaponSway::input)
                                          .required()
                                          .field("swayPerDegree", &WeaponSway::swayPerDegree)
                                          .field("maxSway", &WeaponSway::maxSway)
                                          .field("returnSpeed", &WeaponSway::returnSpeed)
                                          .build();
    return type;
}

void WeaponSway::onFrameUpdate() {
    const PlayerControls* controls = ref(input);
    if (!controls) return;
    // The cap keeps a long frame from overshooting: 6 per second over 0.25 s gives 1.5, cut to 1,
    // which lands on the target.
    const float settle = std::clamp(returnSpeed * time().deltaTime, 0.0f, 1.0f);
    // std::clamp needs its low bound no higher than its high one, so a negative maxSway counts as
    // 0.
    const float limit = std::max(maxSway, 0.0f);
    auto lag = [&](float offset, float look) {
        // A look of 10 degrees at 0.002 wants -0.02 m; 30 degrees would want -0.06 and is held at
        // -0.04.
        const float wanted = std::clamp(-look * swayPerDegree, -limit, limit);
        return offset + (wanted - offset) * settle;
    };
    sideways = lag(sideways, controls->lookX());
    raise = lag(raise, controls->lookY());
}

} // namespace patrol
