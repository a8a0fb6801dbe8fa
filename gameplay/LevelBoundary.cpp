/*
 * Tests each watched object against a box centred on this one, every frame until the level is
 * failed. An object inside can only raise the warning; the first one outside latches `m_failed`,
 * hides the warning and tells the gameplay controller to fail. The warning is set once, after the
 * whole list has been checked, so one object near the edge is enough to show it.
 */
#include "gameplay/LevelBoundary.h"

#include "gameplay/GamePlay.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>
#include <cmath>

namespace patrol {

const ComponentType& LevelBoundary::componentType() {
    static const ComponentType type = TypeBuilder<LevelBoundary>("LevelBoundary")
                                          .summary("A level's area: the first shown `watched` object outside "
                                                   "the box of `size` fails the level, once; `warning` is "
                                                   "shown while one is within `warnWithin` of leaving.")
                                          .field("watched", &LevelBoundary::watched)
                                          .atLeast(1)
                                          .field("size", &LevelBoundary::size)
                                          .field("warning", &LevelBoundary::warning)
                                          .field("warnWithin", &LevelBoundary::warnWithin)
                                          .within(0, 1000)
                                          .build();
    return type;
}

bool LevelBoundary::inside(glm::vec3 position) const {
    const glm::vec3 offset = position - object().position();
    // Half of `size` lies on each side of the centre: 400 m along x allows offsets up to 200 m,
    // the edge included. The comparison is negated so that a NaN coordinate counts as outside.
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs(offset[axis]) <= size[axis] * 0.5f)) return false;
    return true;
}

float LevelBoundary::margin(glm::vec3 position) const {
    // Height is left out, so a low or high position inside the box raises no warning. With a
    // `size` of 400 by 400, an offset of 180 in x and 50 in z gives the smaller of 20 and 150,
    // which is under a `warnWithin` of 30.
    const glm::vec3 offset = position - object().position();
    return std::min(size.x * 0.5f - std::fabs(offset.x), size.z * 0.5f - std::fabs(offset.z));
}

void LevelBoundary::warn(bool near) {
    if (SceneObject* line = warning.get()) line->setActive(near);
}

void LevelBoundary::onFrameUpdate() {
    if (m_failed) return;
    bool near = false;
    for (int i = 0; i < static_cast<int>(watched.size()); ++i) {
        const SceneObject* watchedObject = at(watched, i);
        // The vehicles that were not chosen stay hidden wherever they were left.
        if (!watchedObject || !watchedObject->activeInHierarchy()) continue;
        if (inside(watchedObject->position())) {
            near = near || margin(watchedObject->position()) < warnWithin;
            continue;
        }
        // Latched before `fail` is called, so later frames return at the top and the level is
        // failed once even if the object stays outside.
        m_failed = true;
        warn(false);
        if (GamePlay* game = instanceOf(GamePlay::instance)) game->fail();
        return;
    }
    warn(near);
}

} // namespace patrol
