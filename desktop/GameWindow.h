#pragma once

#include "desktop/DesktopModule.h"
#include "desktop/WorldPainter.h"

#include <memory>
#include <string>

namespace patrol {

class AudioOut;
class GlWindow;
class Looks;

// The game in a window: every display frame hands the player's input over as actions, steps the
// world one frame of the time the last picture took (measured, as a phone's frame loop does),
// draws it and plays its sound. Ends when the window is closed or the game quits.
class GameWindow final : public PlayWindow {
public:
    // Null, with `error` saying why, when no window can be opened: no display (SDL falls back to
    // drawing nowhere unless SDL_VIDEODRIVER asks for that), or no OpenGL 3.3.
    static std::unique_ptr<GameWindow> open(const Options& options, const Looks& looks, std::string& error);
    ~GameWindow() override;

    void plugInto(HostContext& host, HeadlessHost& headless, HostServices& services) override;
    void play(World& world, HeadlessHost& headless, PlayerActions& actions,
              const FrameHook& beforeFrame = {}) override;

    // The sound output, null when muted or when there is no audio device.
    const AudioOut* audioOut() const { return m_audio.get(); }

private:
    GameWindow(const Options& options, std::unique_ptr<GlWindow> window, const Looks& looks);

    Options m_options;
    // The painter's drawing objects live in the window's OpenGL context: made after it, gone before.
    std::unique_ptr<GlWindow> m_window;
    WorldPainter m_painter;
    std::shared_ptr<AudioOut> m_audio; // shared with the world's audio service
};

} // namespace patrol
