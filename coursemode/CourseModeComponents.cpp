/*
 * Adds the course controller and the vehicle's contact reporter to the registry the caller passes
 * in.
 */
#include "coursemode/CourseModeComponents.h"

#include "coursemode/CourseContacts.h"
#include "coursemode/Gamemanager.h"
#include "platform/object/ComponentType.h"

namespace patrol {

void registerCourseModeComponents(ComponentRegistry& registry) {
    registry.add<Gamemanager>();
    registry.add<CourseContacts>();
}

} // namespace patrol
