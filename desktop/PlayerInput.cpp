/*
 * Collects SDL events between frames and turns them into PlayerActions. handle() acts at once on
 * what hits the interface (buttons, sliders, ads, the consent form), while held keys, sticks,
 * pointers and movement are only recorded in members. act() then runs once a frame, combines that
 * record into axes, buttons and look movement, hands over what the game read in the last frame and
 * clears the per-frame amounts. Both work on m_pointers and on m_touch, the current layout of
 * on-screen controls. extras() reports the state that act() left, for drawing.
 */
#include "desktop/PlayerInput.h"

#include "engine/HeadlessHost.h"
#include "engine/InputState.h"
#include "engine/World.h"
#include "engine/adsim/AdSimulation.h"
#include "engine/consentsim/ConsentSimulation.h"
#include "platform/components/Button.h"
#include "platform/components/Slider.h"
#include "platform/services/Input.h"
#include "scenario/PlayerActions.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <optional>
#include <utility>

namespace patrol {

namespace {

using Names = Input::Names;
using Kind = TouchControl::Kind;

// Movement is already an amount per frame, so it is not multiplied by time: 100 pixels of mouse
// turn the view by 15 degrees.
constexpr float mouseDegreesPerPixel = 0.15f;
constexpr float dragDegreesPerUnit = 0.25f; // a finger dragging the view, per unit of the 1280 x 720 canvas
// Held keys and sticks give a speed instead, which act() multiplies by the frame's seconds: 0.1 s
// of an arrow key turns the view by 9 degrees.
constexpr float keyDegreesPerSecond = 90.0f;
constexpr float stickDegreesPerSecond = 120.0f;

// The officer's buttons on the keyboard and on the screen, by the names the game reads them by.
struct OfficerButton {
    std::string_view name;
    SDL_Scancode key;
    // Empty for a button that only the keyboard works.
    std::optional<Kind> onScreen;
};
// The count has to match the rows: with fewer rows the last entries would be left with an empty
// name and scancode 0.
constexpr std::array<OfficerButton, 12> officerButtons{{
    {Names::jump, SDL_SCANCODE_SPACE, Kind::Jump},
    {Names::crouch, SDL_SCANCODE_C, Kind::Crouch},
    {Names::prone, SDL_SCANCODE_X, {}},
    {Names::sprint, SDL_SCANCODE_LSHIFT, {}},
    {Names::leanLeft, SDL_SCANCODE_Q, {}},
    {Names::leanRight, SDL_SCANCODE_E, {}},
    {Names::fire, SDL_SCANCODE_LCTRL, Kind::Fire},
    {Names::aim, SDL_SCANCODE_LALT, {}},
    {Names::use, SDL_SCANCODE_F, Kind::Use},
    {Names::toggleCamera, SDL_SCANCODE_V, Kind::Camera},
    {Names::switchWeapon, SDL_SCANCODE_R, {}},
    {Names::grenade, SDL_SCANCODE_G, {}},
}};

// The first time the game reads one of these controls, the window says how to work it.
struct Hint {
    std::string_view control;
    std::string_view text;
};
constexpr std::array<Hint, 6> hints{{
    {Names::throttle, "Drive: W/S or GO for throttle and reverse, A/D or the steering control to steer, "
                      "Space or BRAKE to brake (BRAKE backs a standing car out)"},
    {Names::moveAhead, "Walk: WASD or the stick; look: drag the view, or the mouse with its right button"},
    {Names::fire, "Fire: Left Ctrl or FIRE; aim: Left Alt"},
    {Names::use, "Use: F or USE"},
    {Names::jump, "Jump: Space or JUMP; crouch: C or CROUCH; prone: X"},
    {Names::toggleCamera, "Camera: V or VIEW (hold it and turn the wheel to zoom)"},
}};

// Scales a raw stick or trigger value to -1 to 1 with a dead zone, so that a stick at rest does
// not creep. The rest of the range is not stretched: 4915 gives 0, 4916 gives about 0.15. The
// clamp is for -32768, which would come out just below -1.
float axis(Sint16 value) {
    const float v = static_cast<float>(value) / 32767.0f;
    return std::fabs(v) < 0.15f ? 0.0f : std::clamp(v, -1.0f, 1.0f);
}

} // namespace

PlayerInput::PlayerInput(HeadlessHost& headless) : m_headless(headless) {
    // Each finger is a pointer of its own, and the mouse one more: neither stands in for the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

PlayerInput::~PlayerInput() {
    if (m_controller) SDL_GameControllerClose(m_controller);
}

// The result points into m_pointers, so it holds only until a pointer is added or removed.
PlayerInput::Pointer* PlayerInput::pointer(std::int64_t id) {
    for (Pointer& p : m_pointers)
        if (p.id == id) return &p;
    return nullptr;
}

// The mouse is in m_pointers only while its left button is down; moving it without the button only
// sets m_hover.
bool PlayerInput::mouseDown() const {
    return std::any_of(m_pointers.begin(), m_pointers.end(), [](const Pointer& p) { return p.id == mouse; });
}

// Counts a control let go of since the last frame as still touched, which lasts until act() clears
// m_tapped.
bool PlayerInput::touching(Kind kind) const {
    return m_tapped.contains(kind) || std::any_of(m_pointers.begin(), m_pointers.end(), [kind](const Pointer& p) {
               return p.onControl && p.kind == kind;
           });
}

void PlayerInput::handle(const SDL_Event& event, World& world, PlayerActions& actions, glm::vec2 screen,
                         glm::vec2 window) {
    // Mouse events come in window units, but layout and hit tests use drawable pixels. With a 1280
    // x 720 window and a 2560 x 1440 drawable the factor is 2, so a click at (100, 50) becomes
    // (200, 100). A window without area leaves positions as they are instead of dividing by zero.
    // Finger positions come as fractions from 0 to 1 and are multiplied by `screen` directly.
    const glm::vec2 toScreen = window.x > 0 && window.y > 0 ? screen / window : glm::vec2(1.0f);
    switch (event.type) {
    case SDL_KEYDOWN:
        // Without this, holding Esc would press its button again and again, and holding F1 would
        // flip the overlay on and off.
        if (event.key.repeat) break;
        m_keys.insert(event.key.keysym.scancode);
        if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) pressShortcut(world, actions, screen);
        if (event.key.keysym.scancode == SDL_SCANCODE_F1) m_developerOverlay = !m_developerOverlay;
        break;
    case SDL_KEYUP:
        m_keys.erase(event.key.keysym.scancode);
        break;
    case SDL_MOUSEMOTION: {
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        const glm::vec2 at = glm::vec2(event.motion.x, event.motion.y) * toScreen;
        const glm::vec2 by = glm::vec2(event.motion.xrel, event.motion.yrel) * toScreen;
        m_hover = at;
        // Added up, since several motions can arrive between two frames; act() uses the sum and
        // zeroes it.
        if (m_mouseLooking || SDL_GetRelativeMouseMode()) m_mouseLook += by;
        if (pointer(mouse)) pointerMoved(mouse, at, world, actions, screen);
        break;
    }
    case SDL_MOUSEWHEEL:
        m_scroll += static_cast<float>(event.wheel.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID) break;
        const glm::vec2 at = glm::vec2(event.button.x, event.button.y) * toScreen;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        m_hover = at;
        if (event.button.button == SDL_BUTTON_RIGHT) m_mouseLooking = down;
        if (event.button.button == SDL_BUTTON_LEFT) {
            if (down)
                pointerDown(mouse, at, world, actions, screen);
            else
                pointerUp(mouse, at, world, actions, screen);
        }
        break;
    }
    case SDL_FINGERDOWN:
        pointerDown(static_cast<std::int64_t>(event.tfinger.fingerId), {event.tfinger.x * screen.x, event.tfinger.y * screen.y},
                    world, actions, screen);
        break;
    case SDL_FINGERMOTION:
        pointerMoved(static_cast<std::int64_t>(event.tfinger.fingerId), {event.tfinger.x * screen.x, event.tfinger.y * screen.y},
                     world, actions, screen);
        break;
    case SDL_FINGERUP:
        pointerUp(static_cast<std::int64_t>(event.tfinger.fingerId), {event.tfinger.x * screen.x, event.tfinger.y * screen.y},
                  world, actions, screen);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // The first gamepad is kept and further ones are ignored while it is open. `which` is a
        // device index here, but an instance id in the removal event, hence the different lookup
        // below.
        if (!m_controller) m_controller = SDL_GameControllerOpen(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (m_controller &&
            SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m_controller)) == event.cdevice.which) {
            SDL_GameControllerClose(m_controller);
            m_controller = nullptr;
            // No more axis events come from a removed gamepad, so a stick or trigger held at that
            // moment would otherwise go on steering or driving.
            m_stickX = m_stickY = m_leftTrigger = m_rightTrigger = m_lookStickX = m_lookStickY = 0;
            m_padBrake = false;
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        switch (event.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            m_stickX = axis(event.caxis.value);
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            m_stickY = axis(event.caxis.value);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            m_lookStickX = axis(event.caxis.value);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            m_lookStickY = axis(event.caxis.value);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            // Keeps a trigger within 0 to 1, as act() subtracts one trigger from the other.
            m_leftTrigger = std::max(axis(event.caxis.value), 0.0f);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            m_rightTrigger = std::max(axis(event.caxis.value), 0.0f);
            break;
        default:
            break;
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START) pressShortcut(world, actions, screen);
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_B) m_padBrake = true;
        break;
    case SDL_CONTROLLERBUTTONUP:
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_B) m_padBrake = false;
        break;
    default:
        break;
    }
}

// Does nothing while a full-screen ad or the consent form is up. Otherwise the last match in
// shownInterface's order wins, so that order decides which button counts as topmost; locked and
// hidden buttons are passed over.
void PlayerInput::pressShortcut(World& world, PlayerActions& actions, glm::vec2 screen) {
    if (m_headless.ads().fullScreen() || m_headless.consent().formOnScreen()) return;
    SceneObject* topmost = nullptr;
    for (const ShownWidget& widget : shownInterface(world, screen))
        if (const Button* button = widget.object->getComponent<Button>();
            button && button->shortcut == "Escape" && button->interactable && button->isActiveAndEnabled())
            topmost = const_cast<SceneObject*>(widget.object);
    if (topmost) actions.press(*topmost);
}

void PlayerInput::pointerDown(std::int64_t id, glm::vec2 at, World& world, PlayerActions& actions,
                              glm::vec2 screen) {
    // A second press with an id that is still down first ends the earlier one, so that an id
    // stands in m_pointers at most once.
    if (pointer(id)) pointerUp(id, at, world, actions, screen);
    layControls(world, screen); // as the last frame left the game
    Pointer& down = m_pointers.emplace_back();
    down.id = id;
    down.at = down.from = at;
    // On-screen controls are tested before the interface. The pointer keeps the control's kind and
    // not its address, because layControls() replaces m_touch at each layout.
    if (const TouchControl* control = m_touch.at(at)) {
        down.onControl = true;
        down.kind = control->kind;
        return;
    }
    down.pressed = interfaceTargetAt(world, &m_headless.ads(), &m_headless.consent(), at, screen);
    down.pressedObject = down.pressed.object;
    // On foot a drag that starts clear of every control and widget turns the view.
    down.looking = m_touch.set() == TouchControls::Set::OnFoot && down.pressed.kind == InterfaceTarget::Kind::None;
    // A slider takes the pressed value at once, before any movement. A disabled one is not
    // grabbed, so later moves leave it alone.
    if (down.pressed.kind == InterfaceTarget::Kind::Slider &&
        down.pressed.object->getComponent<Slider>()->isActiveAndEnabled()) {
        down.sliding = down.pressed.object;
        actions.slide(*down.pressed.object, down.pressed.sliderValue);
    }
}

void PlayerInput::pointerMoved(std::int64_t id, glm::vec2 at, World& world, PlayerActions& actions, glm::vec2 screen) {
    Pointer* moving = pointer(id);
    if (!moving) return;
    // Has to come before `at` is overwritten, as it needs the old position. The movement adds up
    // until act() takes it.
    if (moving->looking) moving->moved += at - moving->at;
    moving->at = at;
    if (SceneObject* slider = moving->sliding.get()) {
        const InterfaceTarget target =
            interfaceTargetAt(world, &m_headless.ads(), &m_headless.consent(), at, screen);
        // Off the slider the last value stays, but the slider remains grabbed, so coming back onto
        // it with the pointer still down moves it again.
        if (target.object == slider) actions.slide(*slider, target.sliderValue);
    }
}

void PlayerInput::pointerUp(std::int64_t id, glm::vec2 at, World& world, PlayerActions& actions, glm::vec2 screen) {
    const auto found =
        std::find_if(m_pointers.begin(), m_pointers.end(), [id](const Pointer& p) { return p.id == id; });
    if (found == m_pointers.end()) return;
    // Copied because erasing destroys the entry, and erased first so that the pointer no longer
    // counts as down while the actions below run.
    const Pointer up = *found;
    m_pointers.erase(found);
    // A tap quicker than a frame (a click) still works the control for one frame.
    if (up.onControl) m_tapped.insert(up.kind);
    // Letting go of a control or ending a view drag does not click what lies under the pointer.
    if (up.onControl || up.looking) return;
    const InterfaceTarget released =
        interfaceTargetAt(world, &m_headless.ads(), &m_headless.consent(), at, screen);
    // A press is a release on what was pressed, as on a phone.
    if (released.kind != up.pressed.kind || released.object != up.pressedObject.get()) return;
    // A slider falls to the default case, since it was already moved on the press and during the
    // drag.
    switch (released.kind) {
    case InterfaceTarget::Kind::Button:
        // A locked or hidden button takes the click and does nothing, as on a phone.
        if (const Button* button = released.object->getComponent<Button>();
            button->interactable && button->isActiveAndEnabled())
            actions.press(*released.object);
        break;
    case InterfaceTarget::Kind::AdClose:
        if (const std::optional<FullScreenState> shown = m_headless.ads().fullScreen()) {
            const bool rewarded =
                shown->format == AdFormat::Rewarded || shown->format == AdFormat::RewardedInterstitial;
            // The second argument tells whether the ad has been up for at least rewardSeconds,
            // measured on the world's clock from the moment it was shown.
            actions.closeAd(rewarded, world.clock().now - shown->since >= rewardSeconds(m_headless.ads()));
        }
        break;
    case InterfaceTarget::Kind::Banner:
        actions.tapBanner(released.bannerPosition);
        break;
    case InterfaceTarget::Kind::ConsentAgree:
    case InterfaceTarget::Kind::ConsentDecline:
        actions.answerConsent(released.kind == InterfaceTarget::Kind::ConsentAgree);
        break;
    default:
        break;
    }
}

// Runs on each new press, so that the hit test sees current controls, and at the start of act(). A
// pointer that loses its control here does not get it back if the control returns; that takes a
// new press.
void PlayerInput::layControls(World& world, glm::vec2 screen) {
    m_touch = windowControls(world, m_headless.input(), m_headless.ads(), m_headless.consent(), screen);
    // A finger on a control that went away lets go of it.
    for (Pointer& p : m_pointers)
        if (p.onControl && !m_touch.find(p.kind)) p.onControl = false;
}

// Sends changes only, counting a control that was not fed yet as 0. If the game stops reading the
// throttle while it is held at 1, the next call sends a single 0 and later ones send nothing.
void PlayerInput::feedAxis(const InputState& input, PlayerActions& actions, std::string_view name, float value) {
    const float wanted = input.readLastFrame(name) ? value : 0.0f;
    auto fed = m_fedAxes.find(name);
    const float was = fed == m_fedAxes.end() ? 0.0f : fed->second;
    if (wanted == was) return;
    actions.axis(name, wanted);
    m_fedAxes[std::string(name)] = wanted;
}

void PlayerInput::feedButton(const InputState& input, PlayerActions& actions, std::string_view name, bool down) {
    const bool wanted = down && input.readLastFrame(name);
    const auto fed = m_fedButtons.find(name);
    // m_fedButtons holds exactly the names last sent as down, so equality means nothing changed.
    // Past this line a false `wanted` implies that the name was found, which makes erasing `fed`
    // valid.
    if (wanted == (fed != m_fedButtons.end())) return;
    actions.button(name, wanted);
    if (wanted)
        m_fedButtons.insert(std::string(name));
    else
        m_fedButtons.erase(fed);
}

// Each control is hinted once in the life of this object. A hint that arrives while another is
// showing goes on a new line and restarts the time for both: with 2 s left, the old text stays for
// another 6 s.
void PlayerInput::noteHints(const InputState& input, float seconds) {
    m_hintLeft = std::max(m_hintLeft - seconds, 0.0f);
    if (m_hintLeft == 0.0f) m_hint.clear();
    for (const Hint& hint : hints) {
        if (m_hinted.contains(hint.control) || !input.readLastFrame(hint.control)) continue;
        m_hinted.insert(std::string(hint.control));
        m_hint = m_hintLeft > 0.0f && !m_hint.empty() ? m_hint + "\n" + std::string(hint.text) : std::string(hint.text);
        m_hintLeft = hintSeconds;
    }
}

// The layout comes first because the lookups in m_touch below depend on it. Driving and walking
// values are both worked out each frame, though they share keys such as W and Space; feedAxis()
// and feedButton() hold back those the game does not read.
void PlayerInput::act(World& world, PlayerActions& actions, glm::vec2 screen, float seconds) {
    const InputState& input = m_headless.input();
    layControls(world, screen);
    noteHints(input, seconds);

    // At the wheel.
    const bool ahead = held(SDL_SCANCODE_W) || held(SDL_SCANCODE_UP);
    const bool back = held(SDL_SCANCODE_S) || held(SDL_SCANCODE_DOWN);
    const float turn = float(held(SDL_SCANCODE_D) || held(SDL_SCANCODE_RIGHT)) -
                       float(held(SDL_SCANCODE_A) || held(SDL_SCANCODE_LEFT));
    // Keys turn the wheel in over a quarter of a second and let it come back a little faster.
    const float rate = (turn == 0.0f ? 6.0f : 4.0f) * seconds;
    // Moves toward `turn` by at most `rate`, and min and max stop it from overshooting. In frames
    // of 0.05 s a held D gives 0.2, 0.4 and so on up to 1 after five frames; from full left to
    // full right takes half a second.
    m_steer = turn > m_steer ? std::min(m_steer + rate, turn) : std::max(m_steer - rate, turn);
    float throttle = float(ahead) - float(back);
    // Later sources replace earlier ones: triggers over keys, and the screen's controls over both.
    // Triggers at 1 and 0.4 together give 0.6.
    if (m_rightTrigger > 0.0f || m_leftTrigger > 0.0f) throttle = m_rightTrigger - m_leftTrigger;
    if (touching(Kind::Accelerator)) throttle = 1.0f;
    // The screen's BRAKE is a phone's back pedal: full throttle against the motion slows the car as
    // hard as the brake does, and it backs a car that stands (against a wall, say) out again.
    if (touching(Kind::Brake)) throttle = -1.0f;
    const bool brake = held(SDL_SCANCODE_SPACE) || m_padBrake;
    // Tilting the phone is its sensor's steering, or the keys' or the stick's on a machine without
    // one: the pointer's place never steers.
    float steer = m_stickX != 0.0f ? m_stickX : m_steer;
    // Tilt steers only when keys and stick give exactly 0 and the layout has the tilt gauge; the
    // touch controls below still overrule it.
    if (m_tilt && steer == 0.0f && m_touch.find(Kind::TiltGauge)) steer = *m_tilt;
    if (touching(Kind::SteerLeft)) steer = -1.0f;
    if (touching(Kind::SteerRight)) steer = 1.0f;
    for (const Pointer& p : m_pointers)
        if (const TouchControl* wheel = m_touch.find(Kind::Wheel); p.onControl && p.kind == Kind::Wheel && wheel) {
            // The angle is measured from straight up, clockwise, with a quarter turn as full lock.
            // A finger at (10, -10) from the centre gives 45 degrees and steers 0.5, one at (10,
            // 0) gives 1, and beyond that the clamp holds it. How far the finger is from the
            // centre does not matter.
            const glm::vec2 from = p.at - wheel->centre();
            steer = std::clamp(std::atan2(from.x, -from.y) / glm::half_pi<float>(), -1.0f, 1.0f);
        }
    m_shownSteer = steer;
    feedAxis(input, actions, Names::throttle, throttle);
    feedAxis(input, actions, Names::brake, brake ? 1.0f : 0.0f);
    feedAxis(input, actions, Names::steer, steer);

    // On foot.
    glm::vec2 walk(float(held(SDL_SCANCODE_D)) - float(held(SDL_SCANCODE_A)) + m_stickX,
                   float(held(SDL_SCANCODE_W)) - float(held(SDL_SCANCODE_S)) - m_stickY + m_rightTrigger -
                       m_leftTrigger);
    // Starts from the centre each frame, so the drawn knob springs back once no pointer holds the
    // stick.
    m_stick = glm::vec2(0.0f);
    glm::vec2 dragged(0.0f);
    for (Pointer& p : m_pointers) {
        if (const TouchControl* stick = m_touch.find(Kind::MoveStick); p.onControl && p.kind == Kind::MoveStick && stick) {
            // Full deflection is reached at 60% of the stick's radius: with a radius of 100, a
            // finger 30 to the right gives 0.5, and from 60 on the length stays 1.
            glm::vec2 knob = (p.at - stick->centre()) / (stick->radius() * 0.6f);
            if (glm::length(knob) > 1.0f) knob = glm::normalize(knob);
            m_stick = knob;
            walk += glm::vec2(knob.x, -knob.y);
        }
        // Drags of several fingers add up, and each is zeroed after use so that it turns the view
        // in one frame only.
        dragged += p.moved;
        p.moved = glm::vec2(0.0f);
    }
    // Keys, stick, triggers and the on-screen stick are summed above, so W together with a pushed
    // stick could exceed 1. Each axis is limited by itself, so a diagonal on the keys stays (1,
    // 1).
    walk = glm::clamp(walk, glm::vec2(-1.0f), glm::vec2(1.0f));
    feedAxis(input, actions, Names::moveSideways, walk.x);
    feedAxis(input, actions, Names::moveAhead, walk.y);

    const float keyTurn =
        (float(held(SDL_SCANCODE_RIGHT)) - float(held(SDL_SCANCODE_LEFT))) * keyDegreesPerSecond * seconds;
    const float keyTilt =
        (float(held(SDL_SCANCODE_DOWN)) - float(held(SDL_SCANCODE_UP))) * keyDegreesPerSecond * seconds;
    // Dividing by screenUnit makes a drag turn the view equally far on any screen size: where the
    // unit is 2 pixels, a drag of 200 pixels is 100 units and turns it by 25 degrees.
    const glm::vec2 look = m_mouseLook * mouseDegreesPerPixel + dragged * (dragDegreesPerUnit / screenUnit(screen)) +
                           glm::vec2(keyTurn + m_lookStickX * stickDegreesPerSecond * seconds,
                                     keyTilt + m_lookStickY * stickDegreesPerSecond * seconds);
    // Down the screen is down the view.
    if (look != glm::vec2(0.0f) && (input.readLastFrame(Names::lookSideways) || input.readLastFrame(Names::lookUp)))
        actions.look(look.x, -look.y);
    if (m_scroll != 0.0f && input.readLastFrame(Names::scrollWheel)) actions.scroll(m_scroll);
    // Scroll and mouse movement are dropped even when the game did not read them, so they cannot
    // pile up and jump the view or the zoom later.
    m_scroll = 0.0f;
    m_mouseLook = glm::vec2(0.0f);

    for (const OfficerButton& button : officerButtons)
        feedButton(input, actions, button.name, held(button.key) || (button.onScreen && touching(*button.onScreen)));
    // Has to stay last, because touching() reads the taps for the pedals and steering as well as
    // for the buttons above.
    m_tapped.clear();
}

// `touch` points at m_touch itself, so it is tied to this object's life and shows whatever the
// latest layout put there.
InterfaceRenderer::Extras PlayerInput::extras() const {
    InterfaceRenderer::Extras extras;
    extras.touch = m_touch.controls().empty() ? nullptr : &m_touch;
    for (const Pointer& p : m_pointers)
        if (p.onControl) extras.held.push_back(p.kind);
    // Uses the value handed over, so the pedal shows as pressed for keys and triggers too. With a
    // finger on it as well, the kind is listed twice in `held`.
    if (m_fedAxes.contains(Names::throttle) && m_fedAxes.at(std::string(Names::throttle)) > 0.0f)
        extras.held.push_back(Kind::Accelerator);
    if (m_fedAxes.contains(Names::brake) && m_fedAxes.at(std::string(Names::brake)) > 0.0f)
        extras.held.push_back(Kind::Brake);
    extras.steer = m_shownSteer;
    extras.stick = m_stick;
    extras.pointer = m_hover;
    extras.pointerDown = mouseDown();
    extras.hint = m_hint;
    return extras;
}

} // namespace patrol
