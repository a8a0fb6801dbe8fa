#pragma once

#include "gameplay/Whereabouts.h"
#include "platform/object/Component.h"
#include "platform/object/FieldCodec.h"
#include "platform/object/ProcessState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace patrol {

// One place on a level's way: reached once its object is hidden (an objective, a trigger volume or a
// marker effect that its sequence hides), and reached on foot or at the wheel.
struct RouteStop {
    static constexpr std::string_view recordName = "route stop";
    static void describe(RecordBuilder<RouteStop>& record) {
        record.field("place", &RouteStop::place)
            .field("line", &RouteStop::line)
            .field("onFoot", &RouteStop::onFoot);
    }

    Handle<SceneObject> place;
    std::string line;   // the objective line while this is the way on ("Report in at the station")
    bool onFoot = true; // false: the player gets there at the wheel
};

// What the guidance shows this frame: where the player is and the stop of the route in play he
// heads for; nothing while no route is in play (a cut-scene) or none of its stops is left for him.
// It is worked out once a frame, at the first asking, for every piece of the guidance.
struct WayOn {
    Whereabouts player;
    const RouteStop* stop;
    glm::vec3 target; // the stop's place
};
std::optional<WayOn> wayOn(const Component& asker);

// Where a level's player goes next, for the guidance on screen: of its `stops`, in order, the first
// whose place is still shown and which the player reaches the way he is moving now (on foot or at
// the wheel). So a stop passed is skipped, and so is a stop for the car while the officer walks (the
// getaway car after the crash) or one for the officer while he drives. Placed in a level's playable
// content, the route shown last is the one in play; none is while a cut-scene has the content hidden.
class ObjectiveRoute : public Component {
public:
    static const ComponentType& componentType();

    std::vector<RouteStop> stops;

    // The route of the level in play, or null.
    static ObjectiveRoute* inPlay() { return s_inPlay.get(); }
    // The stop the player heads for now, or null when none is left for the way he moves.
    const RouteStop* currentStop(bool onFoot) const;

protected:
    void onEnabled() override { s_inPlay = Handle<ObjectiveRoute>(this); }
    void onDisabled() override;

private:
    friend std::optional<WayOn> wayOn(const Component& asker);

    static inline ProcessWide<Handle<ObjectiveRoute>> s_inPlay;
    // The way on as the frame numbered `m_wayFrame` found it.
    std::uint64_t m_wayFrame = 0;
    std::optional<WayOn> m_way;
};

} // namespace patrol
