#include "gameplay/GameplayComponents.h"

#include "gameplay/Animationtexture.h"
#include "gameplay/CarMount.h"
#include "gameplay/GamePlay.h"
#include "gameplay/LevelBoundary.h"
#include "gameplay/LightBar.h"
#include "gameplay/ObjectRotation.h"
#include "gameplay/ObjectRotation1.h"
#include "gameplay/ObjectiveVolume.h"
#include "gameplay/Player.h"
#include "gameplay/Policemen.h"
#include "gameplay/ScreenFade.h"
#include "gameplay/ThirdPPerson.h"
#include "gameplay/uGUITools.h"
#include "platform/object/ComponentType.h"

namespace patrol {

void registerGameplayComponents(ComponentRegistry& registry) {
    registry.add<Animationtexture>();
    registry.add<CarMount>();
    registry.add<GamePlay>();
    registry.add<LevelBoundary>();
    registry.add<LightBar>();
    registry.add<ObjectRotation>();
    registry.add<ObjectRotation1>();
    registry.add<ObjectiveVolume>();
    registry.add<Player>();
    registry.add<Policemen>();
    registry.add<ScreenFade>();
    registry.add<ThirdPPerson>();
    registry.add<uGUITools>();
}

} // namespace patrol
