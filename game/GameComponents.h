#pragma once

namespace patrol {

class ComponentRegistry;

// Every component type the game's scene files may name beyond the built-in ones: the kits' and
// the game's own.
void registerGameComponents(ComponentRegistry& registry);

} // namespace patrol
