#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <string_view>

namespace patrol {

class Component;
class SceneObject;
template <class> class Handle;

// Where the player is in the gameplay scene and which way he looks: the officer while his view is
// up (his body, and the view of the camera under it), or else the chosen car (its place and its
// heading), in the get-in and get-out animations too.
struct Whereabouts {
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f}; // along the level, of unit length
    bool onFoot = false;

    // How far `target` lies on the level, in metres, and at what bearing: degrees clockwise from
    // straight ahead, -180 to 180.
    float distanceTo(glm::vec3 target) const;
    float bearingTo(glm::vec3 target) const;
};

// The Label of an interface object that tells a distance: "85 m" up to a kilometre, "1.2 km" beyond,
// and nothing without one. Its text is written only when the whole metres change, not every frame.
// No object is no readout; one without a Label is a scene data fault of `asker` at `site`.
class DistanceReadout {
public:
    void show(const Component& asker, const Handle<SceneObject>& object, std::string_view site,
              std::optional<float> metres);

private:
    std::int32_t m_shown = -1; // none
};

// Where the player is, as `asker` finds him through the scene's single instances; nothing (with the
// missing instance reported as a scene data fault) when the scene has neither the officer nor the car.
std::optional<Whereabouts> whereabouts(const Component& asker);

} // namespace patrol
