/*
 * Reads the chosen car's speed each frame and writes it to a Label and an optional bar. The car
 * comes from GamePlay's single instance, its speed from the physics body or, without one, from the
 * controller. The Label text is rewritten only when the rounded number changes, while the bar
 * follows the unrounded speed.
 */
#include "gameplay/Speedometer.h"

#include "gameplay/GamePlay.h"
#include "kits/vehicle/VehicleController.h"
#include "platform/components/Label.h"
#include "platform/components/Layout.h"
#include "platform/components/Rigidbody.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <string>

namespace patrol {

namespace {
constexpr float kilometresPerHourInAMetrePerSecond = 3.6f;
}

const ComponentType& Speedometer::componentType() {
    static const ComponentType type =
        TypeBuilder<Speedometer>("Speedometer")
            .summary(
                "The chosen car's speed in km/h on its Label, and its optional `bar` filled to the share "
                "of `topSpeed`.")
            .field("bar", &Speedometer::bar)
            .field("topSpeed", &Speedometer::topSpeed)
            .within(1, 1000)
            .findsComponent("GamePlay")
            .build();
    return type;
}

void Speedometer::onFrameUpdate() {
    GamePlay* game = instanceOf(GamePlay::instance);
    const VehicleController* controller = game ? game->chosenVehicleController() : nullptr;
    Label* label = requireComponent<Label>();
    // Without a car or a Label the frame ends here, leaving opacity, text and bar as they were.
    if (!controller || !label) return;
    setOpacity(object(), controller->enabled() ? 1.0f : 0.0f);
    // The body's own velocity: a parked car is held still whatever its controller saw last.
    const SceneObject& car = controller->object();
    const Rigidbody* body = car.getComponent<Rigidbody>();
    // The dot product keeps only motion along the heading, so sideways sliding and falling add
    // nothing.
    const float along = body ? glm::dot(body->velocity(), car.forward()) : controller->forwardSpeed();
    const float speed = std::fabs(along) * kilometresPerHourInAMetrePerSecond;
    // Reversing gives a negative value along the heading, hence the absolute value above: -20 m/s
    // reads 72 km/h. The cap bounds the number before it is rounded to an integer.
    const std::int32_t shown = static_cast<std::int32_t>(std::lround(std::min(speed, 9999.0f)));
    if (shown != m_shown) label->text = std::to_string(shown) + " km/h";
    m_shown = shown;
    // At 40 km/h with a topSpeed of 160 the share is 0.25. topSpeed is the divisor, so it must
    // stay above zero.
    if (SceneObject* fill = bar.get())
        if (Layout* layout = requireComponent<Layout>(fill, "Speedometer.bar"))
            layout->fillTo(speed / topSpeed);
}

} // namespace patrol
