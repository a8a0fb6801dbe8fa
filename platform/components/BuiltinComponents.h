#pragma once

namespace patrol {

class ComponentRegistry;

// Labels, sliders, buttons, renderers, audio sources, animators, rigid bodies, colliders and navigation-mesh agents.
void registerBuiltinComponents(ComponentRegistry& registry);

} // namespace patrol
