/*
 * Checks the watched objects against a box around this object on every frame update and reports
 * the first shown one outside it to the gameplay controller. One flag ends the checks for good
 * after that.
 */
#include "gameplay/LevelBoundary.h"

#include "gameplay/GamePlay.h"
#include "platform/object/TypeBuilder.h"

#include <cmath>

namespace patrol {

const ComponentType& LevelBoundary::componentType() {
    static const ComponentType type = TypeBuilder<LevelBoundary>("LevelBoundary")
                                          .summary("A level's area: the first shown `watched` object outside "
                                                   "the box of `size` fails the level, once.")
                                          .field("watched", &LevelBoundary::watched)
                                          .atLeast(1)
                                          .field("size", &LevelBoundary::size)
                                          .build();
    return type;
}

bool LevelBoundary::inside(glm::vec3 position) const {
    const glm::vec3 offset = position - object().position();
    // Half of `size` counts each way from the centre: the default 400 x 100 x 400 allows 200
    // sideways and 50 up or down, the limit included. The negated test also puts a NaN position
    // outside.
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs(offset[axis]) <= size[axis] * 0.5f)) return false;
    return true;
}

void LevelBoundary::onFrameUpdate() {
    if (m_failed) return;
    for (int i = 0; i < static_cast<int>(watched.size()); ++i) {
        const SceneObject* watchedObject = at(watched, i);
        // The vehicles that were not chosen stay hidden wherever they were left.
        if (!watchedObject || !watchedObject->activeInHierarchy() || inside(watchedObject->position()))
            continue;
        m_failed = true;
        if (GamePlay* game = instanceOf(GamePlay::instance)) game->fail();
        return;
    }
}

} // namespace patrol
