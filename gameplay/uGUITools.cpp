/*
 * Gives the marker component its name and summary, with no fields, because the class has no state
 * to load.
 */
#include "gameplay/uGUITools.h"

#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& uGUITools::componentType() {
    static const ComponentType type = TypeBuilder<uGUITools>("uGUITools")
                                          .summary("A marker that scenes place on canvases; it does nothing.")
                                          .build();
    return type;
}

} // namespace patrol
