#include "app/GameContent.h"

#include "frontend/FrontendComponents.h"
#include "gameplay/GameplayComponents.h"

namespace patrol {

void registerGameComponents(ComponentRegistry& registry) {
    registerGameplayComponents(registry);
    registerFrontendComponents(registry);
}

std::filesystem::path defaultContentDir() { return PATROL_CONTENT_DIR; }

} // namespace patrol
