#pragma once

namespace patrol {

// The camera that follows the player, as the kit tells it what it cannot see for itself. A
// component on the player controller's camera object implements it.
class PlayerView {
public:
    // The kit moved the player (and with it the camera) to a new place at `now`, seconds of scaled
    // game time: for a while the camera jumps with the player rather than gliding after it.
    virtual void setMovingTime(float now) = 0;
    // Whether the eyes are under water.
    virtual void setViewUnderwater(bool underwater) = 0;

protected:
    ~PlayerView() = default;
};

} // namespace patrol
