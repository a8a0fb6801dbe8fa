/*
 * Matches the tag of whatever enters against `enteredBy`; the first match raises the progress
 * counter through the gameplay controller and deactivates the volume.
 */
#include "gameplay/ObjectiveVolume.h"

#include "gameplay/GamePlay.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>

namespace patrol {

const ComponentType& ObjectiveVolume::componentType() {
    static const ComponentType type =
        TypeBuilder<ObjectiveVolume>("ObjectiveVolume")
            .summary("A level's objective: the first time an object tagged one of `enteredBy` enters it, the "
                     "progress counter goes up once and the volume hides.")
            .field("enteredBy", &ObjectiveVolume::enteredBy)
            .listensFor(ComponentType::Contact::Entrant)
            .build();
    return type;
}

void ObjectiveVolume::onTriggerEntered(SceneObject& other) {
    // Once per scene load, also when a sequence shows the volume again after it was reached.
    if (m_reached || std::find(enteredBy.begin(), enteredBy.end(), other.tag()) == enteredBy.end()) return;
    // Set before the controller is called and the volume hidden, so a further entry is turned away
    // by the check above. Without a controller nothing is counted, yet the volume still becomes
    // reached and hides.
    m_reached = true;
    if (GamePlay* game = instanceOf(GamePlay::instance)) game->count();
    object().setActive(false);
}

} // namespace patrol
