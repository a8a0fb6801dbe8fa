/*
 * Switches renderers late in the frame, so the player is drawn as a whole figure in third person
 * and as arms in first person. The mouse-look decides the view; the walker decides the animation
 * state, which is set only while the figure is drawn. The weapons follow last, and they depend on
 * whether the figure's or arms' object is active, not on which renderer is enabled.
 */
#include "kits/firstperson/CharacterModel.h"

#include "kits/firstperson/MouseLook.h"
#include "kits/firstperson/PlayerController.h"
#include "kits/firstperson/Walker.h"
#include "platform/components/Animator.h"
#include "platform/components/Renderer.h"
#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& CharacterModel::componentType() {
    static const ComponentType type = TypeBuilder<CharacterModel>("CharacterModel")
                                          .summary("The player's figure and arms, each drawn in its view.")
                                          .field("figure", &CharacterModel::figure)
                                          .field("arms", &CharacterModel::arms)
                                          .field("armsDelay", &CharacterModel::armsDelay)
                                          .build();
    return type;
}

void CharacterModel::onLateFrameUpdate() {
    if (!m_controller) m_controller = requireComponent<PlayerController>();
    const PlayerController* controller = m_controller.get();
    const MouseLook* look = controller ? controller->mouseLook() : nullptr;
    // Without a controller or a mouse-look the view is unknown, so every renderer stays as it was.
    if (!look) return;
    const bool thirdPerson = look->thirdPerson;
    if (Renderer* body = figure.get(); body && body->enabled() != thirdPerson) body->setEnabled(thirdPerson);
    if (Renderer* body = figure.get(); body && thirdPerson) animate(*body);
    // With `switchTime` 10 and `armsDelay` 0.2 the arms show from 10.2 s. The initial `switchTime`
    // of -16 has them up from the start of the game.
    const bool armsUp = !thirdPerson && time().now >= switchTime + armsDelay;
    if (Renderer* hands = arms.get(); hands && hands->enabled() != armsUp) hands->setEnabled(armsUp);
    const Renderer* body = figure.get();
    const Renderer* hands = arms.get();
    const bool officerShown = (body && body->object().activeInHierarchy()) ||
                              (hands && hands->object().activeInHierarchy());
    if (SceneObject* weapons = controller->weapons()) drawWeapons(*weapons, officerShown);
}

// Visits the whole tree below `object`, going on through objects that have no renderer.
void CharacterModel::drawWeapons(SceneObject& object, bool drawn) {
    if (Renderer* renderer = object.getComponent<Renderer>(); renderer && renderer->enabled() != drawn)
        renderer->setEnabled(drawn);
    for (SceneObject* child : object.children())
        drawWeapons(*child, drawn);
}

void CharacterModel::animate(const Renderer& body) {
    Animator* animator = body.getComponent<Animator>();
    if (!m_walker) m_walker = getComponent<Walker>();
    const Walker* walker = m_walker.get();
    if (!animator || !walker) return;
    // Sprinting counts only while the walker moves; standing still gives 0 even with sprint on.
    animator->setInteger("AnimState", !walker->moving() ? 0 : walker->sprinting() ? 2 : 1);
}

} // namespace patrol
