#pragma once

#include "gameplay/GamePlay.h"
#include "gameplay/SceneInstance.h"
#include "gameplay/ThirdPPerson.h"
#include "platform/object/Component.h"

#include <vector>

namespace patrol {

class Rigidbody;
struct GetOutSteps;
struct ChaseStopSteps;

// The player's car. Trigger volumes and other vehicles are told apart by their tags: driving into a
// volume or hitting a vehicle starts that tag's scripted sequence, which parks the car and lets the
// officer out, reveals checkpoints, plays the pick-up scene, opens the barrier, plays the thieves'
// ambush or ends a chase. A parked car is held and drawn to the level's end point every frame.
class Player : public Component {
public:
    static const ComponentType& componentType();

    // Editor-set: the vehicle whose body the sequences hold (kinematic) or brake (drag), and which
    // the chase stops hide.
    Handle<SceneObject> players;

    // Set by the stops of the get-out sequences and never cleared in the scene.
    bool parked() const { return it; }

protected:
    void onFrameUpdate() override;
    void onTriggerEntered(SceneObject& trigger) override;
    void onCollisionEntered(SceneObject& hit) override;

private:
    Sequence GetOut(GetOutSteps steps, Handle<SceneObject> trigger);
    Sequence PickUp(Handle<SceneObject> trigger);
    Sequence Ambush();
    Sequence AmbushEscape(Handle<SceneObject> trigger);
    Sequence ChaseEnd(Handle<SceneObject> hit);
    Sequence ChaseStop(ChaseStopSteps steps, Handle<SceneObject> hit);

    // Step groups shared by the sequences, each run in one frame.
    void stop();
    void hold();
    void getOutStart();
    void officerOut(int point, bool withMrn);
    void onFootControls();
    void controllerOff();
    void stopBoth(SceneObject* hit);
    void walkAway();

    void revealCheckpoints(const std::vector<int>& positions, SceneObject& trigger);
    void openBarrier();
    void takeWeaponSlot2();
    void pauseSiren();
    void putOfficerAt(int point);
    void complete();
    Rigidbody* carBody() const;

    SceneInstance<GamePlay> game{*this};
    SceneInstance<ThirdPPerson> officer{*this};
    bool it = false; // parked: false as the scene starts, never cleared in it
};

} // namespace patrol
