#pragma once

#include "DesktopFixture.h"
#include "desktop/GameWindow.h"
#include "platform/components/Button.h"

#include <SDL.h>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace patrol::test {

// A player made of synthesized input: each step waits until its condition holds, then acts once;
// the window closes a little after the last one.
class RobotPlayer {
public:
    using Condition = std::function<bool(ShippedGame&)>;
    using Action = std::function<void(ShippedGame&)>;

    explicit RobotPlayer(ShippedGame& game) : m_game(game) {}
    RobotPlayer& then(Condition ready, Action act) {
        m_steps.push_back({std::move(ready), std::move(act)});
        return *this;
    }
    // Before each display frame: false closes the window.
    bool operator()(std::uint64_t displayFrame) {
        if (m_next < m_steps.size()) {
            if (m_steps[m_next].ready(m_game)) {
                m_steps[m_next++].act(m_game);
                m_waited = 0;
            } else if (++m_waited > 3000)
                ADD_FAILURE() << "step " << m_next << " never became ready, at display frame "
                              << displayFrame;
            return m_waited <= 3000;
        }
        return ++m_after < 20;
    }
    std::size_t stepsDone() const { return m_next; }

    static void click(glm::vec2 at) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = static_cast<int>(at.x);
        motion.motion.y = static_cast<int>(at.y);
        SDL_PushEvent(&motion);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event button{};
            button.type = type;
            button.button.button = SDL_BUTTON_LEFT;
            button.button.x = motion.motion.x;
            button.button.y = motion.motion.y;
            SDL_PushEvent(&button);
        }
    }
    // A finger going down, moving or up at a point of the 1280 x 720 window.
    static void finger(Uint32 type, SDL_FingerID id, glm::vec2 at) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = 1;
        event.tfinger.fingerId = id;
        event.tfinger.x = at.x / 1280.0f;
        event.tfinger.y = at.y / 720.0f;
        SDL_PushEvent(&event);
    }
    static void key(SDL_Scancode code, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = code;
        SDL_PushEvent(&event);
    }
    // Clicks the middle of a widget as the window lays it out.
    static Action clickOn(std::string path) {
        return [path](ShippedGame& game) { click(game.rect(path).centre()); };
    }
    static Condition shown(std::string path) {
        return [path](ShippedGame& game) {
            SceneObject* found = nullptr;
            game.world().forEachObject([&](SceneObject& o) {
                if (!found && o.path() == path && o.activeInHierarchy()) found = &o;
            });
            const Button* button = found ? found->getComponent<Button>() : nullptr;
            return found && (!button || button->interactable);
        };
    }
    static Condition afterFrames(std::uint64_t frames) {
        auto since = std::make_shared<std::optional<std::uint64_t>>();
        return [frames, since](ShippedGame& game) {
            if (!*since) *since = game.world().clock().frameCount;
            return game.world().clock().frameCount >= **since + frames;
        };
    }

private:
    struct Step {
        Condition ready;
        Action act;
    };
    ShippedGame& m_game;
    std::vector<Step> m_steps;
    std::size_t m_next = 0, m_waited = 0, m_after = 0;
};

// Plays the window's frames while `beforeFrame` (given the display frame's number) says so.
template <class BeforeFrame>
void playWhile(PlayWindow& window, ShippedGame& game, PlayerActions& actions, BeforeFrame&& beforeFrame) {
    window.begin(game.world(), game.headless(), actions);
    for (std::uint64_t displayFrame = 0; beforeFrame(displayFrame) && window.frame(); ++displayFrame) {
    }
}

// A window for a test: its frames of the fixed rate, its sound on the test's dummy device, if any.
inline std::unique_ptr<GameWindow> openWindow(int framesPerDisplayFrame = 1) {
    GameWindow::Options options;
    options.sound = std::getenv("SDL_AUDIODRIVER") != nullptr;
    options.framesPerDisplayFrame = framesPerDisplayFrame;
    std::string error;
    std::unique_ptr<GameWindow> window = GameWindow::open(options, shippedLooks(), error);
    EXPECT_NE(window, nullptr) << error;
    return window;
}

} // namespace patrol::test
