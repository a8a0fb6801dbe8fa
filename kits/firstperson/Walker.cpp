#include "kits/firstperson/Walker.h"

#include "platform/components/CapsuleCollider.h"
#include "platform/components/Rigidbody.h"
#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <optional>

namespace patrol {

namespace {

// The gap the walker keeps from what it sweeps into, so that the next sweep starts clear of it.
constexpr float skin = 0.02f;
// Sweeps per frame: the move, then up to two slides along what it met.
constexpr int sweepsPerFrame = 3;

float input(float value) {
    return std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
}

glm::vec3 onLevel(glm::vec3 direction) {
    direction.y = 0.0f;
    const float length = glm::length(direction);
    return length > 1e-4f ? direction / length : glm::vec3(0.0f);
}

} // namespace

const ComponentType& Walker::componentType() {
    static const ComponentType type =
        TypeBuilder<Walker>("Walker")
            .summary("The first-person kit's walker: moves a kinematic capsule on the level by the walking "
                     "input, sliding along what it meets.")
            .field("speed", &Walker::speed)
            .field("stepHeight", &Walker::stepHeight)
            .field("gravity", &Walker::gravity)
            .field("collisionLayers", &Walker::collisionLayers)
            .build();
    return type;
}

void Walker::onStarted() {
    if (Rigidbody* body = requireComponent<Rigidbody>()) body->isKinematic = true;
}

Walker::Capsule Walker::capsuleAt(const CapsuleCollider& shape, glm::vec3 position) const {
    const float radius = std::max(shape.radius, 0.01f);
    const float halfHeight = shape.direction == 1 ? std::max(shape.height * 0.5f, radius) : radius;
    return {position + object().rotation() * shape.center, halfHeight, radius};
}

glm::vec3 Walker::sweep(const Rigidbody& body, const Capsule& capsule, glm::vec3 move) const {
    Physics& physics = runtime().physics();
    const float castRadius = std::max(capsule.radius - skin, 0.005f);
    // Spheres stacked from the step height up to the top of the capsule, at most a radius apart.
    const float top = capsule.halfHeight - capsule.radius;
    const float low = std::min(-top + std::max(stepHeight, 0.0f), top);
    const int spheres = 1 + static_cast<int>(std::ceil((top - low) / capsule.radius));

    glm::vec3 moved(0.0f);
    for (int attempt = 0; attempt < sweepsPerFrame; ++attempt) {
        const float length = glm::length(move);
        if (!(length > 1e-6f)) break;
        const glm::vec3 direction = move / length;
        std::optional<RaycastHit> nearest;
        for (int i = 0; i < spheres; ++i) {
            const float along =
                spheres == 1 ? low : low + (top - low) * static_cast<float>(i) / (spheres - 1);
            const glm::vec3 origin = capsule.middle + moved + glm::vec3(0.0f, along, 0.0f);
            std::optional<RaycastHit> hit =
                physics.sphereCast(origin, castRadius, direction, length + skin, collisionLayers);
            if (hit && hit->collider->attachedRigidbody() != &body &&
                (!nearest || hit->distance < nearest->distance))
                nearest = hit;
        }
        if (!nearest) {
            moved += move;
            break;
        }
        // The gap is kept along the obstacle's normal, so a slantwise approach ends as close as a
        // square one.
        const float facing = std::max(-glm::dot(direction, nearest->normal), 0.05f);
        const float travel = std::clamp(nearest->distance - skin / facing, 0.0f, length);
        moved += direction * travel;
        // Slide: what is left of the move, without the part that pushes into the obstacle.
        glm::vec3 left = move - direction * travel;
        const glm::vec3 away = onLevel(nearest->normal);
        if (away == glm::vec3(0.0f)) break;
        left -= away * std::min(glm::dot(left, away), 0.0f);
        move = left;
    }
    return moved;
}

void Walker::onFrameUpdate() {
    const float seconds = time().deltaTime;
    Rigidbody* body = requireComponent<Rigidbody>();
    CapsuleCollider* shape = requireComponent<CapsuleCollider>();
    if (!body || !shape || !(seconds > 0.0f)) return;

    SceneObject& self = object();
    glm::vec3 position = self.position();
    glm::vec2 wish(input(moveX), input(moveZ));
    if (glm::length(wish) > 1.0f) wish = glm::normalize(wish);
    const glm::vec3 move =
        (onLevel(self.right()) * wish.x + onLevel(self.forward()) * wish.y) * speed * seconds;
    if (move != glm::vec3(0.0f)) position += sweep(*body, capsuleAt(*shape, position), move);

    // Feet on the ground: followed over steps while walking, else falling until the ground is met.
    const Capsule capsule = capsuleAt(*shape, position);
    const float fall = m_grounded ? 0.0f : (m_fallSpeed + gravity * seconds) * seconds;
    const float reach = capsule.halfHeight + std::max(std::max(stepHeight, 0.0f), fall) + skin;
    const RaycastHit* ground = nullptr;
    const std::vector<RaycastHit> hits =
        runtime().physics().raycastAll(capsule.middle, glm::vec3(0.0f, -1.0f, 0.0f), reach, collisionLayers);
    for (const RaycastHit& hit : hits)
        if (hit.collider->attachedRigidbody() != body && (!ground || hit.distance < ground->distance))
            ground = &hit;
    const float footGap = ground ? ground->distance - capsule.halfHeight : 0.0f;

    if (ground && m_grounded && footGap <= stepHeight) {
        position.y -= footGap;
    } else {
        m_fallSpeed += gravity * seconds;
        const float drop = m_fallSpeed * seconds;
        m_grounded = ground && footGap <= drop;
        position.y -= m_grounded ? footGap : drop;
    }
    if (m_grounded) m_fallSpeed = 0.0f;
    self.setPosition(position);
}

} // namespace patrol
