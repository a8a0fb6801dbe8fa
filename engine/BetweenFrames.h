#pragma once

namespace patrol {

// A service with work of its own at the start of each frame, before the game's hooks run: the
// simulated SDKs hand over the answers that are due, the input latches what the host set.
class BetweenFrames {
public:
    virtual ~BetweenFrames() = default;
    virtual void beforeFrame() = 0;
};

} // namespace patrol
