#pragma once

#include "platform/object/Component.h"
#include "platform/object/Handle.h"
#include "platform/services/Physics.h"

#include <cstdint>
#include <glm/vec3.hpp>

namespace patrol {

class CapsuleCollider;
class Rigidbody;

// The first-person kit's walker: moves the on-foot officer's body by the walking input.
//
// The body is a kinematic capsule: the object carries a Rigidbody (made kinematic when the walker
// starts) and an upright CapsuleCollider, so the physics step moves it with the object and trigger
// volumes see it enter. Each frame update the walker
//   - moves it on the level by the input in the body's own axes, sweeping the capsule ahead as a
//     stack of spheres and sliding along what it meets (walls, cars, bodies), so it does not walk
//     into solid colliders;
//   - keeps its feet on the ground with a ray cast down from the capsule's middle: steps and
//     slopes up to `stepHeight` are climbed and followed down, anything deeper is fallen down
//     under `gravity`.
// Obstacles below `stepHeight` do not stop it; the ground ray lifts it onto them once its middle
// is above them. The capsule is taken at the object's unscaled size and is not turned: the
// walker never tilts the body, and facing is left to whatever turns the object.
class Walker : public Component {
public:
    static const ComponentType& componentType();

    // Walking input, -1..1, as the on-foot controls or a scenario set it: x to the body's right,
    // z ahead. A longer combined input is cut to length 1; NaN counts as 0.
    float moveX = 0.0f;
    float moveZ = 0.0f;
    // The stance the on-foot controls chose; NPCs notice a crouching or prone officer later.
    bool crouched = false;
    bool prone = false;

    float speed = 4.0f;      // m/s at full input
    float stepHeight = 0.3f; // m
    float gravity = 9.81f;   // m/s² while falling
    std::int32_t collisionLayers = allLayers;

    // Whether the last frame update ended with the feet on the ground.
    bool grounded() const { return m_grounded; }

protected:
    void onStarted() override;
    void onEnabled() override { m_fallSpeed = 0.0f; }
    void onFrameUpdate() override;

private:
    struct Capsule {
        glm::vec3 middle; // world centre
        float halfHeight; // from the middle to the feet
        float radius;
    };
    Capsule capsuleAt(const CapsuleCollider& shape, glm::vec3 position) const;
    // How far of `move` the capsule gets, sliding along what it meets.
    glm::vec3 sweep(const Rigidbody& body, const Capsule& capsule, glm::vec3 move) const;

    // Looked up once, not every frame.
    Handle<Rigidbody> m_body;
    Handle<CapsuleCollider> m_shape;
    float m_fallSpeed = 0.0f; // m/s downwards
    bool m_grounded = false;
};

} // namespace patrol
