/*
 * Registers the area's size field and tells the navigation service when an area comes into or goes
 * out of play. Both hooks make the same call, leaving the service to work out which happened.
 */
#include "platform/components/WalkableArea.h"

#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"
#include "platform/services/Navigation.h"

namespace patrol {

const ComponentType& WalkableArea::componentType() {
    static const ComponentType type =
        TypeBuilder<WalkableArea>("WalkableArea")
            .summary(
                "Where the characters on foot can go: while a scene shows walkable areas, its navigation "
                "mesh is made only over the tiles that reach into them.")
            .field("size", &WalkableArea::size)
            .within(0.0, 100000.0)
            .build();
    return type;
}

void WalkableArea::onEnabled() {
    runtime().navigation().walkableAreaChanged(*this);
}

// Also runs when the object is deactivated, with the component's own enabled flag still true.
void WalkableArea::onDisabled() {
    runtime().navigation().walkableAreaChanged(*this);
}

} // namespace patrol
