#include "gameplay/Speedometer.h"

#include "gameplay/GamePlay.h"
#include "kits/vehicle/VehicleController.h"
#include "platform/components/Label.h"
#include "platform/components/Layout.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>
#include <cmath>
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
    const VehicleController* car = game ? game->chosenVehicleController() : nullptr;
    Label* label = requireComponent<Label>();
    if (!car || !label) return;
    const float speed = std::fabs(car->forwardSpeed()) * kilometresPerHourInAMetrePerSecond;
    const std::int32_t shown = static_cast<std::int32_t>(std::lround(std::min(speed, 9999.0f)));
    if (shown != m_shown) label->text = std::to_string(shown) + " km/h";
    m_shown = shown;
    if (SceneObject* fill = bar.get())
        if (Layout* layout = requireComponent<Layout>(fill, "Speedometer.bar"))
            layout->fillTo(speed / topSpeed);
}

} // namespace patrol
