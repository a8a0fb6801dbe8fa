#pragma once

namespace patrol {

class ComponentRegistry;

// The ad layer's component types that scene files may name.
void registerAdsComponents(ComponentRegistry& registry);

} // namespace patrol
