#pragma once

namespace patrol {

class ComponentRegistry;

// The on-foot camera's components: CameraControl.
void registerCameraComponents(ComponentRegistry& registry);

} // namespace patrol
