#pragma once

#include "platform/services/Navigation.h"

namespace patrol {

// The navigation service as the frame loop drives it: the game asks it (Navigation), the World
// moves its agents once a frame.
class NavigationBackend : public Navigation {
public:
    // Moves every agent by one frame of `seconds` of scaled time (none when it is not positive) and
    // puts its object where the move took it.
    virtual void step(float seconds) = 0;
};

} // namespace patrol
