#pragma once

#include "platform/object/Component.h"
#include "platform/object/FieldCodec.h"
#include "platform/object/Handle.h"
#include "platform/services/Physics.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

namespace patrol {

class CapsuleCollider;
class Collider;
class MouseLook;
class PlayerController;
class PlayerControls;
class Rigidbody;
class WaterVolume;

// How the body stands in one stance.
struct StanceSettings {
    static constexpr std::string_view recordName = "stance";
    static void describe(RecordBuilder<StanceSettings>& record) {
        record.field("capsuleHeight", &StanceSettings::capsuleHeight)
            .field("eyeHeight", &StanceSettings::eyeHeight)
            .field("eyeSmoothTime", &StanceSettings::eyeSmoothTime)
            .field("speed", &StanceSettings::speed);
    }
    float capsuleHeight = 1.8f; // m, caps included
    float eyeHeight = 1.65f;    // m above the feet
    float eyeSmoothTime = 0.1f; // s the eyes take to settle at the height
    float speed = 4.0f;         // m/s at full input
};

// The first-person kit's walker: the on-foot player's body, moved by the player's controls (a
// PlayerControls on the same object; without one the body only stands, falls and floats).
//
// The body is a kinematic capsule: the object carries a Rigidbody (made kinematic when the walker
// starts) and an upright CapsuleCollider whose feet are at the object's origin, so the physics step
// moves it with the object and trigger volumes see it enter. Each frame update the walker
//   - turns the body to the heading of `lookObject` (the camera's parent, which the mouse-look turns),
//     unless the camera orbits an idle player, and walks it by the movement input in those axes:
//     standing, crouched (the crouch button), lying prone (the prone button) or sprinting (the
//     sprint button held while walking ahead and standing, not aiming), at the stance's speed;
//   - sweeps the capsule ahead as a stack of spheres and slides along what it meets (walls, cars,
//     bodies), so it does not walk into solid colliders;
//   - keeps its feet on the ground with a ray cast down from the capsule's middle: steps and slopes
//     up to `stepHeight` are climbed and followed down, anything deeper is fallen down under
//     `gravity`; the jump button takes off at `jumpSpeed` from the ground;
//   - swims in water that is deeper than `swimDepth` (a WaterVolume it entered): it floats with its
//     feet that deep, at the swimming stance's speed;
//   - leans (the lean buttons, standing or crouched, not sprinting or swimming): the head, and the
//     lean object with it, moves up to `leanDistance` sideways, less where a wall is closer.
// Standing up again, from crouched or prone, waits until there is room overhead. The capsule takes
// the stance's height; it is taken at the object's unscaled size and never tilts.
class Walker : public Component {
public:
    static const ComponentType& componentType();

    StanceSettings standing{1.8f, 1.65f, 0.1f, 4.0f};
    StanceSettings crouching{1.2f, 1.05f, 0.15f, 2.0f};
    StanceSettings lyingProne{0.8f, 0.4f, 0.3f, 1.0f};
    StanceSettings swimmingStance{1.8f, 1.5f, 0.2f, 2.5f};
    float sprintSpeed = 6.5f;  // m/s at full input
    float stepHeight = 0.3f;   // m
    float gravity = 9.81f;     // m/s² while falling
    float jumpSpeed = 4.5f;    // m/s upwards at take-off
    float swimDepth = 1.3f;    // m of water above the ground at which the body floats
    float leanDistance = 0.4f; // m the head moves sideways at full lean
    float leanSpeed = 4.0f;    // full leans per second
    float stepLength = 0.8f;   // m walked per step, for the view's head bob
    std::int32_t collisionLayers = allLayers;
    // The object the player's rig sits under in the scene (none: the scene root). The camera follows
    // the player more tightly while it is anywhere else, riding something.
    Handle<SceneObject> mainObject;
    Handle<SceneObject> lookObject;
    // Moved sideways with the lean, so that NPCs see the leaning head; `leanCollider` is on it.
    Handle<SceneObject> leanObject;
    Handle<Collider> leanCollider;

    // The stance the controls chose. Set by code, it takes effect at the next frame update, standing
    // up only where there is room.
    bool crouched = false;
    bool prone = false;
    // When the player last let go of something carried, in seconds of scaled game time; 0 until then.
    float dropTime = 0.0f;

    bool grounded() const { return m_grounded; }
    bool sprinting() const { return m_sprinting; }
    // Walked on the level in the last frame update.
    bool moving() const { return m_moving; }
    // From a jump's take-off to its landing.
    bool jumping() const { return m_jumping; }
    bool swimming() const { return m_swimming; }
    // Metres the feet have come down since the body left the ground or topped its jump; 0 on the ground.
    float fallingDistance() const { return m_fallingDistance; }
    // -1 leaning fully left .. 1 fully right; 0 upright.
    float leanAmount() const { return m_leanAmount; }
    // Metres the head is shifted to the right by the lean.
    float leanPosition() const { return m_leanAmount * leanDistance; }
    // The stance's eye height above the feet (m) and how long the eyes take to settle there (s).
    float eyeHeight() const { return stance().eyeHeight; }
    float eyeHeightSmoothTime() const { return stance().eyeSmoothTime; }
    // The capsule's height as the walker last set it, m.
    float capsuleHeight() const { return m_capsuleHeight; }
    // The sideways movement input of the last frame update, -1..1.
    float sidewaysInput() const { return m_sideways; }
    // Steps walked since the start, counting up by one per `stepLength` on the ground.
    float stepPhase() const { return m_stepPhase; }
    // The speed at full input in the stance it stands in, sprinting or not, m/s.
    float speed() const { return m_sprinting ? sprintSpeed : stance().speed; }
    // Speed on the level in the last frame update, m/s.
    float levelSpeed() const { return m_levelSpeed; }
    // The eyes (the feet plus the stance's eye height) are below the surface of the water around them.
    bool eyesUnderwater() const;

    // Puts the body at `position`, standing where it lands: the fall, the jump and the lean start
    // over. The player controller's placement calls it.
    void placeAt(glm::vec3 position);

protected:
    void onStarted() override;
    void onEnabled() override;
    void onFrameUpdate() override;
    void onTriggerEntered(SceneObject& other) override;

private:
    struct Capsule {
        glm::vec3 middle; // world centre
        float halfHeight; // from the middle to the feet
        float radius;
    };
    // The player's controls of this frame; none without a PlayerControls.
    struct Controls {
        glm::vec2 wish{0.0f}; // x to the right, y ahead, at most 1 long
        bool sprint = false;
        bool jump = false;
        bool crouch = false;
        bool prone = false;
        float lean = 0.0f; // -1 left, 1 right
    };
    Controls controls() const;
    const StanceSettings& stance() const;
    Capsule capsuleAt(const CapsuleCollider& shape, glm::vec3 position) const;
    // How far of `move` the capsule gets, sliding along what it meets.
    glm::vec3 sweep(const Rigidbody& body, const Capsule& capsule, glm::vec3 move) const;
    // Whether the capsule standing at `position` could grow to `height` without meeting anything.
    bool roomFor(const Rigidbody& body, const CapsuleCollider& shape, glm::vec3 position, float height) const;
    void chooseStance(const Controls& input, const Rigidbody& body, const CapsuleCollider& shape);
    void setCapsule(CapsuleCollider& shape, float height);
    // The water around the body, if any: the surface height of the deepest volume it stands in.
    const WaterVolume* waterAt(glm::vec3 position) const;
    void turnToLook();
    float lean(const Controls& input, const Rigidbody& body, glm::vec3 position);
    // The vertical part of a frame: ground, falls, jumps and floating; returns the new position.
    glm::vec3 moveVertically(const Rigidbody& body, const CapsuleCollider& shape, glm::vec3 position,
                             bool jump, float seconds);

    Handle<Rigidbody> m_body;
    Handle<CapsuleCollider> m_shape;
    Handle<PlayerControls> m_input;
    Handle<PlayerController> m_controller;
    Handle<MouseLook> m_lookTurner;           // on `lookObject`
    Id m_lookedAt;                            // the look object it was found on
    std::vector<Handle<WaterVolume>> m_water; // entered and not yet left
    float m_fallSpeed = 0.0f;                 // m/s downwards; negative while rising
    float m_airTop = 0.0f;                    // highest feet height of the time in the air
    float m_fallingDistance = 0.0f;
    float m_leanAmount = 0.0f;
    float m_capsuleHeight = 0.0f;
    float m_sideways = 0.0f;
    float m_stepPhase = 0.0f;
    float m_levelSpeed = 0.0f;
    bool m_grounded = false;
    bool m_sprinting = false;
    bool m_moving = false;
    bool m_jumping = false;
    bool m_swimming = false;
};

} // namespace patrol
