/*
 * Describes the canvas's reference size and sort order as named fields, in a description built on
 * the first call and shared afterwards.
 */
#include "platform/components/Canvas.h"

#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& Canvas::componentType() {
    static const ComponentType type =
        TypeBuilder<Canvas>("Canvas")
            .summary("The screen its widgets are laid out on, by a reference size "
                     "scaled to the window, and its order among canvases.")
            .field("referenceSize", &Canvas::referenceSize)
            .field("sortOrder", &Canvas::sortOrder)
            .build();
    return type;
}

} // namespace patrol
