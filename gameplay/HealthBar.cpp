/*
 * Each frame, divides the officer's current hit points by his initial ones and passes the share to
 * the Layout of the `bar` widget.
 */
#include "gameplay/HealthBar.h"

#include "kits/firstperson/Health.h"
#include "platform/components/Layout.h"
#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& HealthBar::componentType() {
    static const ComponentType type =
        TypeBuilder<HealthBar>("HealthBar")
            .summary("The officer's health: its `bar` fills to the share of his first health he has left.")
            .field("health", &HealthBar::health)
            .required()
            .field("bar", &HealthBar::bar)
            .required()
            .build();
    return type;
}

void HealthBar::onFrameUpdate() {
    const Health* officer = ref(health);
    SceneObject* fill = ref(bar);
    Layout* layout = fill ? requireComponent<Layout>(fill, "HealthBar.bar") : nullptr;
    if (!officer || !layout) return;
    // Guards the division: with initial hit points of zero or less the bar is shown empty.
    // Otherwise 25 points left of 100 fill it to 0.25.
    const float first = officer->initialHitPoints();
    layout->fillTo(first > 0.0f ? officer->hitPoints / first : 0.0f);
}

} // namespace patrol
