/*
 * Each override calls the headless version first, so the request is recorded before SDL or the
 * link callback acts on it. The getters are inherited and answer from that record, not from SDL.
 */
#include "desktop/WindowDevice.h"

#include <SDL.h>

namespace patrol {

WindowDevice::WindowDevice(Log& log, Settings settings, std::function<void(const std::string&)> openLink)
    : HeadlessDevice(log, std::move(settings)), m_openLink(std::move(openLink)) {
    // Passing the recorded values back through the setters leaves the record as it was and brings
    // SDL into line with it. The base is already built here, so these calls reach this class's
    // overrides.
    setScreenSleepTimeout(screenSleepTimeout());
    setPointerLocked(pointerLocked());
    setPointerVisible(pointerVisible());
}

bool WindowDevice::openUrl(std::string_view url) {
    // The headless device refuses anything but https, so nothing else reaches the desktop.
    if (!HeadlessDevice::openUrl(url)) return false;
    m_openLink(std::string(url));
    return true;
}

void WindowDevice::setScreenSleepTimeout(int seconds) {
    HeadlessDevice::setScreenSleepTimeout(seconds);
    if (seconds == neverSleep)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

void WindowDevice::setPointerLocked(bool locked) {
    HeadlessDevice::setPointerLocked(locked);
    SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
}

void WindowDevice::setPointerVisible(bool visible) {
    HeadlessDevice::setPointerVisible(visible);
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace patrol
