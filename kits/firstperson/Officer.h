#pragma once

#include "kits/firstperson/Walker.h"
#include "platform/object/SceneObject.h"

namespace patrol {

// Whether `object` is the on-foot officer's body or a part of it: the object with the officer's
// walker, or one below it (a collider of his rig entering a trigger volume).
inline bool isOfficer(const SceneObject& object) {
    return object.enclosing<Walker>() != nullptr;
}

} // namespace patrol
