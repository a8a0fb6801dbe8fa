#pragma once

#include "platform/object/Component.h"

#include <glm/vec3.hpp>

namespace patrol {

// Puts its object under the physics step: the colliders of the object and of its children (down to
// the next object with a body of its own) move with it as one body, whose centre of mass is the
// object's origin. The settings are read before every step, so changing them takes effect at the
// next one.
//
// A dynamic body falls under gravity, is pushed by contacts and writes its position, rotation and
// velocity back after each step; moving its object by code teleports it and keeps its velocity.
// A kinematic body ignores gravity and contacts and follows its object, pushing dynamic bodies
// out of its way.
//
// A dynamic body that has barely moved for two seconds (under 1 cm/s and about 0.6 degrees a second)
// comes to rest: it stays exactly where it is, with no velocity, until something disturbs it. A
// moving body touching it, code moving it, giving it a velocity or other settings, or moving one of
// its colliders, and any collider or body coming, going, changing shape or being moved by code all
// wake it.
class Rigidbody : public Component {
public:
    static const ComponentType& componentType();

    float mass = 1.0f;         // kg
    float drag = 0.0f;         // each step the velocity loses drag × step time of itself (at most all of it)
    float angularDrag = 0.05f; // the same for the spin
    bool useGravity = true;
    bool isKinematic = false;

    // Metres per second. Set by code, it is the velocity the next step starts from.
    glm::vec3 velocity() const { return m_velocity; }
    void setVelocity(glm::vec3 velocity) { m_velocity = velocity; }
    // Degrees per second about each world axis.
    glm::vec3 angularVelocity() const { return m_angularVelocity; }
    void setAngularVelocity(glm::vec3 degreesPerSecond) { m_angularVelocity = degreesPerSecond; }

protected:
    void onEnabled() final;
    void onDisabled() final;

private:
    glm::vec3 m_velocity{0.0f};
    glm::vec3 m_angularVelocity{0.0f};
};

} // namespace patrol
