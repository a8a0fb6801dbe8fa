/*
 * Describes the light's three editor-set fields to the type registry; no lighting is worked out
 * here.
 */
#include "platform/components/Light.h"

#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& Light::componentType() {
    // Built on the first call and shared by later ones. Each within() bounds the field named just
    // before it: range to 0..1000, intensity to 0..100.
    static const ComponentType type = TypeBuilder<Light>("Light")
                                          .summary("A light at its object's place: lights what lies within "
                                                   "`range` m in `color`, `intensity` times as bright.")
                                          .field("color", &Light::color)
                                          .field("range", &Light::range)
                                          .within(0, 1000)
                                          .field("intensity", &Light::intensity)
                                          .within(0, 100)
                                          .build();
    return type;
}

} // namespace patrol
