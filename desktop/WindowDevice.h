#pragma once

#include "engine/HeadlessDevice.h"

#include <functional>
#include <string>

namespace patrol {

// The device as the window has it: what a headless run records is still recorded (the links
// opened, the settings scenarios fix), so a session replays headless to the same trace, and the
// window carries it out besides: links open in the desktop's browser, a locked pointer is held in
// the window and hidden, a hidden pointer is hidden, and a screen told never to sleep keeps the
// desktop's screen saver off.
class WindowDevice final : public HeadlessDevice {
public:
    // `openLink` hands an https address to the desktop (SDL_OpenURL unless a test listens). Made
    // once the window is open, it shows the device's first state at once: the screen saver is the
    // desktop's own until the game says otherwise.
    WindowDevice(Log& log, Settings settings, std::function<void(const std::string&)> openLink);

    bool openUrl(std::string_view url) override;
    void setScreenSleepTimeout(int seconds) override;
    void setPointerLocked(bool locked) override;
    void setPointerVisible(bool visible) override;

private:
    std::function<void(const std::string&)> m_openLink;
};

} // namespace patrol
