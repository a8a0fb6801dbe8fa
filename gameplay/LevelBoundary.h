#pragma once

#include "platform/object/Component.h"

#include <glm/vec3.hpp>
#include <vector>

namespace patrol {

// A level's area: the first frame in which one of the `watched` objects that is shown stands
// outside the box of `size` centred on this object, the level is failed (the gameplay controller's
// `fail`), once. It catches the car driven off the level's ground, or falling from it, and the
// officer walking away from the job. Placed in the level's playable content, it watches only
// while the level is in play. Before that, while a watched object is inside but within `warnWithin`
// of the box's side or end, its `warning` (a line on the interface) is shown, and hidden again once
// it is clear or the level is no longer in play.
class LevelBoundary : public Component {
public:
    static const ComponentType& componentType();

    std::vector<Handle<SceneObject>> watched; // the vehicles and the officer's body
    glm::vec3 size{400.0f, 100.0f, 400.0f};   // m, full edge lengths along the world's axes
    Handle<SceneObject> warning;              // optional
    float warnWithin = 30.0f;                 // m, of a side or an end of the box

    bool failed() const { return m_failed; }

protected:
    void onFrameUpdate() override;
    void onDisabled() override { warn(false); }

private:
    bool inside(glm::vec3 position) const;
    // How far the position stands inside the box's sides and ends (negative outside), in metres.
    float margin(glm::vec3 position) const;
    void warn(bool near);

    bool m_failed = false;
};

} // namespace patrol
