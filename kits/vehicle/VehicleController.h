#pragma once

#include "kits/vehicle/MobileControllerType.h"
#include "platform/object/Component.h"
#include "platform/object/Handle.h"
#include "platform/services/Physics.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace patrol {

class Animator;
class AudioSource;
class DrivingControls;
class Rigidbody;

// The vehicle package's controller: drives the dynamic body of its object from the player's driving
// controls (`DrivingControls` beside it; a car without them takes no input and rolls out).
//
// The driving model is arcade and needs nothing from the physics backend but the body's velocities
// and ray casts, so it lives here in the component rather than behind a service of its own:
//   - Each wheel is a ray cast from its mount point down the car's own up axis. A wheel touches the
//     ground when the ray meets a solid collider (not the car's own) within `suspensionLength`. The
//     touching wheels hold the car up as a damped spring, so the body rides clear of the ground and
//     rubs on nothing; drive, grip and steering only act while a wheel touches.
//   - Throttle pulls along the car's forward axis (projected on the ground) up to `topSpeed`, or
//     backwards up to `reverseSpeed`; throttle against the motion and the brake slow the car at
//     `brakeDeceleration`; with neither the car rolls out at `rollingResistance`.
//   - Sideways slip dies out at `lateralGrip`. Steering turns the car at the yaw rate a car of this
//     wheel base has at this speed (speed × tan(wheel angle) / wheel base), limited by the cornering
//     grip, so a car standing still does not turn and a reversing car's nose swings the other way.
// It runs in the frame update, after the physics step: the velocities it sets are what the next
// step integrates, and whatever a collision took away (a wall, another car) is where it goes on
// from. The body's own drag still applies in the step, which is how scenes slow a car down.
//
// A disabled controller reads no input and does nothing at all: its wheels let go and
// the car settles on its body, which holds it where it stands. A kinematic body (a car a scene
// holds) is not driven either. The throttle pulls only while the engine runs; the driver's first
// throttle while the controller is enabled starts it, so a car the officer gets back into drives on.
//
// An Animator beside it is told how the wheels look, for the car's model: "WheelRoll", the degrees
// (0 to 359) the wheels have rolled through at `wheelRadius`; "WheelSteer", the degrees the front
// wheels are turned (positive to the right); "Braking", 1 while the brake is held. A disabled
// controller's wheels point ahead and its brake lights are off.
class VehicleController : public Component {
public:
    static const ComponentType& componentType();

    bool engineRunning = true;

    // Editor-set settings.
    float topSpeed = 25.0f;          // m/s ahead at full throttle
    float reverseSpeed = 6.0f;       // m/s backwards at full reverse
    float acceleration = 6.0f;       // m/s² at full throttle
    float brakeDeceleration = 12.0f; // m/s² at full brake, or full throttle against the motion
    float rollingResistance = 0.8f;  // m/s² with neither throttle nor brake
    float maxSteerAngle = 30.0f;     // degrees of the front wheels at full steer
    float corneringGrip = 10.0f;     // m/s² of sideways acceleration a turn may ask for at most
    float lateralGrip = 8.0f;        // per second: how fast sideways slip dies out
    // Wheel mount points in the object's own axes; the wheel base is their spread along z. They
    // belong inside the car's own body (which the wheel rays pass through), above its underside, so
    // that a car resting on its body still finds the ground and lifts itself onto its wheels.
    std::vector<glm::vec3> wheels{
        {-0.8f, 0.3f, 1.3f}, {0.8f, 0.3f, 1.3f}, {-0.8f, 0.3f, -1.3f}, {0.8f, 0.3f, -1.3f}};
    float wheelRadius = 0.35f;         // m, 0 to 10: how far the wheels roll a turn
    float suspensionLength = 0.9f;     // m from a mount point to the ground at full extension
    float suspensionStiffness = 60.0f; // m/s² of lift per metre of compression, averaged over the wheels
    float suspensionDamping = 15.0f;   // per second, on the car's speed along the ground normal
    float uprightRate = 8.0f;          // per second: how fast the car lines up with the ground
    std::int32_t groundLayers = allLayers;
    // The engine's sound, if any: played on a loop while the controller runs with the engine on, at
    // its standing pitch times (1 + speed / `enginePitchSpeed`): twice as high at that speed in m/s.
    Handle<AudioSource> engineSound;
    float enginePitchSpeed = 12.0f;

    // What the last frame update found and left.
    float forwardSpeed() const {
        return m_forwardSpeed;
    } // m/s along the car's forward axis, negative backwards
    int wheelsOnGround() const { return m_wheelsOnGround; }

protected:
    void onFrameUpdate() override;
    void onDisabled() override;

private:
    void drive();
    void showWheels();
    void followEngineSound();

    Handle<Rigidbody> m_body; // looked up once, not every frame
    Handle<Animator> m_animator;
    float m_wheelRoll = 0.0f; // degrees
    struct WheelLook {
        int roll = 0, steer = 0, braking = 0;
    } m_shown; // what the animator was last told
    Handle<DrivingControls> m_controls;
    bool m_controlsLookedUp = false;
    float m_forwardSpeed = 0.0f;
    int m_wheelsOnGround = 0;
};

} // namespace patrol
