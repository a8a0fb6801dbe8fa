#pragma once

namespace patrol {

class ComponentRegistry;

// The component types of the front-end scenes.
void registerFrontendComponents(ComponentRegistry& registry);

} // namespace patrol
