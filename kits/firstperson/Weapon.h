#pragma once

#include "platform/object/Component.h"
#include "platform/services/Physics.h"

#include <cstdint>
#include <glm/vec3.hpp>

namespace patrol {

class PlayerController;

// A weapon the officer carries, on its object under the weapon holder. A gun fires along the
// crosshair while the fire button is held, one shot each `fireInterval`: a ray through the physics
// up to `range` metres beyond the eyes that hits the first thing it meets that is not the officer
// (the Health on its object or the nearest parent with one loses `damage`, a hit by the player) and
// kicks the view up by `recoil` degrees. A melee weapon (`meleeSwingDelay` above 0) swings
// instead: the hit lands `meleeSwingDelay` seconds after the press, within `meleeRange`, for
// `meleeDamage`. The melee button swings any weapon that way; a gun's swing lands at once.
// Nothing fires until `readyTime` after the weapon came into the hand.
class Weapon : public Component {
public:
    static const ComponentType& componentType();

    float damage = 25.0f;
    float range = 100.0f;         // m
    float fireInterval = 0.25f;   // s between shots
    float readyTime = 0.4f;       // s after a switch
    float meleeSwingDelay = 0.0f; // s from the press to the hit
    float meleeDamage = 15.0f;
    float meleeRange = 1.5f; // m
    float recoil = 1.5f;     // degrees
    bool silenced = false;
    bool zoomsInFirstPerson = false; // a scope: aiming drops the orbit view into first person
    std::int32_t hitLayers = allLayers;

    // Seconds of scaled game time: when it last began firing (the first shot after the trigger was
    // let go), when the trigger was last let go after being held, and its last shot or swing.
    float shootStartTime = -16.0f;
    float releaseTimeStamp = -16.0f;
    float lastShotTime = -16.0f;

    // Shots fired and swings made, hits given, and where the last hit landed on what.
    std::int32_t shots() const { return m_shots; }
    std::int32_t hits() const { return m_hits; }
    const Handle<SceneObject>& lastHitObject() const { return m_lastHitObject; }
    glm::vec3 lastHitPoint() const { return m_lastHitPoint; }
    bool melee() const { return meleeSwingDelay > 0.0f; }

    // The player controller's call every frame while the weapon is in hand, with the buttons.
    void handle(bool fireHeld, bool meleePressed, float readySince, PlayerController& shooter);

private:
    Sequence swing(Handle<PlayerController> shooter);
    void strike(PlayerController& shooter, float reach, float amount);

    bool m_triggerHeld = false;
    bool m_firing = false; // shot since the trigger was pulled
    std::int32_t m_shots = 0;
    std::int32_t m_hits = 0;
    Handle<SceneObject> m_lastHitObject;
    glm::vec3 m_lastHitPoint{0.0f};
};

} // namespace patrol
