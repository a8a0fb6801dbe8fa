#include "desktop/PlayerInput.h"

#include "desktop/LiveCamera.h"
#include "engine/HeadlessHost.h"
#include "engine/World.h"
#include "kits/firstperson/PlayerControls.h"
#include "kits/firstperson/Walker.h"
#include "kits/vehicle/VehicleController.h"
#include "platform/components/Button.h"
#include "platform/components/Camera.h"
#include "platform/components/Slider.h"
#include "scenario/PlayerActions.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace patrol {

namespace {

constexpr float mouseDegreesPerPixel = 0.15f;
constexpr float keyDegreesPerSecond = 90.0f;
constexpr float stickDegreesPerSecond = 120.0f;

// The officer's buttons on the keyboard, by the names the first-person kit reads them by.
constexpr std::array<std::pair<SDL_Scancode, std::string_view>, 12> officerButtons{{
    {SDL_SCANCODE_SPACE, PlayerControls::Names::jump},
    {SDL_SCANCODE_C, PlayerControls::Names::crouch},
    {SDL_SCANCODE_X, PlayerControls::Names::prone},
    {SDL_SCANCODE_LSHIFT, PlayerControls::Names::sprint},
    {SDL_SCANCODE_Q, PlayerControls::Names::leanLeft},
    {SDL_SCANCODE_E, PlayerControls::Names::leanRight},
    {SDL_SCANCODE_LCTRL, PlayerControls::Names::fire},
    {SDL_SCANCODE_LALT, PlayerControls::Names::aim},
    {SDL_SCANCODE_F, PlayerControls::Names::use},
    {SDL_SCANCODE_V, PlayerControls::Names::toggleCamera},
    {SDL_SCANCODE_R, PlayerControls::Names::switchWeapon},
    {SDL_SCANCODE_G, PlayerControls::Names::grenade},
}};

float axis(Sint16 value) {
    const float v = static_cast<float>(value) / 32767.0f;
    return std::fabs(v) < 0.15f ? 0.0f : std::clamp(v, -1.0f, 1.0f);
}

// The first shown button of this name that takes presses.
SceneObject* shownButton(World& world, std::string_view name) {
    SceneObject* found = nullptr;
    world.forEachObject([&](SceneObject& object) {
        if (found || object.name() != name || !object.activeInHierarchy()) return;
        if (const Button* button = object.getComponent<Button>();
            button && button->enabled() && button->interactable)
            found = &object;
    });
    return found;
}

bool onTouchControls(const TouchControls& touch, glm::vec2 point) {
    const float reach = touch.wheelRadius * 1.3f;
    if (touch.type == MobileControllerType::SteeringWheel && glm::length(point - touch.wheelCentre) < reach)
        return true;
    if (touch.type == MobileControllerType::TouchScreen &&
        (touch.left.contains(point) || touch.right.contains(point)))
        return true;
    return touch.accelerator.contains(point) || touch.brake.contains(point);
}

} // namespace

PlayerInput::~PlayerInput() {
    if (m_controller) SDL_GameControllerClose(m_controller);
}

void PlayerInput::handle(const SDL_Event& event, World& world, PlayerActions& actions, glm::vec2 screen,
                         glm::vec2 window) {
    const glm::vec2 toScreen = window.x > 0 && window.y > 0 ? screen / window : glm::vec2(1.0f);
    switch (event.type) {
    case SDL_KEYDOWN:
        if (event.key.repeat) break;
        m_keys.insert(event.key.keysym.scancode);
        if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
            SceneObject* pause = shownButton(world, "Pause");
            if (!pause) pause = shownButton(world, "Resume");
            if (pause) actions.press(*pause);
        }
        if (event.key.keysym.scancode == SDL_SCANCODE_F1) m_developerOverlay = !m_developerOverlay;
        break;
    case SDL_KEYUP:
        m_keys.erase(event.key.keysym.scancode);
        break;
    case SDL_MOUSEMOTION:
        m_pointer = glm::vec2(event.motion.x, event.motion.y) * toScreen;
        if (m_looking || SDL_GetRelativeMouseMode())
            m_look += glm::vec2(event.motion.xrel, event.motion.yrel);
        if (SceneObject* slider = m_sliding.get()) {
            const InterfaceTarget target =
                interfaceTargetAt(world, &m_headless.ads(), &m_headless.consent(), m_pointer, screen);
            if (target.object == slider) actions.slide(*slider, target.sliderValue);
        }
        break;
    case SDL_MOUSEWHEEL:
        m_scroll += static_cast<float>(event.wheel.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
        m_pointer = glm::vec2(event.button.x, event.button.y) * toScreen;
        if (event.button.button == SDL_BUTTON_RIGHT) m_looking = true;
        if (event.button.button == SDL_BUTTON_LEFT) pointerDown(world, actions, screen);
        break;
    case SDL_MOUSEBUTTONUP:
        m_pointer = glm::vec2(event.button.x, event.button.y) * toScreen;
        if (event.button.button == SDL_BUTTON_RIGHT) m_looking = false;
        if (event.button.button == SDL_BUTTON_LEFT) pointerUp(world, actions, screen);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        if (!m_controller) m_controller = SDL_GameControllerOpen(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (m_controller &&
            SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m_controller)) == event.cdevice.which) {
            SDL_GameControllerClose(m_controller);
            m_controller = nullptr;
            m_stickX = m_leftTrigger = m_rightTrigger = m_lookStickX = m_lookStickY = 0;
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        switch (event.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            m_stickX = axis(event.caxis.value);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            m_lookStickX = axis(event.caxis.value);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            m_lookStickY = axis(event.caxis.value);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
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
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START) {
            SDL_Event escape{};
            escape.type = SDL_KEYDOWN;
            escape.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
            handle(escape, world, actions, screen, window);
            m_keys.erase(SDL_SCANCODE_ESCAPE);
        }
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_B) m_keys.insert(SDL_SCANCODE_SPACE);
        break;
    case SDL_CONTROLLERBUTTONUP:
        if (event.cbutton.button == SDL_CONTROLLER_BUTTON_B) m_keys.erase(SDL_SCANCODE_SPACE);
        break;
    default:
        break;
    }
}

void PlayerInput::pointerDown(World& world, PlayerActions& actions, glm::vec2 screen) {
    m_pointerDown = true;
    m_onTouchControls = m_touch && !m_headless.ads().fullScreen() && !m_headless.consent().formOnScreen() &&
                        onTouchControls(*m_touch, m_pointer);
    if (m_onTouchControls) return;
    m_pressed = interfaceTargetAt(world, &m_headless.ads(), &m_headless.consent(), m_pointer, screen);
    m_pressedObject = m_pressed.object;
    if (m_pressed.kind == InterfaceTarget::Kind::Slider &&
        m_pressed.object->getComponent<Slider>()->isActiveAndEnabled()) {
        m_sliding = m_pressed.object;
        actions.slide(*m_pressed.object, m_pressed.sliderValue);
    }
}

void PlayerInput::pointerUp(World& world, PlayerActions& actions, glm::vec2 screen) {
    m_pointerDown = false;
    m_sliding = {};
    if (std::exchange(m_onTouchControls, false)) return;
    const InterfaceTarget released =
        interfaceTargetAt(world, &m_headless.ads(), &m_headless.consent(), m_pointer, screen);
    // A press is a release on what was pressed, as on a phone.
    if (released.kind != m_pressed.kind || released.object != m_pressedObject.get()) return;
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
    m_pressed = {};
}

PlayerInput::Drive PlayerInput::drivingInput(glm::vec2 screen, float seconds) {
    Drive drive;
    const bool ahead = held(SDL_SCANCODE_W) || held(SDL_SCANCODE_UP);
    const bool back = held(SDL_SCANCODE_S) || held(SDL_SCANCODE_DOWN);
    const float turn = float(held(SDL_SCANCODE_D) || held(SDL_SCANCODE_RIGHT)) -
                       float(held(SDL_SCANCODE_A) || held(SDL_SCANCODE_LEFT));
    // Keys turn the wheel in over a quarter of a second and let it come back a little faster.
    const float rate = (turn == 0.0f ? 6.0f : 4.0f) * seconds;
    m_steer = turn > m_steer ? std::min(m_steer + rate, turn) : std::max(m_steer - rate, turn);
    drive.throttle = float(ahead) - float(back);
    drive.brake = held(SDL_SCANCODE_SPACE) ? 1.0f : 0.0f;
    drive.steer = m_steer;
    if (m_stickX != 0.0f) drive.steer = m_stickX;
    if (m_rightTrigger > 0.0f || m_leftTrigger > 0.0f) drive.throttle = m_rightTrigger - m_leftTrigger;

    if (m_touch) {
        const TouchControls& touch = *m_touch;
        if (m_pointerDown && m_onTouchControls) {
            if (touch.accelerator.contains(m_pointer)) drive.throttle = 1.0f;
            if (touch.brake.contains(m_pointer)) drive.brake = 1.0f;
            if (touch.type == MobileControllerType::TouchScreen) {
                if (touch.left.contains(m_pointer)) drive.steer = -1.0f;
                if (touch.right.contains(m_pointer)) drive.steer = 1.0f;
            } else if (touch.type == MobileControllerType::SteeringWheel &&
                       glm::length(m_pointer - touch.wheelCentre) < touch.wheelRadius * 1.3f) {
                const glm::vec2 from = m_pointer - touch.wheelCentre;
                drive.steer = std::clamp(std::atan2(from.x, -from.y) / glm::half_pi<float>(), -1.0f, 1.0f);
            }
        }
        // Tilting the phone: the mouse's place across the window, unless the stick tilts it.
        if (touch.type == MobileControllerType::Gyro && m_stickX == 0.0f && m_pointer.x >= 0.0f)
            drive.steer = std::clamp((m_pointer.x - screen.x * 0.5f) / (screen.x * 0.35f), -1.0f, 1.0f);
    }
    return drive;
}

void PlayerInput::act(World& world, PlayerActions& actions, glm::vec2 screen, float seconds) {
    const Camera* camera = liveCamera(world);
    VehicleController* car = drivenCar(camera);
    if (car && !car->enabled()) car = nullptr;
    Walker* walker = walkingOfficer(camera);

    // Hands off a car the camera left.
    if (SceneObject* last = m_lastCar.get(); last && (!car || &car->object() != last))
        if (VehicleController* previous = last->getComponent<VehicleController>();
            previous && (previous->throttle != 0.0f || previous->brake != 0.0f || previous->steer != 0.0f))
            actions.drive(*last, 0.0f, 0.0f, 0.0f);
    m_lastCar = car ? &car->object() : nullptr;

    if (car) {
        if (!m_touch || m_touch->type != mobileControllerType())
            m_touch.emplace(mobileControllerType(), screen);
        const Drive drive = drivingInput(screen, seconds);
        m_shown = drive;
        if (drive.throttle != car->throttle || drive.brake != car->brake || drive.steer != car->steer)
            actions.drive(car->object(), drive.throttle, drive.brake, drive.steer);
    } else {
        m_touch.reset();
        m_steer = 0.0f;
    }

    // Hands off an officer the camera left: his walking and his buttons let go.
    if (SceneObject* last = m_lastWalker.get(); last && (!walker || &walker->object() != last)) {
        if (m_walking != glm::vec2(0.0f)) actions.walk(*last, 0.0f, 0.0f);
        for (const std::string_view button : m_buttonsDown)
            actions.button(button, false);
        m_walking = glm::vec2(0.0f);
        m_buttonsDown.clear();
    }
    m_lastWalker = walker ? &walker->object() : nullptr;

    if (walker) {
        const float x = float(held(SDL_SCANCODE_D)) - float(held(SDL_SCANCODE_A)) + m_stickX;
        const float z =
            float(held(SDL_SCANCODE_W)) - float(held(SDL_SCANCODE_S)) + m_rightTrigger - m_leftTrigger;
        const glm::vec2 walking(std::clamp(x, -1.0f, 1.0f), std::clamp(z, -1.0f, 1.0f));
        if (walking != m_walking) actions.walk(walker->object(), walking.x, walking.y);
        m_walking = walking;

        const float keyTurn = (float(held(SDL_SCANCODE_RIGHT)) - float(held(SDL_SCANCODE_LEFT))) *
                              keyDegreesPerSecond * seconds;
        const float keyTilt =
            (float(held(SDL_SCANCODE_DOWN)) - float(held(SDL_SCANCODE_UP))) * keyDegreesPerSecond * seconds;
        const glm::vec2 turn = m_look * mouseDegreesPerPixel +
                               glm::vec2(keyTurn + m_lookStickX * stickDegreesPerSecond * seconds,
                                         keyTilt + m_lookStickY * stickDegreesPerSecond * seconds);
        // Down the screen is down the view.
        if (turn != glm::vec2(0.0f)) actions.look(turn.x, -turn.y);
        if (m_scroll != 0.0f) actions.scroll(m_scroll);

        for (const auto& [key, button] : officerButtons) {
            const bool down = held(key);
            const auto known = std::find(m_buttonsDown.begin(), m_buttonsDown.end(), button);
            if (down == (known != m_buttonsDown.end())) continue;
            actions.button(button, down);
            if (down)
                m_buttonsDown.push_back(button);
            else
                m_buttonsDown.erase(known);
        }
    }
    m_scroll = 0.0f;
    m_look = glm::vec2(0.0f);
}

InterfaceRenderer::Extras PlayerInput::extras(glm::vec2) const {
    InterfaceRenderer::Extras extras;
    extras.touch = m_touch ? &*m_touch : nullptr;
    extras.steer = m_shown.steer;
    extras.throttle = m_shown.throttle;
    extras.brake = m_shown.brake;
    extras.pointer = m_pointer;
    extras.pointerDown = m_pointerDown;
    return extras;
}

} // namespace patrol
