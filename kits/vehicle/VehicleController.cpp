/*
 * Drives a car's body by rewriting its velocities each frame, then shows the result on its wheels.
 * drive() reads the controls, casts a ray down from each wheel mount, splits the velocity into
 * parts along, across and off the ground, changes each part and puts them together again. The
 * forward speed it stores feeds the wheel roll in the same frame and the engine's pitch in the
 * next.
 */
#include "kits/vehicle/VehicleController.h"

#include "kits/vehicle/DrivingControls.h"
#include "platform/components/Animator.h"
#include "platform/components/AudioSource.h"
#include "platform/components/Rigidbody.h"
#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <limits>
#include <optional>

namespace patrol {

namespace {

// `value` moved towards `target` by at most `step`.
float approach(float value, float target, float step) {
    // The min and max stop it at the target: from 5 towards 0 by 2 gives 3, from 1 gives 0, so
    // braking cannot turn into reversing.
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

// The spin (radians per second about a world axis) that turns `from` onto `to` at `rate` per second.
glm::vec3 alignSpin(glm::vec3 from, glm::vec3 to, float rate) {
    const glm::vec3 axis = glm::cross(from, to);
    const float sine = glm::length(axis);
    // Parallel or exactly opposite directions leave no axis to turn about, so there is no spin
    // rather than a division by zero.
    if (sine < 1e-6f) return glm::vec3(0.0f);
    // atan2 gives the whole angle, also beyond 90 degrees where the sine shrinks again. At 90
    // degrees and a rate of 2 the spin is 1.57 * 2 = 3.14 radians per second.
    return axis / sine * std::atan2(sine, glm::dot(from, to)) * rate;
}

} // namespace

const ComponentType& VehicleController::componentType() {
    static const ComponentType type =
        TypeBuilder<VehicleController>("VehicleController")
            .summary("The vehicle package's controller: drives its object's body on wheel rays from the "
                     "throttle, brake and steering.")
            .field("engineRunning", &VehicleController::engineRunning)
            .field("topSpeed", &VehicleController::topSpeed)
            .field("reverseSpeed", &VehicleController::reverseSpeed)
            .field("acceleration", &VehicleController::acceleration)
            .field("brakeDeceleration", &VehicleController::brakeDeceleration)
            .field("rollingResistance", &VehicleController::rollingResistance)
            .field("maxSteerAngle", &VehicleController::maxSteerAngle)
            .field("corneringGrip", &VehicleController::corneringGrip)
            .field("lateralGrip", &VehicleController::lateralGrip)
            .field("wheels", &VehicleController::wheels)
            .field("wheelRadius", &VehicleController::wheelRadius)
            .within(0.0, 10.0)
            .field("suspensionLength", &VehicleController::suspensionLength)
            .field("suspensionStiffness", &VehicleController::suspensionStiffness)
            .field("suspensionDamping", &VehicleController::suspensionDamping)
            .field("uprightRate", &VehicleController::uprightRate)
            .field("groundLayers", &VehicleController::groundLayers)
            .field("engineSound", &VehicleController::engineSound)
            .field("enginePitchSpeed", &VehicleController::enginePitchSpeed)
            .build();
    return type;
}

void VehicleController::onDisabled() {
    m_wheelsOnGround = 0;
    if (AudioSource* sound = engineSound.get()) sound->stop();
    // One last update, in which a disabled controller shows straight wheels and no braking instead
    // of leaving the last pose.
    showWheels();
}

void VehicleController::followEngineSound() {
    AudioSource* sound = engineSound.get();
    if (!sound) return;
    if (!engineRunning) {
        if (sound->isPlaying()) sound->stop();
        return;
    }
    sound->loop = true;
    // The pitch is 1 at rest and 2 at enginePitchSpeed, the same in reverse; the floor of 0.1
    // prevents a division by zero.
    sound->pitch = 1.0f + std::fabs(m_forwardSpeed) / std::max(enginePitchSpeed, 0.1f);
    if (!sound->isPlaying()) sound->play();
}

void VehicleController::onFrameUpdate() {
    // Goes first, so that the wheels roll by the speed just worked out and m_controls has been
    // looked up.
    drive();
    showWheels();
}

void VehicleController::showWheels() {
    if (!m_animator) m_animator = getComponent<Animator>();
    Animator* animator = m_animator.get();
    if (!animator) return;
    const float seconds = time().deltaTime;
    // A non-finite speed would stay in the running angle for good, so it is skipped. At 10 m/s,
    // 0.02 s and a 0.4 m radius the wheel turns 0.5 radians, about 28.6 degrees; in reverse the
    // angle runs negative.
    if (wheelRadius > 0.0f && std::isfinite(m_forwardSpeed))
        m_wheelRoll = std::fmod(m_wheelRoll + glm::degrees(m_forwardSpeed * seconds / wheelRadius), 360.0f);
    const DrivingControls* controls = enabled() ? m_controls.get() : nullptr;
    // Rounded to whole degrees, so the comparisons below are exact and changes that round to the
    // same degree are not sent.
    const WheelLook now{static_cast<int>(std::lround(m_wheelRoll)),
                        controls ? static_cast<int>(std::lround(controls->steer() * maxSteerAngle)) : 0,
                        controls && controls->brake() > 0.0f ? 1 : 0};
    // Told only what changed: a parked car costs its animator nothing.
    if (now.roll != m_shown.roll) animator->setInteger("WheelRoll", now.roll);
    if (now.steer != m_shown.steer) animator->setInteger("WheelSteer", now.steer);
    if (now.braking != m_shown.braking) animator->setInteger("Braking", now.braking);
    m_shown = now;
}

void VehicleController::drive() {
    if (!m_controlsLookedUp) {
        m_controls = getComponent<DrivingControls>();
        // Set even when nothing was found, so that a car without controls does not repeat the
        // search every frame.
        m_controlsLookedUp = true;
    }
    const DrivingControls* controls = m_controls.get();
    const float throttleInput = controls ? controls->throttle() : 0.0f;
    const float brakeInput = controls ? controls->brake() : 0.0f;
    const float steerInput = controls ? controls->steer() : 0.0f;
    // Throttle in either direction starts the engine, before the sound is updated so that it is
    // heard in the same frame.
    if (throttleInput != 0.0f) engineRunning = true;
    followEngineSound();

    if (!m_body) m_body = requireComponent<Rigidbody>();
    Rigidbody* body = m_body.get();
    const float seconds = time().deltaTime;
    // The negated comparison stops a frame of no length, and a NaN too. Velocities are left
    // untouched here.
    if (!body || !body->isActiveAndEnabled() || body->isKinematic || !(seconds > 0.0f)) {
        m_wheelsOnGround = 0;
        return;
    }

    SceneObject& car = object();
    const glm::vec3 up = car.up();
    Physics& physics = runtime().physics();
    float compression = 0.0f;
    glm::vec3 normals(0.0f);
    int touching = 0;
    float frontmost = -std::numeric_limits<float>::infinity();
    float rearmost = std::numeric_limits<float>::infinity();
    for (const glm::vec3& mount : wheels) {
        // Wheels off the ground count as well, so the wheel base does not change when one lifts.
        frontmost = std::max(frontmost, mount.z);
        rearmost = std::min(rearmost, mount.z);
        const std::optional<RaycastHit> ground =
            physics.raycast(car.transformPoint(mount), -up, suspensionLength, groundLayers, body);
        if (!ground) continue;
        ++touching;
        // With a suspensionLength of 0.5 and ground at 0.3 the wheel is pressed in by 0.2; a wheel
        // without ground adds nothing.
        compression += suspensionLength - ground->distance;
        normals += ground->normal;
    }
    m_wheelsOnGround = touching;

    glm::vec3 velocity = body->velocity();
    // Also the way out for an empty wheel list, which keeps the division by wheels.size() below
    // from being reached with 0.
    if (touching == 0) {
        // In the air nothing steers or pulls; the car only rights itself for the landing.
        m_forwardSpeed = glm::dot(velocity, car.forward());
        // Replaces all spin the body had, while its velocity is left as it is. The setter takes
        // degrees, alignSpin gives radians.
        body->setAngularVelocity(glm::degrees(alignSpin(up, glm::vec3(0.0f, 1.0f, 0.0f), uprightRate)));
        return;
    }

    const glm::vec3 normal = glm::normalize(normals);
    // Taking away the part along the normal lays the heading on the slope. When the nose points
    // along the normal nothing is left to normalize, hence the fallback.
    glm::vec3 ahead = car.forward() - normal * glm::dot(car.forward(), normal);
    ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : car.forward();
    const glm::vec3 side = glm::cross(normal, ahead); // the car's right on the ground
    float speed = glm::dot(velocity, ahead);
    float sideways = glm::dot(velocity, side);
    float lift = glm::dot(velocity, normal);

    if (engineRunning && throttleInput != 0.0f) {
        const float pull = std::fabs(throttleInput);
        // Carries the throttle's sign: -0.5 with a reverseSpeed of 8 gives -4. A car already
        // faster than its target is not slowed: at half throttle and a topSpeed of 30 it keeps 20
        // m/s.
        const float target = throttleInput > 0.0f ? throttleInput * topSpeed : throttleInput * reverseSpeed;
        // Against the motion it brakes first; once stopped (a car at rest drifts by a hair either
        // way) it pulls in the same frame.
        if (speed * throttleInput < 0.0f) speed = approach(speed, 0.0f, brakeDeceleration * pull * seconds);
        if (speed * throttleInput >= 0.0f && std::fabs(speed) < std::fabs(target))
            speed = approach(speed, target, acceleration * pull * seconds);
    } else if (brakeInput == 0.0f) {
        // Coasting: reached only with the brake released as well.
        speed = approach(speed, 0.0f, rollingResistance * seconds);
    }
    // Applied after the throttle, so both act when both are held.
    if (brakeInput > 0.0f) speed = approach(speed, 0.0f, brakeDeceleration * brakeInput * seconds);

    // With a lateralGrip of 10 a 0.02 s frame keeps 0.8 of the slide; beyond 0.1 s the factor
    // would turn negative and reverse it, so it stops at 0.
    sideways *= std::max(0.0f, 1.0f - lateralGrip * seconds);
    // Divided by all wheels, not just those touching: one of four pressed in by 0.2 counts as 0.05
    // and pushes a quarter as hard.
    const float meanCompression = compression / static_cast<float>(wheels.size());
    lift += (suspensionStiffness * meanCompression - suspensionDamping * lift) * seconds;

    // The floor keeps the division below finite when all mounts share one z.
    const float wheelBase = std::max(frontmost - rearmost, 0.1f);
    // The tangent in double, rounded to float: the C libraries' float tan differ in the last bit now
    // and then (a browser's from a desktop's), and a drive would carry it on to another ending.
    const float turn = static_cast<float>(std::tan(glm::radians(double(steerInput) * double(maxSteerAngle))));
    // The signed speed makes steering turn the car the other way in reverse. At 10 m/s, a tangent
    // of 0.5 and a 2.5 m base this is 2 radians per second.
    float yawRate = speed * turn / wheelBase;
    if (std::fabs(speed) > 1e-3f) {
        // Speed times yaw rate is the sideways acceleration, held to corneringGrip: with 8 at 10
        // m/s the limit is 0.8 radians per second. Near standstill the division is skipped.
        const float gripLimit = corneringGrip / std::fabs(speed);
        yawRate = std::clamp(yawRate, -gripLimit, gripLimit);
    }

    m_forwardSpeed = speed;
    body->setVelocity(ahead * speed + side * sideways + normal * lift);
    // Rights the car to the ground's normal, not the world's up, so it lies along a slope.
    body->setAngularVelocity(glm::degrees(normal * yawRate + alignSpin(up, normal, uprightRate)));
}

} // namespace patrol
