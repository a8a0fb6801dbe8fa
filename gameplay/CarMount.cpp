/*
 * Keeps an object on the chosen car by recomputing its world pose from the car's at each call,
 * without making it the car's child.
 */
#include "gameplay/CarMount.h"

#include "gameplay/GamePlay.h"
#include "platform/math/Angles.h"
#include "platform/object/TypeBuilder.h"

namespace patrol {

const ComponentType& CarMount::componentType() {
    static const ComponentType type =
        TypeBuilder<CarMount>("CarMount")
            .summary("Rides on the gameplay scene's chosen car: stands at `offset` in the car's axes, turned "
                     "by `rotation`, every late frame update and when shown.")
            .field("offset", &CarMount::offset)
            .field("rotation", &CarMount::rotation)
            .findsComponent("GamePlay")
            .build();
    return type;
}

void CarMount::place() {
    GamePlay* game = instanceOf(GamePlay::instance);
    const SceneObject* car = game ? game->chosenVehicle() : nullptr;
    // Without a live GamePlay or a chosen car the object keeps its last pose.
    if (!car) return;
    object().setPosition(car->transformPoint(offset));
    // The car's rotation stands on the left; swapped, `rotation` would turn about the world's
    // axes.
    object().setRotation(car->rotation() * rotationFromEuler(rotation));
}

} // namespace patrol
