#pragma once

#include "platform/object/Handle.h"

#include <glm/vec3.hpp>

namespace patrol {

class SceneObject;

// One hit of a weapon: how much damage it does, where it struck (a world point on the surface hit),
// the unit direction it travelled in, and who fired it (the shooter's scene object).
struct Hit {
    float damage = 0.0f;
    glm::vec3 point{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    Handle<SceneObject> firedBy;
};

// Something that takes hits: a component on the object a shot or a swing strikes, or on one of
// that object's parents (the nearest one with a receiver takes it). Weapons find it with
// `getComponent<HitReceiver>()` and call it at once, in the frame of the hit.
class HitReceiver {
public:
    virtual void takeHit(const Hit& hit) = 0;

protected:
    ~HitReceiver() = default;
};

} // namespace patrol
