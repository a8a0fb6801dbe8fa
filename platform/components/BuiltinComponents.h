#pragma once

namespace patrol {

class ComponentRegistry;

// Labels, sliders, buttons, renderers, audio sources, animators, rigid bodies and colliders.
void registerBuiltinComponents(ComponentRegistry& registry);

} // namespace patrol
