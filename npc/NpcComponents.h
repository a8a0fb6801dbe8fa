#pragma once

namespace patrol {

class ComponentRegistry;

// The component types of the NPCs.
void registerNpcComponents(ComponentRegistry& registry);

} // namespace patrol
