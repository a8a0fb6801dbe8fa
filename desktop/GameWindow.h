#pragma once

#include "desktop/DesktopModule.h"
#include "desktop/WorldPainter.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <memory>
#include <string>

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

private:
    GameWindow(const Options& options, std::unique_ptr<GlWindow> window, const Looks& looks);

    void toggleFullscreen();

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
