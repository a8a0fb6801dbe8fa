/*
 * Answers the game's questions to the device and the audio from plain fields, without touching the
 * real machine. Most setters store the value as given, and the matching getter returns it from
 * then on. Opening a link is the exception: it checks the address first and keeps a list of those
 * it accepted.
 */
#pragma once

#include "platform/services/Audio.h"
#include "platform/services/Device.h"

#include <string>
#include <vector>

namespace patrol {

class Log;

// The device as a headless run sees it: settings that tests and scenarios fix, and a record of what
// the game asked of it.
class HeadlessDevice : public Device {
public:
    struct Settings {
        int systemMemoryMB = 4096;
        bool networkReachable = true;
        std::string applicationIdentifier = "com.patrol.policechase";
    };

    HeadlessDevice(Log& log, Settings settings) : m_log(log), m_settings(std::move(settings)) {}

    int systemMemoryMB() const override { return m_settings.systemMemoryMB; }
    bool networkReachable() const override { return m_settings.networkReachable; }
    bool openUrl(std::string_view url) override;
    std::string applicationIdentifier() const override { return m_settings.applicationIdentifier; }
    // Only raises a flag, which nothing in this class lowers again; stopping is up to whoever
    // reads `quitRequested()`.
    void quit() override { m_quitRequested = true; }
    int screenSleepTimeout() const override { return m_screenSleepTimeout; }
    void setScreenSleepTimeout(int seconds) override { m_screenSleepTimeout = seconds; }
    bool pointerLocked() const override { return m_pointerLocked; }
    void setPointerLocked(bool locked) override { m_pointerLocked = locked; }
    bool pointerVisible() const override { return m_pointerVisible; }
    void setPointerVisible(bool visible) override { m_pointerVisible = visible; }
    int graphicsQuality() const override { return m_graphicsQuality; }
    void setGraphicsQuality(int level) override { m_graphicsQuality = level; }

    // Gives access to the live settings, not a copy: after `settings().networkReachable = false`,
    // the next `networkReachable()` call returns false.
    Settings& settings() { return m_settings; }
    // Oldest first, with repeats kept; a refused address is not in it.
    const std::vector<std::string>& openedUrls() const { return m_openedUrls; }
    bool quitRequested() const override { return m_quitRequested; }

private:
    // Held by reference, so the log must outlive the device.
    Log& m_log;
    Settings m_settings;
    std::vector<std::string> m_openedUrls;
    bool m_quitRequested = false;
    int m_screenSleepTimeout = 0;
    bool m_pointerLocked = false;
    bool m_pointerVisible = true;
    int m_graphicsQuality = 2;
};

class HeadlessAudio : public Audio {
public:
    float masterVolume() const override { return m_masterVolume; }
    void setMasterVolume(float volume) override { m_masterVolume = volume; }

private:
    float m_masterVolume = 1.0f;
};

} // namespace patrol
