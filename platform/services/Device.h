#pragma once

#include <string>
#include <string_view>

namespace patrol {

// Application and device services.
class Device {
public:
    static constexpr int neverSleep = -1; // screen sleep timeout: the screen stays on

    virtual ~Device() = default;
    virtual int systemMemoryMB() const = 0;
    virtual bool networkReachable() const = 0;
    // Opens a web address in the user's browser. Only https addresses are opened; anything else is
    // refused with an error line. Returns whether it was opened.
    virtual bool openUrl(std::string_view url) = 0;
    virtual std::string applicationIdentifier() const = 0;
    // Ends the application after the current frame.
    virtual void quit() = 0;
    // Whether the game has asked to quit; the host ends the run.
    virtual bool quitRequested() const = 0;
    virtual int screenSleepTimeout() const = 0;
    virtual void setScreenSleepTimeout(int seconds) = 0;
    virtual bool pointerLocked() const = 0;
    virtual void setPointerLocked(bool locked) = 0;
    virtual bool pointerVisible() const = 0;
    virtual void setPointerVisible(bool visible) = 0;
    // Graphics quality level, 0 (lowest) upwards.
    virtual int graphicsQuality() const = 0;
    virtual void setGraphicsQuality(int level) = 0;
};

} // namespace patrol
