#pragma once

#include <cstdint>

namespace patrol {

// The simulation's clock. Nothing in the simulation reads wall-clock time: the frame loop
// advances this by a fixed frame duration (headless) or the measured one (window).
struct Clock {
    double now = 0;               // seconds of scaled game time since the run started
    double unscaledNow = 0;       // seconds of real frame time since the run started
    double sceneLoadedAt = 0;     // `now` when the active scene was loaded
    float deltaTime = 0;          // this frame's duration in scaled seconds
    float unscaledDeltaTime = 0;  // this frame's duration in real seconds
    float smoothDeltaTime = 0;    // deltaTime smoothed over recent frames
    float timeScale = 1;          // 0 freezes game time (and every timed wait); 1 is real speed
    std::uint64_t frameCount = 0; // frames begun since the run started; the first frame is 1

    double timeSinceSceneLoad() const { return now - sceneLoadedAt; }
};

} // namespace patrol
