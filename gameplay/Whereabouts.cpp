/*
 * Finds the player's position and heading, measures distance and bearing from them to a target,
 * and writes distances to a Label. The lookup tries the officer first and falls back to the chosen
 * car. Headings are flattened to unit length before they are stored, and the bearing calculation
 * relies on that.
 */
#include "gameplay/Whereabouts.h"

#include "gameplay/GamePlay.h"
#include "gameplay/ThirdPPerson.h"
#include "platform/components/Camera.h"
#include "platform/components/Label.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <string>

namespace patrol {

namespace {

// A direction along the level, or `fallback` when it points straight up or down.
glm::vec3 onTheLevel(glm::vec3 direction, glm::vec3 fallback) {
    const glm::vec3 level(direction.x, 0.0f, direction.z);
    const float length = glm::length(level);
    // The threshold avoids dividing by a length near zero, which would give a meaningless
    // direction.
    return length > 1e-4f ? level / length : fallback;
}

// The camera the officer looks through: the first below his view object, or the object itself.
const SceneObject& viewOf(const SceneObject& view) {
    for (const SceneObject* child : view.children())
        if (child->getComponent<Camera>()) return *child;
    return view;
}

} // namespace

void DistanceReadout::show(const Component& asker, const Handle<SceneObject>& object, std::string_view site,
                           std::optional<float> metres) {
    // -1 stands for no distance. Real distances are clamped to zero or more, so they can't collide
    // with it.
    const std::int32_t rounded =
        metres ? static_cast<std::int32_t>(std::lround(std::clamp(*metres, 0.0f, 1e6f))) : -1;
    if (rounded == m_shown) return;
    // Remembered before the Label is looked up, so a missing Label is asked for once per changed
    // value and not every frame.
    m_shown = rounded;
    const SceneObject* shown = object.get();
    Label* label = shown ? asker.requireComponent<Label>(shown, site) : nullptr;
    if (!label) return;
    if (rounded < 0) {
        label->text.clear();
    } else if (rounded < 1000) {
        label->text = std::to_string(rounded) + " m";
    } else {
        // Rounds to the nearest tenth of a kilometre in whole numbers: 1234 gives 12 and "1.2 km",
        // 1250 gives 13 and "1.3 km".
        const std::int32_t tenths = (rounded + 50) / 100;
        label->text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " km";
    }
}

float Whereabouts::distanceTo(glm::vec3 target) const {
    const glm::vec3 offset = target - position;
    // Height is left out, so a target straight overhead is at distance 0.
    return std::hypot(offset.x, offset.z);
}

float Whereabouts::bearingTo(glm::vec3 target) const {
    // A target directly above, below or at the position falls back to the heading, which gives a
    // bearing of 0.
    const glm::vec3 way = onTheLevel(target - position, forward);
    // Clockwise seen from above: towards the right of the heading (+x of a car heading along +z).
    const float across = forward.z * way.x - forward.x * way.z;
    // Heading along +z with the target towards +x, across is 1 and the dot product 0, giving 90
    // degrees.
    return glm::degrees(std::atan2(across, glm::dot(forward, way)));
}

std::optional<Whereabouts> whereabouts(const Component& asker) {
    Whereabouts found;
    // Read directly and not through the asker, unlike GamePlay below, because the car can still
    // answer when there is no officer.
    if (const ThirdPPerson* holder = ThirdPPerson::instance.get()) {
        const SceneObject* view = holder->FPSCAmra.get();
        const SceneObject* body = holder->Posman.get();
        // An inactive view means the officer is not in control, even though his body still exists.
        if (view && body && view->activeInHierarchy()) {
            found.position = body->position();
            found.forward = onTheLevel(viewOf(*view).forward(), found.forward);
            found.onFoot = true;
            return found;
        }
    }
    GamePlay* game = asker.instanceOf(GamePlay::instance);
    const SceneObject* car = game ? game->chosenVehicle() : nullptr;
    if (!car) return std::nullopt;
    found.position = car->position();
    found.forward = onTheLevel(car->forward(), found.forward);
    return found;
}

} // namespace patrol
