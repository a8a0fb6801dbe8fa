/*
 * Adds the AI component type to the registry passed in.
 */
#include "npc/NpcComponents.h"

#include "npc/AI.h"
#include "platform/object/ComponentType.h"

namespace patrol {

void registerNpcComponents(ComponentRegistry& registry) {
    registry.add<AI>();
}

} // namespace patrol
