/*
 * Turns the walker's step count and speed into a small sway, dip and turn each frame. A strength
 * that lags behind the speed scales all of it, so the bob swells and fades instead of switching.
 */
#include "kits/firstperson/ViewAnimation.h"

#include "kits/firstperson/Walker.h"
#include "platform/math/SmoothDamp.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace patrol {

const ComponentType& ViewAnimation::componentType() {
    static const ComponentType type = TypeBuilder<ViewAnimation>("ViewAnimation")
                                          .summary("The first-person head bob, driven by the walker's steps.")
                                          .field("walker", &ViewAnimation::walker)
                                          .required()
                                          .field("positionBob", &ViewAnimation::positionBob)
                                          .field("angleBob", &ViewAnimation::angleBob)
                                          .field("fadeSpeed", &ViewAnimation::fadeSpeed)
                                          .build();
    return type;
}

void ViewAnimation::onFrameUpdate() {
    const Walker* steps = ref(walker);
    if (!steps) return;
    const bool onFeet = steps->moving() && steps->grounded() && !steps->jumping();
    const float full = std::max(steps->standing.speed, 0.1f);
    // With a standing speed of 4 m/s, 2 m/s gives 0.5, and 6.5 m/s would give 1.625 but is capped
    // at 1.5.
    const float wanted = onFeet ? std::min(steps->levelSpeed() / full, 1.5f) : 0.0f;
    m_strength = moveTowards(m_strength, wanted, fadeSpeed * time().deltaTime);
    // One step is half a sway to one side and one dip.
    const float phase = steps->stepPhase() * std::numbers::pi_v<float>;
    // At step phase 0.5 the sway is 1 and the dip -1; at 1 both are back at 0; at 1.5 the sway is
    // -1 and the dip -1 again.
    const float sway = std::sin(phase);
    const float dip = (std::cos(2.0f * phase) - 1.0f) * 0.5f; // 0 between footfalls, -1 at each
    m_position = glm::vec2(sway * positionBob.x, dip * positionBob.y) * m_strength;
    m_angles = glm::vec3(sway * angleBob.x, dip * angleBob.y, sway * angleBob.z) * m_strength;
}

} // namespace patrol
