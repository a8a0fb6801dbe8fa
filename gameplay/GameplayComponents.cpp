/*
 * Hands the gameplay component classes to the registry the caller passes in, one `add` call per
 * class. It keeps no state of its own, so the registry is all it works on.
 */
#include "gameplay/GameplayComponents.h"

#include "gameplay/Animationtexture.h"
#include "gameplay/CarMount.h"
#include "gameplay/GamePlay.h"
#include "gameplay/HealthBar.h"
#include "gameplay/LevelBoundary.h"
#include "gameplay/LightBar.h"
#include "gameplay/MiniMap.h"
#include "gameplay/ObjectRotation.h"
#include "gameplay/ObjectRotation1.h"
#include "gameplay/ObjectiveLine.h"
#include "gameplay/ObjectiveMarker.h"
#include "gameplay/ObjectivePointer.h"
#include "gameplay/ObjectiveRoute.h"
#include "gameplay/ObjectiveVolume.h"
#include "gameplay/Player.h"
#include "gameplay/Policemen.h"
#include "gameplay/ScreenFade.h"
#include "gameplay/Speedometer.h"
#include "gameplay/ThirdPPerson.h"
#include "gameplay/uGUITools.h"
#include "platform/object/ComponentType.h"

namespace patrol {

// Each class is the template argument of its own `add`, and its header is included above. A new
// component needs both lines here. The entries run in ASCII order, capitals before small letters,
// which is why ObjectRotation1 comes before ObjectiveLine and uGUITools stands last.
void registerGameplayComponents(ComponentRegistry& registry) {
    registry.add<Animationtexture>();
    registry.add<CarMount>();
    registry.add<GamePlay>();
    registry.add<HealthBar>();
    registry.add<LevelBoundary>();
    registry.add<LightBar>();
    registry.add<MiniMap>();
    registry.add<ObjectRotation>();
    registry.add<ObjectRotation1>();
    registry.add<ObjectiveLine>();
    registry.add<ObjectiveMarker>();
    registry.add<ObjectivePointer>();
    registry.add<ObjectiveRoute>();
    registry.add<ObjectiveVolume>();
    registry.add<Player>();
    registry.add<Policemen>();
    registry.add<ScreenFade>();
    registry.add<Speedometer>();
    registry.add<ThirdPPerson>();
    registry.add<uGUITools>();
}

} // namespace patrol
