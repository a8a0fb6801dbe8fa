#include "gameplay/MiniMap.h"

#include "gameplay/ObjectiveRoute.h"
#include "platform/components/Layout.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>
#include <cmath>
#include <glm/trigonometric.hpp>

namespace patrol {

const ComponentType& MiniMap::componentType() {
    static const ComponentType type =
        TypeBuilder<MiniMap>("MiniMap")
            .summary("A small round map turned with the player: its `dot` marks the route's current stop, "
                     "`range` m out at the rim, and `distance` says how far it is.")
            .field("dot", &MiniMap::dot)
            .required()
            .field("distance", &MiniMap::distance)
            .field("range", &MiniMap::range)
            .within(1, 100000)
            .build();
    return type;
}

void MiniMap::onFrameUpdate() {
    const Layout* map = requireComponent<Layout>();
    SceneObject* dotObject = ref(dot);
    Layout* mark = dotObject ? requireComponent<Layout>(dotObject, "MiniMap.dot") : nullptr;
    if (!map || !mark) return;
    setOpacity(object(), ObjectiveRoute::inPlay() ? 1.0f : 0.0f);
    const std::optional<WayOn> way = wayOn(*this);
    if (!way) {
        mark->opacity = 0.0f;
        m_readout.show(*this, distance, "MiniMap.distance", std::nullopt);
        return;
    }
    const float metres = way->player.distanceTo(way->target);
    const float bearing = glm::radians(way->player.bearingTo(way->target));
    // The rim less the dot's own half, so that a dot on the rim stays inside the map.
    const float rim =
        std::max(std::min(map->size.x, map->size.y) - std::max(mark->size.x, mark->size.y), 0.0f) * 0.5f;
    // The square root spreads the near metres, so that a stop a few steps away still shows its bearing.
    const float out = rim * std::sqrt(std::min(metres / range, 1.0f));
    mark->offset = {std::sin(bearing) * out, -std::cos(bearing) * out};
    mark->opacity = 1.0f;
    m_readout.show(*this, distance, "MiniMap.distance", metres);
}

} // namespace patrol
