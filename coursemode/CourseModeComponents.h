#pragma once

namespace patrol {

class ComponentRegistry;

// The component types of the course-mode scene.
void registerCourseModeComponents(ComponentRegistry& registry);

} // namespace patrol
