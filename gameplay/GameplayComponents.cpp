#include "gameplay/GameplayComponents.h"

#include "gameplay/Animationtexture.h"
#include "gameplay/GamePlay.h"
#include "gameplay/ObjectRotation.h"
#include "gameplay/ObjectRotation1.h"
#include "gameplay/Player.h"
#include "gameplay/Policemen.h"
#include "gameplay/ThirdPPerson.h"
#include "gameplay/uGUITools.h"
#include "platform/ComponentType.h"

namespace patrol {

void registerGameplayComponents(ComponentRegistry& registry) {
    registry.add<Animationtexture>();
    registry.add<GamePlay>();
    registry.add<ObjectRotation>();
    registry.add<ObjectRotation1>();
    registry.add<Player>();
    registry.add<Policemen>();
    registry.add<ThirdPPerson>();
    registry.add<uGUITools>();
}

} // namespace patrol
