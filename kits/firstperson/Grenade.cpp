#include "kits/firstperson/Grenade.h"

#include "kits/firstperson/HitReceiver.h"
#include "kits/firstperson/NearestHit.h"
#include "platform/components/Collider.h"
#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"

#include <glm/geometric.hpp>
#include <vector>

namespace patrol {

namespace {

// The blast is aimed this far above an object's origin, which usually stands on the ground.
constexpr float aimHeight = 0.5f;

bool belongsTo(const SceneObject* part, const SceneObject& whole) {
    for (; part; part = part->parent())
        if (part == &whole) return true;
    return false;
}

} // namespace

const ComponentType& Grenade::componentType() {
    static const ComponentType type = TypeBuilder<Grenade>("Grenade")
                                          .field("fuse", &Grenade::fuse)
                                          .field("radius", &Grenade::radius)
                                          .field("damage", &Grenade::damage)
                                          .field("thrower", &Grenade::thrower)
                                          .build();
    return type;
}

Sequence Grenade::burst() {
    co_await waitSeconds(fuse);
    const glm::vec3 blast = object().position();
    struct Struck {
        Handle<SceneObject> object;
        float damage;
        glm::vec3 direction;
    };
    std::vector<Struck> struck;
    runtime().forEachObject([&](SceneObject& each) {
        if (!each.activeInHierarchy() || !each.getComponent<HitReceiver>()) return;
        const glm::vec3 toward = each.position() + glm::vec3(0.0f, aimHeight, 0.0f) - blast;
        const float distance = glm::length(toward);
        if (!(distance < radius)) return;
        const glm::vec3 direction = distance > 1e-4f ? toward / distance : glm::vec3(0.0f, 1.0f, 0.0f);
        // What stands between shields the object; its own colliders do not.
        if (distance > 1e-4f)
            if (std::optional<RaycastHit> first =
                    nearestHit(runtime().physics(), blast, direction, distance, allLayers, nullptr);
                first && !belongsTo(&first->collider->object(), each))
                return;
        struck.push_back({&each, damage * (1.0f - distance / radius), direction});
    });
    for (const Struck& each : struck)
        if (SceneObject* target = each.object.get())
            if (HitReceiver* receiver = target->getComponent<HitReceiver>())
                receiver->takeHit({each.damage, target->position(), each.direction, thrower});
    runtime().destroy(object());
}

} // namespace patrol
