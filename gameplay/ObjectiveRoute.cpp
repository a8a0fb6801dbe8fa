/*
 * Keeps track of the route in play and answers, through `wayOn`, where the player heads next. The
 * route enabled last registers itself as the one in play, and `wayOn` stores its answer in that
 * route so that the guidance components share one search per frame.
 */
#include "gameplay/ObjectiveRoute.h"

#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& ObjectiveRoute::componentType() {
    static const ComponentType type =
        TypeBuilder<ObjectiveRoute>("ObjectiveRoute")
            .summary("A level's way for the guidance: the first of its `stops` still shown that the player "
                     "reaches the way he moves now (on foot or at the wheel) is where he goes next.")
            .field("stops", &ObjectiveRoute::stops)
            .atLeast(1)
            .build();
    return type;
}

const RouteStop* ObjectiveRoute::currentStop(bool onFoot) const {
    for (const RouteStop& stop : stops)
        if (const SceneObject* place = stop.place.get();
            place && place->activeInHierarchy() && stop.onFoot == onFoot)
            return &stop;
    return nullptr;
}

void ObjectiveRoute::onDisabled() {
    // When another route was enabled before this one is disabled, it already holds the place and
    // must not be cleared.
    if (s_inPlay.get() == this) s_inPlay = Handle<ObjectiveRoute>();
}

std::optional<WayOn> wayOn(const Component& asker) {
    ObjectiveRoute* route = ObjectiveRoute::inPlay();
    if (!route) return std::nullopt;
    const std::uint64_t frame = asker.time().frameCount;
    if (route->m_wayFrame == frame) return route->m_way;
    // The frame is stamped and the old answer dropped before searching, so "no stop" is remembered
    // for the frame as well.
    route->m_wayFrame = frame;
    route->m_way.reset();
    // `currentStop` returns only stops whose place exists, so the place can be dereferenced here.
    // The stored stop points into the route's `stops` vector.
    if (const std::optional<Whereabouts> player = whereabouts(asker))
        if (const RouteStop* stop = route->currentStop(player->onFoot))
            route->m_way = WayOn{*player, stop, stop->place.get()->position()};
    return route->m_way;
}

} // namespace patrol
