#pragma once

#include "desktop/InterfaceRenderer.h"
#include "desktop/TouchControls.h"
#include "platform/object/Handle.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace patrol {

class HeadlessHost;
class InputState;
class PlayerActions;
class SceneObject;
class World;

// Turns the window's keyboard, mouse, touches and gamepad into the player's actions:
//   - a click or a tap on a widget presses its button or moves its slider, as the scene's control
//     bindings say; on the consent form it answers it, on a full-screen ad it closes the ad, on a
//     banner it taps it; Esc (or the gamepad's Start) presses the topmost shown button whose
//     shortcut is "Escape" (the game's pause, or the resume of its pause panel);
//   - the player's controls go to the input service by the names the game reads them by, and only
//     those the game read in the last frame (the car's at the wheel, the officer's on foot); a
//     control the game stops reading is let go. The keys and the gamepad feed every control; the
//     on-screen controls (TouchControls) are those of what the game reads, laid out clear of the
//     scene's widgets and hidden while a panel is up. Every finger is a pointer of its own, so two
//     fingers steer and accelerate, or walk and look, at once; the mouse is one more pointer;
//   - a control the game reads for the first time is hinted on the screen with its keys and touches.
class PlayerInput {
public:
    explicit PlayerInput(HeadlessHost& headless);
    ~PlayerInput();

    // `screen` is the drawable size and `window` the window's size in the units of mouse events.
    void handle(const SDL_Event& event, World& world, PlayerActions& actions, glm::vec2 screen,
                glm::vec2 window);
    // Before each frame: the controls the game reads, as the keys, pads and pointers hold them.
    void act(World& world, PlayerActions& actions, glm::vec2 screen, float seconds);
    // The phone's tilt as steering (-1 to 1, Tilt.h), from its orientation sensor where it has one:
    // with the tilt choice of the driving controls it steers, unless the keys or a stick do.
    void tilt(float steer) { m_tilt = steer; }
    // What the interface shows of the input: the pointer, the on-screen controls and the hint.
    InterfaceRenderer::Extras extras() const;
    bool developerOverlay() const { return m_developerOverlay; }
    // Seconds a hint stays on the screen.
    static constexpr float hintSeconds = 6.0f;

    // The pointer id of the mouse; fingers take SDL's finger ids.
    static constexpr std::int64_t mouse = -1;

private:
    struct Pointer {
        std::int64_t id = mouse;
        glm::vec2 at{0.0f}, from{0.0f}; // where it is, and where it went down
        glm::vec2 moved{0.0f}; // since the last frame, for looking
        // What it went down on: one of the window's controls, or the interface.
        bool onControl = false;
        TouchControl::Kind kind{};
        bool looking = false; // dragging the view on foot
        InterfaceTarget pressed;
        Handle<SceneObject> pressedObject, sliding;
    };

    bool held(int key) const { return m_keys.contains(key); }
    void pointerDown(std::int64_t id, glm::vec2 at, World& world, PlayerActions& actions, glm::vec2 screen);
    void pointerMoved(std::int64_t id, glm::vec2 at, World& world, PlayerActions& actions, glm::vec2 screen);
    void pointerUp(std::int64_t id, glm::vec2 at, World& world, PlayerActions& actions, glm::vec2 screen);
    Pointer* pointer(std::int64_t id);
    bool mouseDown() const;
    void pressShortcut(World& world, PlayerActions& actions, glm::vec2 screen);
    bool touching(TouchControl::Kind kind) const;
    void layControls(World& world, glm::vec2 screen);
    // Hands `value` of the control over if the game read it in the last frame, else lets it go.
    void feedAxis(const InputState& input, PlayerActions& actions, std::string_view name, float value);
    void feedButton(const InputState& input, PlayerActions& actions, std::string_view name, bool down);
    void noteHints(const InputState& input, float seconds);

    HeadlessHost& m_headless;
    std::set<int> m_keys;
    std::vector<Pointer> m_pointers;
    std::set<TouchControl::Kind> m_tapped; // controls let go of since the last frame
    glm::vec2 m_hover{-1.0f}; // the mouse, for hovering
    bool m_mouseLooking = false; // right mouse button held
    glm::vec2 m_mouseLook{0.0f}; // mouse movement since the last frame while looking, in pixels
    float m_scroll = 0.0f;       // wheel notches since the last frame
    TouchControls m_touch;
    float m_steer = 0;        // the keys' steering, eased in and out
    float m_shownSteer = 0;   // what the wheel and the tilt gauge show
    std::optional<float> m_tilt; // the sensor's last reading, none before its first
    glm::vec2 m_stick{0.0f};  // the move stick's knob
    std::map<std::string, float, std::less<>> m_fedAxes; // the values handed over
    std::set<std::string, std::less<>> m_fedButtons;    // the buttons handed over as down
    std::set<std::string, std::less<>> m_hinted;
    std::string m_hint;
    float m_hintLeft = 0.0f; // seconds
    float m_stickX = 0, m_stickY = 0, m_leftTrigger = 0, m_rightTrigger = 0, m_lookStickX = 0, m_lookStickY = 0;
    bool m_padBrake = false;
    _SDL_GameController* m_controller = nullptr;
    bool m_developerOverlay = false;
};

} // namespace patrol
