/*
 * Checks its object's level distance from the origin each late frame and, beyond the threshold,
 * adds one shared offset to the root objects.
 */
#include "kits/firstperson/WorldRecenter.h"

#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <vector>

namespace patrol {

const ComponentType& WorldRecenter::componentType() {
    static const ComponentType type =
        TypeBuilder<WorldRecenter>("WorldRecenter")
            .summary("Moves the whole scene back when the player strays far from the origin.")
            .field("threshold", &WorldRecenter::threshold)
            .build();
    return type;
}

void WorldRecenter::onLateFrameUpdate() {
    const glm::vec3 player = object().position();
    // Negating the comparison makes a NaN position return here too, instead of spreading to every
    // root.
    if (!(glm::length(glm::vec2(player.x, player.z)) > threshold)) return;
    // Fixed before anything moves: a player at (900, 5, 800), about 1204 m out, gives (-900, 0,
    // -800).
    const glm::vec3 shift(-player.x, 0.0f, -player.z);
    std::vector<SceneObject*> roots;
    runtime().forEachObject([&roots](SceneObject& each) {
        // Children are carried along by their parents; shifting them as well would move them
        // twice.
        if (!each.parent()) roots.push_back(&each);
    });
    for (SceneObject* root : roots)
        root->setPosition(root->position() + shift);
    m_lastRecenter = static_cast<float>(time().now);
}

} // namespace patrol
