#pragma once

namespace patrol {

class ComponentRegistry;

// Labels, sliders, buttons, renderers, audio sources and animators.
void registerBuiltinComponents(ComponentRegistry& registry);

} // namespace patrol
