#pragma once

// The window host as a module that `patrol` loads at run time, only for the commands that draw
// (`patrol play`, `patrol run --shot`), so that a headless run never loads SDL, OpenGL or a graphics
// driver. desktop/ is built as patrol-desktop.so: beside the command in a build (build/), in
// PREFIX/lib/patrol when installed. The module takes the engine and the game from the program
// that loads it (which exports them), so both must come from the same build; `interfaceVersion`
// and `programVersion` refuse a module of another one.
//
// The interface is C++ of this build, whose types the module and the program share; the module's
// one entry point is `patrolDesktopModule`.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <string_view>

namespace patrol {

class HeadlessHost;
class Looks;
class PlayerActions;
class World;
struct HostContext;
struct HostServices;

// Pictures of worlds drawn offscreen, at one size, by the window's painter.
class PictureTaker {
public:
    virtual ~PictureTaker() = default;
    // Draws the world as it is now, on the services of `headless`, into a PNG file; false with
    // `error` if it cannot be written.
    virtual bool shoot(World& world, HeadlessHost& headless, const std::filesystem::path& file,
                       std::string& error) = 0;
};

// A window to play in, open on the screen. Its services go into the World before the World is made
// (plugInto, from the ServiceMaker); then play steps, draws and feeds that World until the player
// closes the window or the game quits. The window must outlive the World it plugged into.
class PlayWindow {
public:
    struct Options {
        glm::ivec2 size{1280, 720};
        bool fullscreen = false;
        bool sound = true;
        // Steps this many frames of the fixed rate per display frame instead of one of measured
        // time, so that a test session does not depend on the machine's speed.
        int framesPerDisplayFrame = 0;
    };

    virtual ~PlayWindow() = default;
    // Replaces the headless device and audio of `services`, which `headless` built, by the window's
    // own: links open in the desktop's browser, the pointer's lock and visibility and the screen's
    // sleep are the window's, the master volume is the sound output's. Everything a headless run
    // records stays recorded.
    virtual void plugInto(HostContext& host, HeadlessHost& headless, HostServices& services) = 0;
    // Called before each display frame's events are read, with the frame count so far: tests push
    // synthesized input here. Returning false closes the window.
    using FrameHook = std::function<bool(World&, std::uint64_t displayFrame)>;
    // Plays until the window is closed or the game quits: every action of the player goes through
    // `actions` (which steps `world`); the ad and the consent form on screen are those of `headless`.
    virtual void play(World& world, HeadlessHost& headless, PlayerActions& actions,
                      const FrameHook& beforeFrame = {}) = 0;
};

// What the module offers. `looks` must outlive what is opened with it.
struct DesktopModule {
    static constexpr int currentInterface = 2;

    int interfaceVersion = currentInterface;
    std::string_view programVersion; // the version of the program it was built with
    // Null, with `error` saying why, when no OpenGL 3.3 context can be had or the size is not one.
    std::unique_ptr<PictureTaker> (*openPictures)(glm::ivec2 size, const Looks& looks, std::string& error);
    // Null, with `error` saying why, when there is no display or no OpenGL 3.3.
    std::unique_ptr<PlayWindow> (*openWindow)(const PlayWindow::Options& options, const Looks& looks,
                                              std::string& error);
};

} // namespace patrol

// The module's entry: its table, which lives as long as the process.
extern "C" const patrol::DesktopModule* patrolDesktopModule();
