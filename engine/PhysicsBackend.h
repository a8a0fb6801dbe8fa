#pragma once

#include "platform/object/Handle.h"
#include "platform/services/Physics.h"

#include <vector>

namespace patrol {

class SceneObject;

// The physics service as the frame loop drives it: the game queries it (Physics), the World steps
// it once a frame and delivers what touched.
class PhysicsBackend : public Physics {
public:
    // An entry to deliver: `object` is told that `other` entered (or touched) it.
    struct Entry {
        Handle<SceneObject> object;
        Handle<SceneObject> other;
        bool trigger = false;
    };

    // Takes the objects' placements, runs one step of exactly `seconds` of scaled time (none when it
    // is not positive), writes the moving bodies back, and returns the pairs that entered in it, in
    // a stable order.
    virtual std::vector<Entry> step(float seconds) = 0;
};

} // namespace patrol
