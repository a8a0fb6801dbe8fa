#pragma once

#include "platform/object/Component.h"
#include "platform/services/Physics.h"

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace patrol {

class MouseLook;
class PlayerControls;
class PlayerView;
class Walker;
class WeaponHolder;

// The on-foot player's controller, on the player's object beside the walker and the input: what
// the player does with his hands.
//   - Aims down the sights (`zoomed`) while the aim button is held with a weapon in hand, not in
//     the middle of an off-hand throw and not carrying anything.
//   - Fires, swings, switches weapons and throws grenades through the weapon holder on `weaponObj`.
//   - The use button acts on what lies under the crosshair within `useRange` of the eyes: the
//     nearest UseReceiver on it or above it is used; else a prop tagged "Usable" (a body of at most
//     `carryMass`, kinematic while it rests on a shelf or not) is picked up and carried
//     `carryDistance` in front of the camera, until the use button lets go of it again (the walker's
//     drop time) and it falls where it was let go.
//   - Tells the camera (the PlayerView on `cameraObj`) when the eyes go under water.
// With `removePrefabRoot` the player's object is taken out of the object it was placed under when
// it starts, and stays at the scene root.
class PlayerController : public Component {
public:
    static const ComponentType& componentType();

    Handle<SceneObject> weaponObj; // the root of the player's weapons, carrying the weapon holder
    Handle<SceneObject> cameraObj; // the camera the player sees through; its parent has the mouse-look
    bool removePrefabRoot = false;
    float useRange = 2.0f; // m beyond the eyes
    std::int32_t useLayers = allLayers;
    float carryDistance = 1.3f; // m in front of the camera
    float carryMass = 40.0f;    // kg

    bool zoomed() const { return m_zoomed; }
    SceneObject* weapons() const { return weaponObj.get(); }
    SceneObject* camera() const { return cameraObj.get(); }
    SceneObject* carried() const { return m_carried.get(); }
    // What the use button last acted on (used or picked up), and how often it did.
    SceneObject* lastUsed() const { return m_lastUsed.get(); }
    std::int32_t uses() const { return m_uses; }
    MouseLook* mouseLook() const;
    WeaponHolder* holder() const;

    // The first solid thing along the crosshair (from the camera along its view) within `reach`
    // metres beyond the eyes, passing over the player's own body; `direction` gets the ray's.
    std::optional<RaycastHit> crosshairHit(float reach, std::int32_t layers, glm::vec3& direction) const;

    // Puts the player at `position` (and, with `facing`, turns him and his view to its heading): the
    // camera jumps with him rather than gliding after.
    void placeAt(glm::vec3 position);
    void placeAt(glm::vec3 position, const glm::quat& facing);

protected:
    void onStarted() override;
    void onFrameUpdate() override;
    void onLateFrameUpdate() override;

private:
    // What the frame works with on the camera and the weapon object, looked up again only when those
    // references change or what was found is gone.
    struct Parts {
        Id camera;
        Id weapons;
        Handle<MouseLook> look;
        Handle<Component> viewComponent;
        PlayerView* view = nullptr;
        Handle<WeaponHolder> holder;
    };
    const Parts& parts() const;
    PlayerView* view() const;
    void use(Walker* walker);
    void pickUp(SceneObject& prop);
    void drop(Walker* walker);

    Handle<PlayerControls> m_input;
    Handle<Walker> m_walker;
    Handle<SceneObject> m_carried;
    std::vector<std::pair<Handle<SceneObject>, int>> m_carriedLayers; // to give back on the drop
    Handle<SceneObject> m_lastUsed;
    mutable Parts m_parts;
    std::int32_t m_uses = 0;
    bool m_zoomed = false;
};

} // namespace patrol
