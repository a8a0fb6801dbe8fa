#pragma once

#include "desktop/LiveCamera.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace patrol {

// The editor's camera, which flies round the level free of the game's: the mouse turns it while
// its right button is held, W, A, S and D move it along the view and across, Q and E down and up,
// Shift four times as fast, and the wheel makes it quicker or slower.
class FreeCamera {
public:
    // Degrees of turn for a pixel of the mouse's way.
    static constexpr float degreesPerPixel = 0.2f;
    // Metres a second, at first and at the ends of the wheel's range.
    static constexpr float startSpeed = 12.0f, slowest = 1.0f, fastest = 200.0f;

    // Puts it where `view` is, looking the same way.
    void placeAt(const View& view);
    // Turns it by the mouse's way in pixels: right and down.
    void turn(glm::vec2 pixels);
    // Flies it for `seconds` by what is held: x to the right, y up, z ahead, each -1 to 1.
    void fly(glm::vec3 held, bool fast, float seconds);
    // A notch of the wheel away from the player makes it a quarter faster.
    void changeSpeed(float notches);
    View view() const;
    float speed() const { return m_speed; }

private:
    glm::vec3 m_eye{0.0f, 5.0f, -10.0f};
    float m_yaw = 0;   // degrees to the right of +z
    float m_pitch = 0; // degrees up
    float m_speed = startSpeed;
    View m_lens;       // field of view and clips, from the view it started at
};

} // namespace patrol
