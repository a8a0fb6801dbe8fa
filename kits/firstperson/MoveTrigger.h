#pragma once

#include "platform/components/AudioSource.h"
#include "platform/object/Component.h"

#include <vector>

namespace patrol {

// A trigger volume that sends NPCs somewhere when the officer walks into it: each NPC of `npcs`
// that no move trigger has sent yet (its `followed` still clear) is ordered to `destination`'s
// position, running when `run` is set, turns to face it, says one of `voiceClips` (picked at
// random) on its voice, and counts as sent. The officer is the object with the player's walker, or
// a child of it.
class MoveTrigger : public Component {
public:
    static const ComponentType& componentType();

    std::vector<Handle<SceneObject>> npcs;
    Handle<SceneObject> destination;
    bool run = false;
    std::vector<AudioClip> voiceClips;

protected:
    void onTriggerEntered(SceneObject& other) override;
};

} // namespace patrol
