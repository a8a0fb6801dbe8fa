#include "gameplay/ObjectiveVolume.h"

#include "gameplay/GamePlay.h"
#include "platform/TypeBuilder.h"

#include <algorithm>

namespace patrol {

const ComponentType& ObjectiveVolume::componentType() {
    static const ComponentType type = TypeBuilder<ObjectiveVolume>("ObjectiveVolume")
                                          .field("enteredBy", &ObjectiveVolume::enteredBy)
                                          .build();
    return type;
}

void ObjectiveVolume::onTriggerEntered(SceneObject& other) {
    // Two colliders of one entrant, or a second entrant in the same step, count once.
    if (m_reached || std::ranges::find(enteredBy, other.tag()) == enteredBy.end()) return;
    m_reached = true;
    if (GamePlay* game = instanceOf(GamePlay::instance)) game->count();
    object().setActive(false);
}

} // namespace patrol
