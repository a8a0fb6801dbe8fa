#pragma once

#include "gameplay/GamePlay.h"
#include "gameplay/SceneInstance.h"
#include "gameplay/ThirdPPerson.h"
#include "platform/object/Component.h"

namespace patrol {

struct GetInSteps;

// The officer on foot. Walking into a get-in volume switches the on-foot view off, plays the 5 s
// get-in animation with its own camera, then brings back the chase camera and the driving controls
// and, for all volumes but one, lets the car be driven again. It must sit on an object that the
// get-in does not hide (the officer's body, not his character objects), or the get-in stops halfway.
class Policemen : public Component {
public:
    static const ComponentType& componentType();

protected:
    void onTriggerEntered(SceneObject& trigger) override;

private:
    Sequence GetIn(GetInSteps steps, Handle<SceneObject> trigger);

    SceneInstance<GamePlay> game{*this};
    SceneInstance<ThirdPPerson> officer{*this};
};

} // namespace patrol
