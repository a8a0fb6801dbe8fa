#pragma once

namespace patrol {

class ComponentRegistry;

// The packages a game like this buys in, written here over the platform: the vehicle package
// (controller, chase camera), the officer's first-person kit (input, walker, water, controller,
// weapons, aiming, view animation, mouse-look, sway, world recenter, character model) and the
// waypoint follower.
void registerKitComponents(ComponentRegistry& registry);

} // namespace patrol
