#include "gameplay/uGUITools.h"

#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& uGUITools::componentType() {
    static const ComponentType type = TypeBuilder<uGUITools>("uGUITools").build();
    return type;
}

} // namespace patrol
