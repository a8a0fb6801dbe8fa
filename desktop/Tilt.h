#pragma once

namespace patrol {

// Steering from the way the phone is held, for the tilt choice of the driving controls. The phone is
// held sideways like a steering wheel: dipping the screen's right end steers right. Only the part
// of gravity along the screen's width counts, so how far the phone leans back toward the player
// does not steer.
//   beta, gamma: the device's orientation in degrees as a browser reports it (rotation about its
//     short axis, -180 to 180, and about its long axis, -90 to 90, of the phone held upright);
//   screenAngle: how far the screen is turned from the phone's upright, in degrees (0, 90, 180, 270;
//     90 with the phone's top to the left).
// Gives -1 (full left) to 1 (full right): full lock at fullLockDegrees of tilt, 0 when level.
float tiltSteer(double beta, double gamma, int screenAngle);

inline constexpr double fullLockDegrees = 25.0;

} // namespace patrol
