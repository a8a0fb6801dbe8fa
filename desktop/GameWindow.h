#pragma once

#include "desktop/DesktopModule.h"
#include "desktop/WorldPainter.h"
#include "platform/components/Layout.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace patrol {

class AudioOut;
class EditorMode;
class GlWindow;
class Looks;
class PlayerInput;

// The game in a window: every display frame hands the player's input over as actions, steps the
// world one frame of the time the last picture took (measured, as a phone's frame loop does),
// draws it and plays its sound. Ends when the window is closed or the game quits. F11 and
// Alt+Enter toggle fullscreen at the display's own size; losing the focus sends the game to the
// background, as a phone does when the player leaves it, and coming back resumes it.
class GameWindow final : public PlayWindow {
public:
    // Null, with `error` saying why, when no window can be opened: no display (SDL falls back to
    // drawing nowhere unless SDL_VIDEODRIVER asks for that), or no OpenGL 3.3.
    static std::unique_ptr<GameWindow> open(const Options& options, const Looks& looks, std::string& error);
    ~GameWindow() override;

    void plugInto(HostContext& host, HeadlessHost& headless, HostServices& services) override;
    void begin(World& world, HeadlessHost& headless, PlayerActions& actions) override;
    void allowEditing(const LevelEditing& editing) override { m_editing = editing; }
    bool frame() override;
    void waitForNextFrame() override;

    // The editor, once begin has made it (editing allowed), else null.
    const EditorMode* editor() const { return m_editor.get(); }
    // The sound output, null when muted or when there is no audio device.
    const AudioOut* audioOut() const { return m_audio.get(); }
    // Where `name` is drawn now, in the window's own units (those of its size and of mouse events),
    // for a player driven by a program: a shown widget by its path ("Canvas/Play"), "ad close",
    // "consent agree", "consent decline", or an on-screen control by its caption ("control GO"; the
    // move stick and the wheel are "control stick" and "control wheel").
    // None when it is not on the screen, or is under the consent form or a full-screen ad.
    std::optional<ScreenRect> whereIs(std::string_view name) const;
    // Where the object at `path` ("Posman/FirstPersonCamera") stands in the world, for the same
    // player: its position, and its own right and forward along the ground. None when no object of
    // the scene is there or it is hidden.
    struct Placement {
        glm::vec3 position;
        glm::vec2 right, ahead; // x and z of the object's own axes
    };
    std::optional<Placement> placeOf(std::string_view path) const;

private:
    GameWindow(const Options& options, std::unique_ptr<GlWindow> window, const Looks& looks);

    void toggleFullscreen();
    ScreenRect toWindow(const ScreenRect& pixels) const; // from drawable pixels

    Options m_options;
    const Looks& m_looks;
    // The painter's drawing objects live in the window's OpenGL context: made after it, gone before.
    std::unique_ptr<GlWindow> m_window;
    WorldPainter m_painter;
    std::shared_ptr<AudioOut> m_audio; // shared with the world's audio service
    World* m_world = nullptr;
    HeadlessHost* m_headless = nullptr;
    PlayerActions* m_actions = nullptr;
    std::unique_ptr<PlayerInput> m_input;
    LevelEditing m_editing;
    std::unique_ptr<EditorMode> m_editor; // when editing is allowed
    std::uint64_t m_lastCounter = 0;  // when the last frame began, in SDL's performance counts
    double m_displaySeconds = 1.0 / 60.0;
    bool m_paused = false;  // sent to the background by a loss of focus
    bool m_closed = false;
    glm::ivec2 m_windowedSize{0}; // the window's size before it went fullscreen
};

} // namespace patrol
