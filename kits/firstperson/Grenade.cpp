/*
 * Runs a thrown grenade as one sequence: wait for the fuse, gather every Health in reach with its
 * share of the damage, deal the hits, then destroy the grenade. Gathering and dealing are separate
 * passes, so whatever a hit sets off cannot disturb the walk over the scene's objects.
 */
#include "kits/firstperson/Grenade.h"

#include "kits/firstperson/Health.h"
#include "platform/components/Collider.h"
#include "platform/components/Rigidbody.h"
#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"
#include "platform/services/Physics.h"

#include <glm/geometric.hpp>
#include <vector>

namespace patrol {

namespace {

// The blast is aimed this far above an object's origin, which usually stands on the ground.
constexpr float aimHeight = 0.5f;

} // namespace

const ComponentType& Grenade::componentType() {
    static const ComponentType type =
        TypeBuilder<Grenade>("Grenade")
            .summary("A thrown grenade: bursts after its fuse and hits every Health its blast reaches.")
            .field("fuse", &Grenade::fuse)
            .field("radius", &Grenade::radius)
            .field("damage", &Grenade::damage)
            .build();
    return type;
}

Sequence Grenade::burst() {
    co_await waitSeconds(fuse);
    // Read after the wait, so the blast is where the grenade has got to by then.
    const glm::vec3 blast = object().position();
    struct Struck {
        Handle<Health> health;
        float damage;
    };
    // Handles rather than pointers, because an earlier hit may remove a Health that is still
    // waiting for its own.
    std::vector<Struck> struck;
    runtime().forEachObject([&](SceneObject& each) {
        Health* health = each.activeInHierarchy() ? each.getComponent<Health>() : nullptr;
        if (!health) return;
        const glm::vec3 toward = each.position() + glm::vec3(0.0f, aimHeight, 0.0f) - blast;
        const float distance = glm::length(toward);
        // Written as a negation so that a distance that is not a number is left out too.
        if (!(distance < radius)) return;
        const glm::vec3 direction = distance > 1e-4f ? toward / distance : glm::vec3(0.0f, 1.0f, 0.0f);
        // What stands between shields the object; its own colliders do not.
        if (distance > 1e-4f)
            if (std::optional<RaycastHit> first = runtime().physics().raycast(
                    blast, direction, distance, allLayers, getComponent<Rigidbody>());
                first && !first->collider->object().isWithin(each))
                return;
        // With damage 80 and radius 5, an object 2 m away takes 80 × (1 - 0.4) = 48. The radius
        // check above keeps the share above 0.
        struck.push_back({health, damage * (1.0f - distance / radius)});
    });
    // The blast is the player's hit.
    for (const Struck& each : struck)
        if (Health* health = each.health.get()) health->takeHit(each.damage, nullptr);
    runtime().destroy(object());
}

} // namespace patrol
