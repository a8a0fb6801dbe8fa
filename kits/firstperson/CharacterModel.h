#pragma once

#include "platform/object/Component.h"

namespace patrol {

class PlayerController;
class Renderer;

// The player's figure: the whole body (`figure`) is drawn in the third-person view, the arms
// (`arms`) in the first-person view. After a switch back to first person the arms come up
// `armsDelay` seconds after the camera has reached the head (`switchTime`, which the camera sets).
// It reads the view from the mouse-look of the player controller's camera.
class CharacterModel : public Component {
public:
    static const ComponentType& componentType();

    Handle<Renderer> figure;
    Handle<Renderer> arms;
    float armsDelay = 0.2f; // s

    // When the view last came back to first person, seconds of scaled game time.
    float switchTime = -16.0f;

protected:
    void onLateFrameUpdate() override;

private:
    Handle<PlayerController> m_controller;
};

} // namespace patrol
