#pragma once

namespace patrol {

class ComponentRegistry;

// The component types of the gameplay scene.
void registerGameplayComponents(ComponentRegistry& registry);

} // namespace patrol
