#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <string>

union SDL_Event;

namespace patrol {

class Looks;
class PlayerActions;
class World;

// The game in a window: every display frame hands the player's input over as actions, steps the
// world one frame of the time the last picture took (measured, as a phone's frame loop does),
// draws it and plays its sound. Ends when the window is closed or the game quits.
class GameWindow {
public:
    struct Options {
        glm::ivec2 size{1280, 720};
        bool fullscreen = false;
        bool sound = true;
        // Called before each display frame's events are read, with the frame count so far: tests
        // push synthesized input here. Returning false closes the window.
        std::function<bool(World&, std::uint64_t displayFrame)> beforeFrame;
        // Steps this many frames of the fixed rate per display frame instead of one of measured
        // time, so that a test session does not depend on the machine's speed.
        int framesPerDisplayFrame = 0;
    };

    // Returns 0 when the player closed the window or the game quit, 1 when no window could be
    // opened (with the reason on `error`).
    static int play(World& world, const Looks& looks, PlayerActions& actions, const Options& options,
                    std::string& error);
};

} // namespace patrol
