#include "frontend/FrontendComponents.h"

#include "frontend/AutoTypeText.h"
#include "platform/ComponentType.h"

namespace patrol {

void registerFrontendComponents(ComponentRegistry& registry) {
    registry.add<AutoTypeText>();
}

} // namespace patrol
