#pragma once

#include "platform/object/Component.h"

namespace patrol {

class PlayerController;
class Renderer;
class Walker;

// The player's figure: the whole body (`figure`) is drawn in the third-person view, the arms
// (`arms`) in the first-person view. After a switch back to first person the arms come up
// `armsDelay` seconds after the camera has reached the head (`switchTime`, which the camera sets).
// It reads the view from the mouse-look of the player controller's camera. The weapons go with the
// figure: while neither the figure's nor the arms' object is shown (the officer is in the car) the
// renderers of the controller's weapons are not drawn where he left them. While the figure is drawn,
// an Animator on its object is told how he moves, as an NPC's is: "AnimState" 0 standing, 1
// walking, 2 sprinting.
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
    void animate(const Renderer& body);
    // Turns the renderers of the weapons' object and of every object below it on or off.
    static void drawWeapons(SceneObject& object, bool drawn);

    Handle<PlayerController> m_controller;
    Handle<Walker> m_walker;
};

} // namespace patrol
