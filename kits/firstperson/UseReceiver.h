#pragma once

namespace patrol {

class PlayerController;

// Something the player can use: a component on the object under the crosshair when the player
// presses the use button, or on one of its parents (the nearest one takes it). A friendly NPC that
// is told to follow or stay is one; the component itself decides whether the use counts.
class UseReceiver {
public:
    virtual void use(PlayerController& user) = 0;

protected:
    ~UseReceiver() = default;
};

} // namespace patrol
