#pragma once

namespace patrol {

class ComponentRegistry;

// Labels, sliders, buttons, renderers, audio sources, animators, rigid bodies and colliders; the
// vehicle package (controller, chase camera) and the officer's kit (walker, weapon holder, waypoint
// follower).
void registerBuiltinComponents(ComponentRegistry& registry);

} // namespace patrol
