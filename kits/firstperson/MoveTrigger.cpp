/*
 * Reacts to the officer entering the volume by sending each listed NPC that is still unsent to the
 * destination. The `followed` flag on the NPC itself carries the state, so it is shared by all
 * triggers: one that has been sent is passed over by the others and on later entries.
 */
#include "kits/firstperson/MoveTrigger.h"

#include "kits/firstperson/Npc.h"
#include "kits/firstperson/Officer.h"
#include "platform/object/Runtime.h"
#include "platform/object/SceneObject.h"
#include "platform/object/TypeBuilder.h"
#include "platform/services/Random.h"

namespace patrol {

const ComponentType& MoveTrigger::componentType() {
    static const ComponentType type = TypeBuilder<MoveTrigger>("MoveTrigger")
                                          .summary("A trigger volume that sends NPCs to a destination when "
                                                   "the officer walks into it, once each.")
                                          .field("npcs", &MoveTrigger::npcs)
                                          .field("destination", &MoveTrigger::destination)
                                          .required()
                                          .field("run", &MoveTrigger::run)
                                          .field("voiceClips", &MoveTrigger::voiceClips)
                                          .build();
    return type;
}

void MoveTrigger::onTriggerEntered(SceneObject& other) {
    if (!isActiveAndEnabled() || !isOfficer(other)) return;
    const SceneObject* to = ref(destination);
    // Without a destination nobody is marked as sent, so a later entry can still send them.
    if (!to) return;
    for (int i = 0; i < static_cast<int>(npcs.size()); ++i) {
        SceneObject* body = at(npcs, i);
        Npc* npc = body ? body->getComponent<Npc>() : nullptr;
        // An empty slot is skipped here without this report; only an object that lacks an Npc is
        // reported, with its index.
        if (body && !npc) reportSceneFault("npcs (an object without an NPC)", i);
        if (!npc || npc->followed) continue;
        npc->GoToPosition(to->position(), run);
        // Must follow the order to go, since `GoToPosition` ends a turn under way.
        npc->turnTowards(to->position());
        if (AudioSource* voice = npc->vocalFx.get(); voice && !voiceClips.empty())
            voice->playOneShot(voiceClips[static_cast<std::size_t>(
                runtime().random().range(0, static_cast<int>(voiceClips.size())))]);
        // Set whether or not a voice line was played, and it also makes a second listing of the
        // same NPC harmless.
        npc->followed = true;
    }
}

} // namespace patrol
