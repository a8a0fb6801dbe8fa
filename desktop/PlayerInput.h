#pragma once

#include "desktop/InterfaceRenderer.h"
#include "desktop/TouchControls.h"
#include "platform/object/Handle.h"

#include <glm/vec2.hpp>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace patrol {

class HeadlessHost;
class PlayerActions;
class SceneObject;
class World;

// Turns the window's keyboard, mouse, touch and gamepad into the player's actions:
//   - a click (or a tap) on a widget presses its button or moves its slider, as the control
//     bindings of the scene say; on the consent form it answers it, on a full-screen ad it closes
//     the ad, on a banner it taps it;
//   - at the wheel: W/S or the arrows for throttle and reverse, A/D or the arrows to steer, space to
//     brake; the gamepad's triggers and left stick; the on-screen controls of the chosen mobile
//     control (touch buttons, a wheel to drag, or tilt, which the mouse or the stick stands in for);
//   - on foot: WASD to walk; the mouse with its right button held (or the pointer locked), or the
//     arrows, to look; the officer's buttons on the keyboard (Space jump, C crouch, X prone, Shift
//     sprint, Q and E lean, Ctrl fire, Alt aim, F use, V the camera toggle, R switch weapon, G
//     grenade) and the wheel, all through the input service the first-person kit reads;
//   - Esc presses the game's own pause (or resume) button.
class PlayerInput {
public:
    // The ad and the consent form on screen are those of `headless`.
    explicit PlayerInput(HeadlessHost& headless) : m_headless(headless) {}
    ~PlayerInput();

    // `screen` is the drawable size and `window` the window's size in the units of mouse events.
    void handle(const SDL_Event& event, World& world, PlayerActions& actions, glm::vec2 screen,
                glm::vec2 window);
    // Before each frame: the held controls of the car or the officer that the live camera shows.
    void act(World& world, PlayerActions& actions, glm::vec2 screen, float seconds);
    // What the interface shows of the input: the pointer and the touch controls while driving.
    InterfaceRenderer::Extras extras(glm::vec2 screen) const;
    bool developerOverlay() const { return m_developerOverlay; }

private:
    struct Drive {
        float throttle = 0, brake = 0, steer = 0;
    };
    Drive drivingInput(glm::vec2 screen, float seconds);
    bool held(int key) const { return m_keys.contains(key); }
    void pointerDown(World& world, PlayerActions& actions, glm::vec2 screen);
    void pointerUp(World& world, PlayerActions& actions, glm::vec2 screen);

    HeadlessHost& m_headless;
    std::set<int> m_keys;
    glm::vec2 m_pointer{-1.0f};
    bool m_pointerDown = false;
    bool m_looking = false; // right mouse button held
    glm::vec2 m_look{0.0f}; // mouse movement since the last frame, in pixels
    InterfaceTarget m_pressed;
    Handle<SceneObject> m_pressedObject;
    Handle<SceneObject> m_sliding;
    bool m_onTouchControls = false;
    std::optional<TouchControls> m_touch; // while a car is driven
    float m_steer = 0;                    // the keyboard's steering, eased in and out
    Drive m_shown;                        // what the touch controls show
    Handle<SceneObject> m_lastCar, m_lastWalker;
    glm::vec2 m_walking{0.0f};                   // the walking input last handed over
    std::vector<std::string_view> m_buttonsDown; // the officer's buttons handed over as down
    float m_scroll = 0.0f;                       // wheel notches since the last frame
    float m_stickX = 0, m_leftTrigger = 0, m_rightTrigger = 0, m_lookStickX = 0, m_lookStickY = 0;
    _SDL_GameController* m_controller = nullptr;
    bool m_developerOverlay = false;
};

} // namespace patrol
