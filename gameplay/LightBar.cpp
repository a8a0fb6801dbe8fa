/*
 * Works out from the time since the bar was switched on which lamp is lit, then draws that lamp's
 * renderer and switches the others off. The same step runs on enabling and on every frame update,
 * and passes the lit lamp's colour to the Light on this object.
 */
#include "gameplay/LightBar.h"

#include "platform/components/Light.h"
#include "platform/components/Renderer.h"
#include "platform/object/TypeBuilder.h"

#include <cmath>

namespace patrol {

const ComponentType& LightBar::componentType() {
    static const ComponentType type =
        TypeBuilder<LightBar>("LightBar")
            .summary("The car's light bar while it is on: its `lamps` light one at a time in turn, each for "
                     "`flashSeconds`, and its Light takes the lit lamp's colour.")
            .field("lamps", &LightBar::lamps)
            .atLeast(1)
            .field("flashSeconds", &LightBar::flashSeconds)
            .within(0.01, 10)
            .build();
    return type;
}

void LightBar::onEnabled() {
    // Restarting the clock makes the elapsed time zero, so the sequence begins at lamp 0. Lighting
    // at once sets the renderers without waiting for the next frame update.
    m_onAt = time().now;
    light();
}

void LightBar::light() {
    // An empty list would make the modulus below zero, and a flash length of zero would divide by
    // zero.
    if (lamps.empty() || !(flashSeconds > 0.0f)) return;
    // Counts whole flashes from the clock, so uneven frames cause no drift. With two lamps and
    // 0.25 s flashes, 0.6 s gives 2.4, floored to 2, and 2 modulo 2 lights lamp 0 again.
    const double flashes = std::floor((time().now - m_onAt) / flashSeconds);
    m_lit = static_cast<int>(std::fmod(flashes, static_cast<double>(lamps.size())));
    for (int lamp = 0; lamp < static_cast<int>(lamps.size()); ++lamp) {
        const SceneObject* object = at(lamps, lamp);
        Renderer* renderer = object ? requireComponent<Renderer>(object, "LightBar.lamps") : nullptr;
        if (!renderer) continue;
        renderer->setEnabled(lamp == m_lit);
        // A lit lamp without materials is still drawn, but the Light keeps the colour it had.
        if (lamp != m_lit || renderer->materials.empty()) continue;
        if (Light* bar = requireComponent<Light>()) bar->color = renderer->materials.front().name;
    }
}

} // namespace patrol
