/*
 * Moves a kinematic capsule once per frame by casting against the physics world. The frame update
 * carries the position as a local value: stance and capsule height are settled first, then the
 * level move is swept, then the vertical step finds ground, ceiling or water at the new place, and
 * only after the lean is the result written to the object. The grounded and swimming flags left by
 * the vertical step feed the next frame's stance, sprint and step counting, so changing the order
 * of the stages changes what each of them sees. Trigger entries supply the list of water volumes
 * that the vertical step and the eye test search.
 */
#include "kits/firstperson/Walker.h"

#include "kits/firstperson/MouseLook.h"
#include "kits/firstperson/PlayerController.h"
#include "kits/firstperson/PlayerControls.h"
#include "kits/firstperson/WaterVolume.h"
#include "platform/components/CapsuleCollider.h"
#include "platform/components/Rigidbody.h"
#include "platform/math/Angles.h"
#include "platform/math/SmoothDamp.h"
#include "platform/object/Runtime.h"
#include "platform/object/TypeBuilder.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <limits>
#include <optional>

namespace patrol {

namespace {

// The gap the walker keeps from what it sweeps into, so that the next sweep starts clear of it.
constexpr float skin = 0.02f;
// Sweeps per frame: the move, then up to two slides along what it met.
constexpr int sweepsPerFrame = 3;
// How fast a swimmer comes up to the floating depth, m/s.
constexpr float swimRise = 1.5f;
// The room a leaning head keeps from a wall beside it, m.
constexpr float leanClearance = 0.25f;

const glm::vec3 down(0.0f, -1.0f, 0.0f);
const glm::vec3 up(0.0f, 1.0f, 0.0f);

// Returns a unit vector on the level, or zero when the direction is almost vertical, which avoids
// dividing by a vanishing length. The sweep relies on that zero to recognise floors and ceilings.
glm::vec3 onLevel(glm::vec3 direction) {
    direction.y = 0.0f;
    const float length = glm::length(direction);
    return length > 1e-4f ? direction / length : glm::vec3(0.0f);
}

} // namespace

const ComponentType& Walker::componentType() {
    static const ComponentType type =
        TypeBuilder<Walker>("Walker")
            .summary("The first-person kit's walker: the on-foot player's capsule, walking, sprinting, "
                     "crouching, lying prone, jumping, falling, swimming and leaning on the physics.")
            .field("standing", &Walker::standing)
            .field("crouching", &Walker::crouching)
            .field("lyingProne", &Walker::lyingProne)
            .field("swimmingStance", &Walker::swimmingStance)
            .field("sprintSpeed", &Walker::sprintSpeed)
            .field("stepHeight", &Walker::stepHeight)
            .field("gravity", &Walker::gravity)
            .field("jumpSpeed", &Walker::jumpSpeed)
            .field("swimDepth", &Walker::swimDepth)
            .field("leanDistance", &Walker::leanDistance)
            .field("leanSpeed", &Walker::leanSpeed)
            .field("stepLength", &Walker::stepLength)
            .field("collisionLayers", &Walker::collisionLayers)
            .field("mainObject", &Walker::mainObject)
            .field("lookObject", &Walker::lookObject)
            .field("leanObject", &Walker::leanObject)
            .field("leanCollider", &Walker::leanCollider)
            .build();
    return type;
}

// The order is the precedence: swimming hides both flags, and prone wins over crouched if both are
// set.
const StanceSettings& Walker::stance() const {
    if (m_swimming) return swimmingStance;
    if (prone) return lyingProne;
    if (crouched) return crouching;
    return standing;
}

void Walker::onStarted() {
    if (Rigidbody* body = requireComponent<Rigidbody>()) body->isKinematic = true;
    m_input = getComponent<PlayerControls>();
    m_controller = getComponent<PlayerController>();
}

// Restarts the fall from the present height, so that height lost while disabled is not counted as
// falling.
void Walker::onEnabled() {
    m_fallSpeed = 0.0f;
    m_airTop = object().position().y;
}

// The grounded and swimming flags keep their values here; the next vertical step settles them
// against the ground and water at the new place.
void Walker::placeAt(glm::vec3 position) {
    object().setPosition(position);
    m_fallSpeed = 0.0f;
    m_airTop = position.y;
    m_fallingDistance = 0.0f;
    m_jumping = false;
    m_leanAmount = 0.0f;
}

bool Walker::eyesUnderwater() const {
    const glm::vec3 eyes = object().position() + up * eyeHeight();
    for (const Handle<WaterVolume>& each : m_water)
        if (const WaterVolume* water = each.get(); water && water->covers(eyes)) return true;
    return false;
}

// Only adds, and lists a volume once however often it is entered. Volumes are dropped in the frame
// update, when the capsule no longer touches them.
void Walker::onTriggerEntered(SceneObject& other) {
    WaterVolume* water = other.getComponent<WaterVolume>();
    if (!water) return;
    if (std::none_of(m_water.begin(), m_water.end(),
                     [water](const auto& each) { return each.get() == water; }))
        m_water.emplace_back(water);
}

// A capsule whose direction is not 1 is treated as a sphere. The half height is never below the
// radius, so the distance from the middle to the cap centres cannot be negative.
Walker::Capsule Walker::capsuleAt(const CapsuleCollider& shape, glm::vec3 position) const {
    const float radius = std::max(shape.radius, 0.01f);
    const float halfHeight = shape.direction == 1 ? std::max(shape.height * 0.5f, radius) : radius;
    return {position + object().rotation() * shape.center, halfHeight, radius};
}

// Works for level moves; height differences up to the step height are left to the vertical step
// that follows. Each pass advances to the nearest hit of the whole stack and retries with the
// remaining move turned along the obstacle.
glm::vec3 Walker::sweep(const Rigidbody& body, const Capsule& capsule, glm::vec3 move) const {
    Physics& physics = runtime().physics();
    const float castRadius = std::max(capsule.radius - skin, 0.005f);
    // Spheres stacked from the step height up to the top of the capsule, at most a radius apart.
    const float top = capsule.halfHeight - capsule.radius;
    // For height 1.8, radius 0.4 and step height 0.3, top is 0.5 and low is -0.2, giving three
    // spheres at -0.2, 0.15 and 0.5. The lowest reaches down to about 0.3 above the feet, so a
    // climbable step passes beneath it. In a short capsule low is capped at top, leaving one
    // sphere.
    const float low = std::min(-top + std::max(stepHeight, 0.0f), top);
    const int spheres = 1 + static_cast<int>(std::ceil((top - low) / capsule.radius));

    glm::vec3 moved(0.0f);
    for (int attempt = 0; attempt < sweepsPerFrame; ++attempt) {
        const float length = glm::length(move);
        if (!(length > 1e-6f)) break;
        const glm::vec3 direction = move / length;
        std::optional<RaycastHit> nearest;
        for (int i = 0; i < spheres; ++i) {
            const float along =
                spheres == 1 ? low : low + (top - low) * static_cast<float>(i) / (spheres - 1);
            const glm::vec3 origin = capsule.middle + moved + glm::vec3(0.0f, along, 0.0f);
            std::optional<RaycastHit> hit =
                physics.sphereCast(origin, castRadius, direction, length + skin, collisionLayers, &body);
            if (hit && (!nearest || hit->distance < nearest->distance)) nearest = hit;
        }
        if (!nearest) {
            moved += move;
            break;
        }
        // The gap is kept along the obstacle's normal, so a slantwise approach ends as close as a
        // square one.
        const float facing = std::max(-glm::dot(direction, nearest->normal), 0.05f);
        // Head on, facing is 1 and the stop is 0.02 short of the hit; at facing 0.5 it is 0.04
        // along the move, still 0.02 along the normal. The 0.05 floor limits the setback to 0.4 m
        // at grazing angles, and the clamp prevents a backward move.
        const float travel = std::clamp(nearest->distance - skin / facing, 0.0f, length);
        moved += direction * travel;
        // Slide: what is left of the move, without the part that pushes into the obstacle.
        glm::vec3 left = move - direction * travel;
        const glm::vec3 away = onLevel(nearest->normal);
        // A normal pointing straight up or down gives no level direction to slide along, so the
        // sweep ends with what it has covered.
        if (away == glm::vec3(0.0f)) break;
        // A remainder of (0.3, 0, 0.4) against a wall with normal (-1, 0, 0) becomes (0, 0, 0.4).
        // The min leaves a remainder that already points away untouched.
        left -= away * std::min(glm::dot(left, away), 0.0f);
        move = left;
    }
    return moved;
}

bool Walker::roomFor(const Rigidbody& body, const CapsuleCollider& shape, glm::vec3 position,
                     float height) const {
    const Capsule capsule = capsuleAt(shape, position);
    const float grow = position.y + height - (capsule.middle.y + capsule.halfHeight);
    if (!(grow > 0.0f)) return true;
    const glm::vec3 topSphere = capsule.middle + up * (capsule.halfHeight - capsule.radius);
    return !runtime().physics().sphereCast(topSphere, std::max(capsule.radius - skin, 0.005f), up,
                                           grow + skin, collisionLayers, &body);
}

// The centre moves with the height so that the feet stay at the object's origin; changing the
// height alone would push the capsule into the ground or lift it off.
void Walker::setCapsule(CapsuleCollider& shape, float height) {
    m_capsuleHeight = height;
    if (shape.height == height && shape.center.y == height * 0.5f) return;
    shape.height = height;
    shape.center.y = height * 0.5f;
}

Walker::Controls Walker::controls() const {
    const PlayerControls* input = m_input.get();
    if (!input) return {};
    glm::vec2 wish(input->moveX(), input->moveY());
    // A diagonal (1, 1) is 1.41 long and is cut to about (0.71, 0.71), so walking diagonally is no
    // faster; shorter input keeps its length.
    if (glm::length(wish) > 1.0f) wish = glm::normalize(wish);
    return {wish,
            input->sprintHeld(),
            input->jumpPressed(),
            input->crouchPressed(),
            input->pronePressed(),
            static_cast<float>(input->leanRightHeld()) - static_cast<float>(input->leanLeftHeld())};
}

// Both buttons toggle, and the prone button wins if both are pressed in one frame. Crouch pressed
// while prone rises only as far as crouching. A press that finds no room leaves the stance as it
// was.
void Walker::chooseStance(const Controls& input, const Rigidbody& body, const CapsuleCollider& shape) {
    if (m_swimming) {
        crouched = prone = false;
        return;
    }
    const glm::vec3 position = object().position();
    // Getting up needs room for the taller capsule; lying down or crouching never does.
    auto rise = [&](bool toCrouch) {
        const float height = toCrouch ? crouching.capsuleHeight : standing.capsuleHeight;
        if (!roomFor(body, shape, position, height)) return;
        prone = false;
        crouched = toCrouch;
    };
    if (input.prone) {
        if (prone)
            rise(false);
        else
            prone = true;
    } else if (input.crouch) {
        if (crouched && !prone)
            rise(false);
        else if (prone)
            rise(true);
        else
            crouched = true;
    }
    if (prone) crouched = false;
}

void Walker::turnToLook() {
    const SceneObject* look = lookObject.get();
    if (!look) return;
    if (const MouseLook* mouseLook = look->getComponent<MouseLook>(); mouseLook && mouseLook->idleOrbit)
        return;
    // Only the heading is taken; the look object's pitch would otherwise tilt the body and its
    // capsule.
    const glm::quat facing = rotationFromEuler({0.0f, eulerDegrees(look->rotation()).y, 0.0f});
    if (facing != object().rotation()) object().setRotation(facing);
}

// Returns the next lean amount, approaching the wanted one at a limited rate: at 4 per second a
// full lean takes a quarter of a second. With a reach of 0.4, a wall 0.45 m from the head allows
// (0.45 - 0.25) / 0.4, half a lean.
float Walker::lean(const Controls& input, const Rigidbody& body, glm::vec3 position) {
    float wanted = 0.0f;
    if (!m_sprinting && !m_swimming && !prone) wanted = input.lean;
    // A wall beside the head leaves less room to lean into.
    if (wanted != 0.0f && leanDistance > 0.0f) {
        const glm::vec3 head = position + up * eyeHeight();
        const glm::vec3 side = onLevel(object().right()) * wanted;
        if (std::optional<RaycastHit> wall =
                runtime().physics().raycast(head, side, leanDistance + leanClearance, collisionLayers, &body))
            wanted *= std::clamp((wall->distance - leanClearance) / leanDistance, 0.0f, 1.0f);
    }
    return moveTowards(m_leanAmount, wanted, leanSpeed * time().deltaTime);
}

// Handles a swimmer first, then take-off, then following the ground or falling, and finally
// floating. Needs the position after the level sweep, so that the ray meets the ground under the
// new place.
glm::vec3 Walker::moveVertically(const Rigidbody& body, const CapsuleCollider& shape, glm::vec3 position,
                                 bool jump, float seconds) {
    Physics& physics = runtime().physics();
    const Capsule capsule = capsuleAt(shape, position);
    const WaterVolume* water = nullptr;
    for (const Handle<WaterVolume>& each : m_water)
        if (const WaterVolume* volume = each.get();
            volume && volume->covers(position) &&
            (!water || volume->surfaceHeight() > water->surfaceHeight()))
            water = volume;
    // Minus infinity without water makes the floating test at the end fail by itself.
    const float floatingFeet =
        water ? water->surfaceHeight() - swimDepth : -std::numeric_limits<float>::infinity();

    if (m_swimming) {
        // Ground as high as the floating feet: wading out of the water.
        const std::optional<RaycastHit> ground =
            physics.raycast(capsule.middle, down, capsule.halfHeight + skin, collisionLayers, &body);
        if (water && !ground) {
            position.y = moveTowards(position.y, floatingFeet, swimRise * seconds);
            m_fallSpeed = 0.0f;
            m_airTop = position.y;
            return position;
        }
        m_swimming = false;
    }

    if (jump && m_grounded) {
        // Negative speed is upwards. At 4.5 m/s under 9.81 m/s² the jump tops out about 1 m up.
        m_fallSpeed = -jumpSpeed;
        m_grounded = false;
        m_jumping = true;
    }
    // Feet on the ground: followed over steps while walking, else falling until the ground is met.
    const float fall = m_grounded ? 0.0f : (m_fallSpeed + gravity * seconds) * seconds;
    // The ray must cover this frame's whole fall, or a fast body would pass through the floor: at
    // 20 m/s a 0.05 s frame drops about 1.02 m, well beyond a 0.3 m step.
    const float reach = capsule.halfHeight + std::max(std::max(stepHeight, 0.0f), fall) + skin;
    const std::optional<RaycastHit> ground =
        physics.raycast(capsule.middle, down, reach, collisionLayers, &body);
    const float footGap = ground ? ground->distance - capsule.halfHeight : 0.0f;

    // The gap is negative when the ground is above the feet, so a 0.2 m step up gives -0.2 and
    // lifts the body by 0.2. A gap deeper than the step height starts a fall.
    if (ground && m_grounded && footGap <= stepHeight) {
        position.y -= footGap;
    } else {
        m_fallSpeed += gravity * seconds;
        float drop = m_fallSpeed * seconds;
        if (drop < 0.0f) {
            // Rising: a ceiling ends the jump.
            if (std::optional<RaycastHit> ceiling = physics.raycast(
                    capsule.middle, up, capsule.halfHeight - drop + skin, collisionLayers, &body)) {
                drop = -std::max(ceiling->distance - capsule.halfHeight - skin, 0.0f);
                m_fallSpeed = 0.0f;
            }
        }
        // While rising, drop is negative, so the ground just left, at gap 0, does not count as a
        // landing and cancel the jump.
        m_grounded = ground && footGap <= drop;
        position.y -= m_grounded ? footGap : drop;
    }
    if (m_grounded) {
        m_fallSpeed = 0.0f;
        m_jumping = false;
        m_airTop = position.y;
    } else {
        m_airTop = std::max(m_airTop, position.y);
    }
    if (water && position.y < floatingFeet) {
        // In deep water: afloat.
        position.y = floatingFeet;
        // With a swim depth of 1.3, water 2 m above the ground lifts the feet to 0.7, while water
        // 1 m deep puts the floating height below the ground and the body wades. Resetting the air
        // top here keeps the plunge out of the falling distance.
        m_swimming = true;
        m_grounded = false;
        m_jumping = false;
        m_fallSpeed = 0.0f;
        m_airTop = position.y;
        crouched = prone = false;
    }
    m_fallingDistance = m_airTop - position.y;
    return position;
}

void Walker::onFrameUpdate() {
    const float seconds = time().deltaTime;
    if (!m_body) m_body = requireComponent<Rigidbody>();
    if (!m_shape) m_shape = requireComponent<CapsuleCollider>();
    Rigidbody* body = m_body.get();
    CapsuleCollider* shape = m_shape.get();
    // A frame without elapsed time changes nothing, which also protects the division by seconds
    // below.
    if (!body || !shape || !(seconds > 0.0f)) return;
    const Controls input = controls();

    SceneObject& self = object();
    turnToLook();
    glm::vec3 position = self.position();
    std::erase_if(m_water, [&](const Handle<WaterVolume>& each) {
        const WaterVolume* water = each.get();
        const Capsule capsule = capsuleAt(*shape, position);
        return !water || !water->isActiveAndEnabled() ||
               !water->touches(capsule.middle, capsule.halfHeight, capsule.radius);
    });

    // Must come before the capsule is resized: the room test measures growth from the collider's
    // present height and would find none afterwards.
    chooseStance(input, *body, *shape);
    setCapsule(*shape, stance().capsuleHeight);

    const glm::vec2 wish = input.wish;
    m_sideways = wish.x;
    const PlayerController* controller = m_controller.get();
    const bool zoomed = controller && controller->zoomed();
    // Set before the move is computed, because speed() reads it.
    m_sprinting = input.sprint && wish.y > 0.1f && !crouched && !prone && !m_swimming && !zoomed;
    const glm::vec3 move =
        (onLevel(self.right()) * wish.x + onLevel(self.forward()) * wish.y) * speed() * seconds;
    const glm::vec3 before = position;
    if (move != glm::vec3(0.0f)) position += sweep(*body, capsuleAt(*shape, position), move);
    // Measured from the distance really covered, so pushing against a wall gives no speed and
    // advances no steps.
    const float walked = glm::length(glm::vec2(position.x - before.x, position.z - before.z));
    m_levelSpeed = walked / seconds;
    m_moving = m_levelSpeed > 0.1f;
    if ((m_grounded || m_swimming) && stepLength > 0.0f) m_stepPhase += walked / stepLength;

    // The jump button gets a crouching or prone player up first.
    bool jump = input.jump && !m_swimming;
    // The press is spent on getting up, even if there is no room, so a jump needs another press.
    // The taller capsule is applied in the next frame's stance step.
    if (jump && (crouched || prone)) {
        if (roomFor(*body, *shape, position, standing.capsuleHeight)) crouched = prone = false;
        jump = false;
    }
    position = moveVertically(*body, *shape, position, jump, seconds);
    m_leanAmount = lean(input, *body, position);
    self.setPosition(position);

    if (SceneObject* head = leanObject.get()) {
        const glm::vec3 leaning(leanPosition(), eyeHeight(), 0.0f);
        // In the body's own axes when it hangs below the body, as the lean point does.
        if (head->parent() == &self) {
            if (head->localPosition() != leaning) head->setLocalPosition(leaning);
        } else {
            head->setPosition(position + self.rotation() * leaning);
        }
    }
}

} // namespace patrol
