#pragma once

#include "platform/services/AdSdk.h"

#include <string>
#include <string_view>

namespace patrol {

class SceneObject;

// Everything a player does in the window, as the window hands it over: each call acts on the world
// between frames, the way a scenario line does, so that a session can be written down and played
// again headless to the same trace.
class PlayerActions {
public:
    virtual ~PlayerActions() = default;

    virtual void press(SceneObject& button) = 0;
    virtual void slide(SceneObject& slider, float value) = 0;
    // One of the player's axes by the name the game reads it by (`Input::Names`: "Throttle",
    // "Horizontal", ...), held until changed.
    virtual void axis(std::string_view name, float value) = 0;
    // The look in the next frame: degrees to the right and up.
    virtual void look(float right, float up) = 0;
    // One of the player's buttons by its name ("Jump", "Crouch", ...) going down or up.
    virtual void button(std::string_view name, bool held) = 0;
    // Notches of the scroll wheel in the next frame, positive away from the player.
    virtual void scroll(float notches) = 0;
    // Closes the full-screen ad; a rewarded one counts as watched when `watched`.
    virtual void closeAd(bool rewarded, bool watched) = 0;
    virtual void tapBanner(AdPosition position) = 0;
    // Answers the consent form on screen: consenting, or closing it without consent.
    virtual void answerConsent(bool consent) = 0;
    // The application going to the background and coming back.
    virtual void applicationPaused(bool paused) = 0;
    // One frame of the world, `seconds` long.
    virtual void frame(float seconds) = 0;
    // An edit of the level as its line ("move Level0/Content/Briefing 4 0 -4", docs/editor.md):
    // empty, or why the edit was refused (then nothing changed and nothing is recorded).
    virtual std::string edit(const std::string& line) = 0;
};

} // namespace patrol
