#include "DesktopFixture.h"
#include "WindowRobot.h"
#include "app/PlayCommand.h"
#include "scenario/PlaySession.h"
#include "desktop/AudioOut.h"
#include "desktop/GameWindow.h"
#include "desktop/InterfaceRenderer.h"
#include "desktop/TouchControls.h"
#include "kits/firstperson/Walker.h"
#include "kits/vehicle/MobileControllerType.h"
#include "kits/vehicle/VehicleController.h"
#include "desktop/WindowDevice.h"
#include "platform/components/Button.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <gmock/gmock.h>

namespace patrol::test {
namespace {

TEST(Window, OpensRunsFramesAndCloses) {
    const std::unique_ptr<GameWindow> window = openWindow(2);
    ASSERT_TRUE(window);
    // From the first scene, as `patrol play` starts: the splash starts the ad SDK, whose loads ask
    // the window's device for the network.
    ShippedGame game(bootAt(""), {}, window.get());
    PlaySession session(game.world(), game.headless(), *game.game->timeline, nullptr, "");
    playWhile(*window, game, session, [](std::uint64_t displayFrame) { return displayFrame < 20; });
    EXPECT_EQ(game.world().clock().frameCount, 40u);
    EXPECT_GT(game.headless().ads().callCount("banner.loadAd"), 0);
    EXPECT_GE(session.lines(), 41) << "a line a frame and the ads' closing by hand";
}

// A display that cannot be reached is named, with SDL's own reason, rather than taken for none.
TEST(Window, ADisplayThatCannotBeReachedIsNamedWithSdlsReason) {
    if (std::getenv("SDL_VIDEODRIVER")) GTEST_SKIP() << "the windows open on " << std::getenv("SDL_VIDEODRIVER");
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", ":4095", 1);
    GameWindow::Options options;
    options.sound = false;
    std::string error;
    EXPECT_EQ(GameWindow::open(options, shippedLooks(), error), nullptr);
    EXPECT_THAT(error, ::testing::HasSubstr("cannot reach the display :4095 (DISPLAY): SDL says \"x11 not available\""));
    unsetenv("DISPLAY");
    const std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(GameWindow::open(options, shippedLooks(), error), nullptr);
    EXPECT_THAT(error, ::testing::HasSubstr("DISPLAY and WAYLAND_DISPLAY are not set"));
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
}

TEST(Window, AClickOnPlayOpensTheVehicleScreen) {
    const std::unique_ptr<GameWindow> window = openWindow();
    ASSERT_TRUE(window);
    ShippedGame game(bootAt("ManiMenu"), {{"privacy", 1}}, window.get());
    PlaySession session(game.world(), game.headless(), *game.game->timeline, nullptr, "");
    RobotPlayer robot(game);
    robot.then(RobotPlayer::afterFrames(5), RobotPlayer::clickOn("Canvas/Home/Play"));
    ASSERT_FALSE(game.object("Canvas/Vehicles").activeInHierarchy());
    playWhile(*window, game, session, std::ref(robot));
    EXPECT_TRUE(game.object("Canvas/Vehicles").activeInHierarchy());
    EXPECT_FALSE(game.object("Canvas/Home").activeInHierarchy());
    // A click beside the button presses nothing.
    const std::unique_ptr<GameWindow> otherWindow = openWindow();
    ASSERT_TRUE(otherWindow);
    ShippedGame other(bootAt("ManiMenu"), {{"privacy", 1}}, otherWindow.get());
    PlaySession otherSession(other.world(), other.headless(), *other.game->timeline, nullptr, "");
    RobotPlayer missing(other);
    const ScreenRect play = other.rect("Canvas/Home/Play");
    missing.then(RobotPlayer::afterFrames(5), [play](ShippedGame&) {
        RobotPlayer::click({play.min.x - 10, play.centre().y});
    });
    playWhile(*otherWindow, other, otherSession, std::ref(missing));
    EXPECT_FALSE(other.object("Canvas/Vehicles").activeInHierarchy());
}

// The window's own controls as the window lays them out now.
TouchControls controlsOf(ShippedGame& game) {
    return windowControls(game.world(), game.headless().input(), game.headless().ads(), game.headless().consent(),
                          {1280, 720});
}

glm::vec2 centreOf(ShippedGame& game, TouchControl::Kind kind) {
    const TouchControls controls = controlsOf(game);
    const TouchControl* control = controls.find(kind);
    EXPECT_NE(control, nullptr) << "no control " << int(kind) << " on the screen";
    return control ? control->centre() : glm::vec2(-1.0f);
}

// Each finger is a pointer of its own: one holds GO while another holds the right steering button,
// and on foot one pushes the stick while another drags the view.
TEST(Window, TwoFingersWorkTwoControlsAtOnce) {
    setMobileControllerType(MobileControllerType::TouchScreen);
    {
        const std::unique_ptr<GameWindow> window = openWindow(4);
        ASSERT_TRUE(window);
        ShippedGame game(bootAt("Gameplay", 3), {{"privacy", 1}}, window.get());
        PlaySession session(game.world(), game.headless(), *game.game->timeline, nullptr, "");
        SceneObject& car = game.object("Vehicle0");
        glm::vec3 start{0.0f}, heading{0.0f};
        RobotPlayer robot(game);
        robot.then(RobotPlayer::shown("SkipButtons/Skip3"), RobotPlayer::clickOn("SkipButtons/Skip3"))
            .then([](ShippedGame& g) { return controlsOf(g).set() == TouchControls::Set::Driving; },
                  [&](ShippedGame& g) {
                      start = car.position();
                      heading = car.forward();
                      RobotPlayer::finger(SDL_FINGERDOWN, 1, centreOf(g, TouchControl::Kind::Accelerator));
                      RobotPlayer::finger(SDL_FINGERDOWN, 2, centreOf(g, TouchControl::Kind::SteerRight));
                  })
            .then(RobotPlayer::afterFrames(120), [](ShippedGame& g) {
                RobotPlayer::finger(SDL_FINGERUP, 1, centreOf(g, TouchControl::Kind::Accelerator));
                RobotPlayer::finger(SDL_FINGERUP, 2, centreOf(g, TouchControl::Kind::SteerRight));
            });
        playWhile(*window, game, session, std::ref(robot));
        ASSERT_EQ(robot.stepsDone(), 3u);
        EXPECT_GT(glm::length(car.position() - start), 10.0f) << "the car drove";
        EXPECT_GT(glm::cross(heading, car.forward()).y, 0.2f) << "and turned right as it went";
    }
    {
        const std::unique_ptr<GameWindow> window = openWindow(4);
        ASSERT_TRUE(window);
        ShippedGame game(bootAt("Gameplay", 0), {{"privacy", 1}}, window.get());
        PlaySession session(game.world(), game.headless(), *game.game->timeline, nullptr, "");
        SceneObject& officer = game.object("Posman");
        glm::vec3 start{0.0f}, facing{0.0f};
        glm::vec2 stick{0.0f};
        RobotPlayer robot(game);
        const glm::vec2 dragFrom{640, 250};
        float standing = 0.0f;
        // A click is quicker than a frame: down and up before the game reads JUMP, it still works it.
        robot.then(RobotPlayer::shown("SkipButtons/Skip0"), RobotPlayer::clickOn("SkipButtons/Skip0"))
            .then([](ShippedGame& g) { return controlsOf(g).set() == TouchControls::Set::OnFoot; },
                  [&](ShippedGame& g) {
                      standing = officer.position().y;
                      RobotPlayer::click(centreOf(g, TouchControl::Kind::Jump));
                  })
            .then(RobotPlayer::afterFrames(15),
                  [&](ShippedGame&) { EXPECT_GT(officer.position().y, standing + 0.3f) << "a jump from a click"; })
            .then(RobotPlayer::afterFrames(60),
                  [&](ShippedGame& g) {
                      start = officer.position();
                      facing = officer.forward();
                      stick = centreOf(g, TouchControl::Kind::MoveStick);
                      RobotPlayer::finger(SDL_FINGERDOWN, 1, stick);
                      RobotPlayer::finger(SDL_FINGERMOTION, 1, stick + glm::vec2(0, -100)); // ahead
                      RobotPlayer::finger(SDL_FINGERDOWN, 2, dragFrom);
                  })
            .then(RobotPlayer::afterFrames(2), [&](ShippedGame&) {
                RobotPlayer::finger(SDL_FINGERMOTION, 2, dragFrom + glm::vec2(200, 0)); // the view to the right
            })
            .then(RobotPlayer::afterFrames(60), [&](ShippedGame&) {
                // Four seconds ahead may lead into the get-in, whose camera takes the stick away.
                RobotPlayer::finger(SDL_FINGERUP, 1, stick + glm::vec2(0, -100));
                RobotPlayer::finger(SDL_FINGERUP, 2, dragFrom + glm::vec2(200, 0));
            });
        playWhile(*window, game, session, std::ref(robot));
        ASSERT_EQ(robot.stepsDone(), 6u);
        EXPECT_GT(glm::length(officer.position() - start), 1.5f) << "the officer walked";
        EXPECT_GT(glm::degrees(std::acos(std::clamp(glm::dot(officer.forward(), facing), -1.0f, 1.0f))), 20.0f)
            << "and turned with the drag";
    }
}

// With tilt chosen, the keys or a stick tilt the phone: the mouse held on GO at the screen's right
// drives straight on.
TEST(Window, ThePointersPlaceNeverTilts) {
    setMobileControllerType(MobileControllerType::Gyro);
    const std::unique_ptr<GameWindow> window = openWindow(4);
    ASSERT_TRUE(window);
    ShippedGame game(bootAt("Gameplay", 3), {{"privacy", 1}, {"Tilt", 1}}, window.get());
    std::ostringstream record;
    PlaySession session(game.world(), game.headless(), *game.game->timeline, &record, "");
    const auto mouse = [](Uint32 type, glm::vec2 at) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = static_cast<int>(at.x);
        event.button.y = static_cast<int>(at.y);
        SDL_PushEvent(&event);
    };
    RobotPlayer robot(game);
    robot.then(RobotPlayer::shown("SkipButtons/Skip3"), RobotPlayer::clickOn("SkipButtons/Skip3"))
        .then([](ShippedGame& g) { return controlsOf(g).set() == TouchControls::Set::Driving; },
              [&](ShippedGame& g) {
                  EXPECT_NE(controlsOf(g).find(TouchControl::Kind::TiltGauge), nullptr);
                  mouse(SDL_MOUSEBUTTONDOWN, centreOf(g, TouchControl::Kind::Accelerator));
              })
        .then(RobotPlayer::afterFrames(60),
              [&](ShippedGame& g) { mouse(SDL_MOUSEBUTTONUP, centreOf(g, TouchControl::Kind::Accelerator)); });
    playWhile(*window, game, session, std::ref(robot));
    ASSERT_EQ(robot.stepsDone(), 3u);
    EXPECT_THAT(record.str(), ::testing::HasSubstr("\naxis Throttle 1\n"));
    EXPECT_THAT(record.str(), ::testing::Not(::testing::HasSubstr("axis Steer")));
    setMobileControllerType(MobileControllerType::TouchScreen);
}

// A player who has only the screen: level 0 from its boot to its complete panel through the window's
// own pointer path, the skip and the engine start clicked, the officer walked by the stick on the
// screen and the car driven on its pedals and steering buttons, a finger for each.
class TouchPlayer {
public:
    explicit TouchPlayer(ShippedGame& game) : m_game(game) {}

    bool operator()(std::uint64_t displayFrame) {
        if (displayFrame > 6000) {
            ADD_FAILURE() << "stuck at step " << m_step;
            return false;
        }
        World& world = m_game.world();
        const TouchControls controls = controlsOf(m_game);
        switch (m_step) {
        case 0: // the opening's skip button, clicked
            if (shownObject("SkipButtons/Skip0")) {
                RobotPlayer::click(m_game.rect("SkipButtons/Skip0").centre());
                ++m_step;
            }
            break;
        case 1: // report in, then to the car
            if (walkTo(controls, "Level0/Content/Briefing") && walkTo(controls, "Level0/Content/GetIn")) ++m_step;
            break;
        case 2: // at the wheel: the engine started with a click
            if (controls.set() == TouchControls::Set::Driving && shownObject("DrivingControls/EngineStart")) {
                RobotPlayer::click(m_game.rect("DrivingControls/EngineStart").centre());
                ++m_step;
            }
            break;
        case 3: // out of the yard to the street, the first turn of the way
            if (driveTo(controls, "Town/Routes/Drive0/1", 8.0f)) ++m_step;
            break;
        case 4: // to the market, until the car stops there and the officer gets out
            if (driveTo(controls, "Level0/Markers/Parking")) ++m_step;
            break;
        case 5: // the two stalls on foot
            if (walkTo(controls, "Level0/Content/FruitStall") && walkTo(controls, "Level0/Content/FishStall"))
                ++m_step;
            break;
        case 6:
            if (world.preferences().getInt("Level0") == 1) ++m_step;
            break;
        default:
            return ++m_after < 10;
        }
        return true;
    }
    int step() const { return m_step; }

private:
    bool shownObject(const std::string& path) { return RobotPlayer::shown(path)(m_game); }

    // Pushes the stick towards the object until the officer reaches it (it hides when he does);
    // true once it is hidden.
    bool walkTo(const TouchControls& controls, const std::string& path) {
        if (m_reached.contains(path)) return true;
        const TouchControl* stick = controls.find(TouchControl::Kind::MoveStick);
        if (!shownObject(path)) {
            m_reached.insert(path);
            lift(1);
            return true;
        }
        if (!stick) return false;
        const SceneObject& officer = m_game.object("Posman");
        const Walker* walker = officer.getComponent<Walker>();
        const SceneObject* look = walker->lookObject.get();
        const SceneObject& axes = look ? *look : officer;
        glm::vec3 to = m_game.object(path).position() - officer.position();
        to.y = 0.0f;
        glm::vec3 right = axes.right(), ahead = axes.forward();
        right.y = ahead.y = 0.0f;
        const glm::vec2 local = glm::normalize(glm::vec2(glm::dot(to, glm::normalize(right)),
                                                         glm::dot(to, glm::normalize(ahead))));
        hold(1, stick->centre() + glm::vec2(local.x, -local.y) * stick->radius() * 0.6f);
        return false;
    }

    // GO held and the car steered at the marker by the buttons, until the game takes the car over, or
    // (with `near`) until the car is that near the marker.
    bool driveTo(const TouchControls& controls, const std::string& path, float near = 0.0f) {
        if (controls.set() != TouchControls::Set::Driving) {
            lift(1);
            lift(2);
            return m_drove;
        }
        const TouchControl* go = controls.find(TouchControl::Kind::Accelerator);
        if (!go) return false;
        m_drove = true;
        hold(1, go->centre());
        const SceneObject& car = m_game.object("Vehicle0");
        const glm::vec3 local = glm::inverse(car.rotation()) * (m_game.object(path).position() - car.position());
        if (near > 0.0f && glm::length(glm::vec2(local.x, local.z)) < near) {
            // There: off GO and on the brake until the car stands, to turn from standing.
            lift(1);
            lift(2);
            const TouchControl* brake = controls.find(TouchControl::Kind::Brake);
            const VehicleController* driven = car.getComponent<VehicleController>();
            if (brake && driven && std::fabs(driven->forwardSpeed()) > 0.5f) {
                hold(3, brake->centre());
                return false;
            }
            lift(3);
            return true;
        }
        const float bearing = glm::degrees(std::atan2(local.x, local.z));
        const TouchControl* turn = controls.find(bearing > 0 ? TouchControl::Kind::SteerRight
                                                             : TouchControl::Kind::SteerLeft);
        if (std::fabs(bearing) < 4.0f || !turn)
            lift(2);
        else
            hold(2, turn->centre());
        return false;
    }

    void hold(SDL_FingerID id, glm::vec2 at) {
        auto held = m_fingers.find(id);
        if (held == m_fingers.end()) {
            RobotPlayer::finger(SDL_FINGERDOWN, id, at);
        } else if (glm::length(held->second - at) > 1.0f) {
            // Another button is another touch; the stick's knob slides.
            if (id == 2) {
                RobotPlayer::finger(SDL_FINGERUP, id, held->second);
                RobotPlayer::finger(SDL_FINGERDOWN, id, at);
            } else {
                RobotPlayer::finger(SDL_FINGERMOTION, id, at);
            }
        }
        m_fingers[id] = at;
    }
    void lift(SDL_FingerID id) {
        if (auto held = m_fingers.find(id); held != m_fingers.end()) {
            RobotPlayer::finger(SDL_FINGERUP, id, held->second);
            m_fingers.erase(held);
        }
    }

    ShippedGame& m_game;
    int m_step = 0;
    int m_after = 0;
    bool m_drove = false;
    std::set<std::string> m_reached;
    std::map<SDL_FingerID, glm::vec2> m_fingers;
};

TEST(Window, LevelZeroIsPlayedToItsEndThroughTheWindowsPointersOnly) {
    setMobileControllerType(MobileControllerType::TouchScreen);
    const std::unique_ptr<GameWindow> window = openWindow(4);
    ASSERT_TRUE(window);
    ShippedGame game(bootAt("Gameplay", 0), {{"privacy", 1}}, window.get());
    std::ostringstream record;
    PlaySession session(game.world(), game.headless(), *game.game->timeline, &record, "");
    TouchPlayer player(game);
    playWhile(*window, game, session, std::ref(player));
    EXPECT_EQ(player.step(), 7) << "the step it stopped at";
    EXPECT_EQ(game.world().preferences().getInt("Level0"), 1);
    EXPECT_TRUE(game.object("Panels/Complete").activeInHierarchy());
    // Nothing but the window's input path played it: no line of the recording names the car or the
    // officer.
    EXPECT_THAT(record.str(), ::testing::Not(::testing::HasSubstr("hold ")));
    EXPECT_THAT(record.str(), ::testing::HasSubstr("\naxis Vertical "));
    EXPECT_THAT(record.str(), ::testing::HasSubstr("\naxis Throttle 1\n"));
}

// Esc pauses and, from the pause panel, resumes: it presses the topmost shown button whose shortcut
// is "Escape", never the game's Pause a second time. Losing the window's focus sends the game to
// the background as a phone's leaving does, and coming back resumes it.
TEST(Window, EscPausesAndResumesAndTheFocusSendsTheGameToTheBackground) {
    const std::unique_ptr<GameWindow> window = openWindow(4);
    ASSERT_TRUE(window);
    ShippedGame game(bootAt("Gameplay", 3), {{"privacy", 1}}, window.get());
    std::ostringstream record;
    PlaySession session(game.world(), game.headless(), *game.game->timeline, &record, "");
    const auto focus = [](Uint8 change) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = change;
        SDL_PushEvent(&event);
    };
    const auto escape = [](ShippedGame&) {
        RobotPlayer::key(SDL_SCANCODE_ESCAPE, true);
        RobotPlayer::key(SDL_SCANCODE_ESCAPE, false);
    };
    RobotPlayer robot(game);
    robot.then(RobotPlayer::shown("SkipButtons/Skip3"), RobotPlayer::clickOn("SkipButtons/Skip3"))
        .then(RobotPlayer::afterFrames(30), escape)
        .then(RobotPlayer::afterFrames(8),
              [&](ShippedGame& g) {
                  EXPECT_TRUE(g.object("Panels/Pause").activeInHierarchy()) << "Esc paused";
                  escape(g);
              })
        .then(RobotPlayer::afterFrames(8),
              [&](ShippedGame& g) {
                  EXPECT_FALSE(g.object("Panels/Pause").activeInHierarchy()) << "Esc again resumed";
                  focus(SDL_WINDOWEVENT_FOCUS_LOST);
              })
        .then(RobotPlayer::afterFrames(8), [&](ShippedGame&) { focus(SDL_WINDOWEVENT_FOCUS_GAINED); })
        .then(RobotPlayer::afterFrames(8), [](ShippedGame&) {});
    playWhile(*window, game, session, std::ref(robot));
    ASSERT_EQ(robot.stepsDone(), 6u);
    const std::string lines = record.str();
    const std::size_t pause = lines.find("press Hud/Pause\n"), resume = lines.find("press Panels/Pause/Resume\n");
    ASSERT_NE(pause, std::string::npos) << "Esc pressed the game's Pause";
    ASSERT_NE(resume, std::string::npos) << "then the panel's Resume";
    EXPECT_LT(pause, resume);
    EXPECT_EQ(lines.find("press Hud/Pause\n", pause + 1), std::string::npos) << "and never Pause twice";
    const std::size_t background = lines.find("\npause\n", resume);
    ASSERT_NE(background, std::string::npos) << "the focus lost sends the game to the background";
    EXPECT_NE(lines.find("\nresume\n", background), std::string::npos) << "and its return resumes it";
}

// The consent form waits for the player in the window; a click on Agree is his answer, written
// down as a scenario line.
TEST(Window, TheConsentFormWaitsForThePlayersAnswer) {
    const std::unique_ptr<GameWindow> window = openWindow();
    ASSERT_TRUE(window);
    ShippedGame game(bootAt(""), {}, window.get());
    std::ostringstream record;
    PlaySession session(game.world(), game.headless(), *game.game->timeline, &record, "");
    ASSERT_TRUE(session.run("consent status required"));
    ASSERT_TRUE(session.run("consent form available"));
    const ConsentSimulation& consent = game.headless().consent();
    RobotPlayer robot(game);
    robot
        .then([&](ShippedGame&) { return consent.formOnScreen(); },
              [](ShippedGame&) {})
        .then(RobotPlayer::afterFrames(180), [&](ShippedGame&) {
            EXPECT_TRUE(consent.formOnScreen()) << "the form stays up until the player answers";
            RobotPlayer::click(consentDialogRects({1280, 720}).agree.centre());
        })
        .then([&](ShippedGame&) { return consent.consentStatus() == ConsentStatus::Obtained; },
              [](ShippedGame&) {});
    playWhile(*window, game, session, std::ref(robot));
    EXPECT_EQ(robot.stepsDone(), 3u);
    EXPECT_FALSE(consent.formOnScreen());
    EXPECT_THAT(record.str(), ::testing::HasSubstr("\nconsent answer consent\n"));
}

TEST(Window, CarriesOutWhatTheGameAsksOfTheDevice) {
    const std::unique_ptr<GameWindow> window = openWindow();
    ASSERT_TRUE(window);
    ShippedGame game(bootAt("ManiMenu"), {{"privacy", 1}}, window.get());
    Device& device = game.world().device();
    // SDL keeps the screen awake by default; the window leaves that to the desktop unless told.
    EXPECT_EQ(SDL_IsScreenSaverEnabled() == SDL_TRUE, device.screenSleepTimeout() != Device::neverSleep);
    device.setScreenSleepTimeout(Device::neverSleep);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    device.setScreenSleepTimeout(30);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());

    device.setPointerVisible(false);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    device.setPointerVisible(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    // SDL's offscreen driver (the fallback without Xvfb) has no pointer to hold.
    const bool holdsPointer = std::string_view(SDL_GetCurrentVideoDriver()) != "offscreen";
    device.setPointerLocked(true);
    EXPECT_EQ(SDL_GetRelativeMouseMode() == SDL_TRUE, holdsPointer);
    // The game reads back what it set, as a headless run does, whatever the desktop made of it.
    EXPECT_TRUE(device.pointerLocked());
    device.setPointerLocked(false);
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    // Scenarios still set and read the device as they do headless.
    game.headless().device().settings().networkReachable = false;
    EXPECT_FALSE(device.networkReachable());
}

TEST(WindowDevice, OnlyHttpsLinksReachTheDesktopAndEveryLinkIsRecorded) {
    LogHub log;
    log.capture();
    std::vector<std::string> handedOver;
    // The callback takes the place of the desktop's link opener, so the test sees what would be
    // opened and no browser starts.
    WindowDevice device(log, {}, [&](const std::string& url) { handedOver.push_back(url); });
    EXPECT_TRUE(device.openUrl("https://example.com/privacy?id=1"));
    for (const char* refused :
         {"http://example.com", "file:///etc/passwd", "https://example.com/a b", "javascript:alert(1)", ""})
        EXPECT_FALSE(device.openUrl(refused)) << refused;
    EXPECT_THAT(handedOver, ::testing::ElementsAre("https://example.com/privacy?id=1"));
    // The device's own list holds just the link that was let through; a refused one shows up in
    // the log instead, as the next check finds.
    EXPECT_EQ(device.openedUrls(), handedOver);
    EXPECT_TRUE(log.contains("refused to open \"file:///etc/passwd\""));
}

TEST(Window, TheGamesMasterVolumeIsTheSoundOutputs) {
    const std::unique_ptr<GameWindow> window = openWindow();
    ASSERT_TRUE(window);
    if (!window->audioOut()) GTEST_SKIP() << "no audio device (SDL_AUDIODRIVER is not set)";
    // A player who turned the sound right down: the menu sets the master volume from the stored
    // "Volume" (here missing, so 0) as it loads.
    ShippedGame game(bootAt("ManiMenu"), {{"privacy", 1}, {"Once", 1}}, window.get());
    EXPECT_EQ(window->audioOut()->masterVolume(), 0.0f);
    // A quarter is exact in binary floating point, so the volume can be compared for equality on
    // both sides.
    game.world().audio().setMasterVolume(0.25f);
    EXPECT_EQ(window->audioOut()->masterVolume(), 0.25f);
    EXPECT_EQ(game.world().audio().masterVolume(), 0.25f);
}

TEST(AudioOut, TheMixIsAtTheMasterVolumeWithinSilenceAndFull) {
    // Each call mixes a fresh voice from its beginning, 960 samples for each of two channels or 20
    // ms at 48000 a second, so the peaks differ only by the master volume.
    const auto loudest = [](float master) {
        std::vector<AudioOut::Voice> voices(1); // a beep, 0.2 at its loudest
        std::vector<float> out(2 * 960);
        AudioOut::mix(voices, out.data(), 960, 48000, master);
        float peak = 0;
        for (float sample : out)
            peak = std::max(peak, std::abs(sample));
        return peak;
    };
    // Checked first because the cases below are shares of it: if the full mix were silent, every
    // share would be 0 and silence would pass them all.
    const float full = loudest(1.0f);
    ASSERT_NEAR(full, 0.2f, 0.01f);
    // A master of 0.5 should halve the peak, from 0.2 to 0.1. Values outside 0 to 1 are held to
    // the nearer end, so 2 sounds like 1 and -1 like 0, and a value that is not a number gives
    // silence.
    const struct {
        float master, share;
    } cases[] = {{0.5f, 0.5f}, {0.0f, 0.0f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {std::nanf(""), 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(loudest(c.master), c.share * full, 1e-4f) << "master " << c.master;
}

// Read as binary so that the bytes stay as they are. A file that cannot be opened gives an empty
// string, which is why the caller checks that the trace is not empty.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The trace's events: its lines but the header and the end record.
std::string events(const std::string& trace) {
    std::istringstream lines(trace);
    std::string line, kept;
    while (std::getline(lines, line))
        if (line.find("\"kind\":\"header\"") == std::string::npos &&
            line.find("\"kind\":\"end\"") == std::string::npos)
            kept += line + "\n";
    return kept;
}

struct Written {
    const char* name;
    const char* record; // in the test's folder, or a path of its own
    const char* trace;
    int exitCode;
    const char* says;
};

// `patrol play` says where the session is only when all of it is there: a full disk fails it, as it
// fails `patrol run`, with the system's reason.
TEST(Window, PlayFailsWhenItsRecordingOrTraceCannotBeWrittenToTheEnd) {
    const Written cases[] = {
        {"a recording written", "session.scenario", "", 0, "play: the session is in "},
        {"a recording on a full disk", "/dev/full", "", 2,
         "play: the recording /dev/full could not be written to the end (No space left on device): it lacks "
         "lines of the session's "},
        {"a trace on a full disk", "", "/dev/full", 2,
         "play: the trace file \"/dev/full\" could not be written to the end (No space left on device)\n"},
    };
    for (const Written& given : cases) {
        SCOPED_TRACE(given.name);
        ScratchFolder work("patrol-play-test");
        PlayOptions options;
        options.run = bootAt("");
        options.run.contentDir = defaultContentDir();
        options.run.dataDir = work.path();
        options.run.quiet = true;
        options.run.trace = given.trace;
        options.record = *given.record ? work.path() / given.record : std::filesystem::path();
        options.window.framesPerDisplayFrame = 1;
        options.window.sound = false;
        options.displayFrames = 30;
        std::ostringstream out, err;
        EXPECT_EQ(playGame(options, out, err, patrolDesktopModule()), given.exitCode) << err.str();
        EXPECT_THAT(err.str(), ::testing::HasSubstr(given.says));
    }
}

TEST(Window, ASessionRecordedInTheWindowReplaysHeadlessToTheSameTrace) {
    // The level screen has level 3 open, so a player drives soon after the menu.
    const std::map<std::string, int> keys{{"privacy", 1}, {"Level2", 1}};
    ScratchFolder work("patrol-replay-test");
    const std::filesystem::path recording = work.path() / "session.scenario";
    const std::filesystem::path windowTrace = work.path() / "window.trace";
    const std::filesystem::path replayTrace = work.path() / "replay.trace";
    std::uint64_t frames = 0;
    {
        const std::unique_ptr<GameWindow> window = openWindow(3);
        ASSERT_TRUE(window);
        RunOptions options = bootAt("ManiMenu");
        options.trace = windowTrace;
        ShippedGame game(options, keys, window.get());
        std::ofstream record(recording);
        PlaySession session(game.world(), game.headless(), *game.game->timeline, &record, "recorded by the replay test");
        RobotPlayer robot(game);
        robot.then(RobotPlayer::shown("Canvas/Home/Play"), RobotPlayer::clickOn("Canvas/Home/Play"))
            .then(RobotPlayer::shown("Canvas/Vehicles/Owned/Mode"),
                  RobotPlayer::clickOn("Canvas/Vehicles/Owned/Mode"))
            .then(RobotPlayer::shown("Canvas/Levels/Level3"), RobotPlayer::clickOn("Canvas/Levels/Level3"))
            .then(RobotPlayer::shown("SkipButtons/Skip3"), RobotPlayer::clickOn("SkipButtons/Skip3"))
            .then(RobotPlayer::shown("DriveCamera"),
                  [](ShippedGame&) { RobotPlayer::key(SDL_SCANCODE_W, true); })
            .then(RobotPlayer::afterFrames(90), [](ShippedGame&) { RobotPlayer::key(SDL_SCANCODE_D, true); })
            .then(RobotPlayer::afterFrames(40),
                  [](ShippedGame&) {
                      RobotPlayer::key(SDL_SCANCODE_D, false);
                      RobotPlayer::key(SDL_SCANCODE_SPACE, true);
                  })
            .then(RobotPlayer::afterFrames(30), [](ShippedGame&) {
                RobotPlayer::key(SDL_SCANCODE_W, false);
                RobotPlayer::key(SDL_SCANCODE_SPACE, false);
            });
        playWhile(*window, game, session, std::ref(robot));
        ASSERT_EQ(robot.stepsDone(), 8u);
        EXPECT_EQ(game.world().activeScene().name, "Gameplay");
        EXPECT_GT(game.object("Vehicle0").position().z, 10.0f) << "the car was driven";
        frames = game.world().clock().frameCount;
    }
    const std::string recorded = readFile(recording);
    EXPECT_NE(recorded.find("press Canvas/Levels/Level3\n"), std::string::npos) << recorded.substr(0, 2000);
    EXPECT_NE(recorded.find("\naxis Throttle 1\n"), std::string::npos) << "the car drives by named axes";

    ScratchFolder replayData("patrol-replay-data");
    ShippedGame::storeKeys(replayData.path(), keys);
    const std::string command =
        std::string(PATROL_BINARY_DIR) + "/patrol run --quiet --scene ManiMenu --data-dir " +
        replayData.path().string() + " --script " + recording.string() + " --trace " + replayTrace.string() +
        " > " + (work.path() / "replay.out").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(work.path() / "replay.out");
    // The header names each run's own files and the end record how each ended (a closed window, a
    // finished script); every event between them must be the same.
    const std::string inWindow = events(readFile(windowTrace)), replayed = events(readFile(replayTrace));
    EXPECT_GT(frames, 800u);
    ASSERT_FALSE(inWindow.empty());
    if (inWindow != replayed) {
        std::istringstream a(inWindow), b(replayed);
        std::string lineA, lineB;
        int number = 0;
        while (std::getline(a, lineA) && std::getline(b, lineB) && lineA == lineB)
            ++number;
        FAIL() << "the traces part at line " << number + 1 << ":\n  window: " << lineA
               << "\n  replay: " << lineB;
    }
}

} // namespace
} // namespace patrol::test
