#pragma once

// The window host as a module that `patrol` loads at run time, only for the commands that draw
// (`patrol play`, `patrol run --shot`), so that a headless run never loads SDL, OpenGL or a graphics
// driver. desktop/ is built as patrol-desktop.so: beside the command in a build (build/), in
// PREFIX/lib/patrol when installed. The module takes the engine and the game from the program
// that loads it (which exports them), so both must come from the same build.
//
// The interface is C++ of this build, whose types the module and the program share; its entry point
// is `patrolDesktopModule`. Beside it, `patrolDesktopBuildId` gives the id of the build the module
// was made in (BuildId.h), as plain C so that it can be read whatever the build: the program calls
// the entry only when the ids are the same.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

namespace patrol {

class HeadlessHost;
class Looks;
class SceneEditor;
class SceneFileWatch;
class PlayerActions;
class World;
struct HostContext;
struct HostServices;

// What a window needs to edit the level it plays (docs/editor.md): the editor of the loaded scene,
// the watch of its files, and `patrol check`, which a save runs.
struct LevelEditing {
    SceneEditor* editor = nullptr;
    SceneFileWatch* watch = nullptr;
    // The fault lines of the content as `patrol check` prints them.
    std::function<std::vector<std::string>()> check;
    bool openAtStart = false; // `patrol edit`: the editor is up and the level waits
};

// Pictures of worlds drawn offscreen, at one size, by the window's painter.
class PictureTaker {
public:
    virtual ~PictureTaker() = default;
    // Draws the world as it is now, on the services of `headless`, into a PNG file; false with
    // `error` if it cannot be written.
    virtual bool shoot(World& world, HeadlessHost& headless, const std::filesystem::path& file,
                       std::string& error) = 0;
    // From now on the pictures show the level's editor over the view, open as `patrol edit` shows
    // it, with the object the run selected picked. `editing` must outlive the pictures.
    virtual void showEditor(const LevelEditing& editing) = 0;
};

// A window to play in, open on the screen. Its services go into the World before the World is made
// (plugInto, from the ServiceMaker); then `begin` hands it the World and the host's loop calls
// `frame` once a display frame until it returns false, so that a desktop's loop and a browser's
// animation frame drive it alike. The window must outlive the World it plugged into.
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
    // Plays `world` from the next frame on: every action of the player goes through `actions`
    // (which steps the world); the ad and the consent form on screen, and the input, are those of
    // `headless`. All three must outlive the frames.
    virtual void begin(World& world, HeadlessHost& headless, PlayerActions& actions) = 0;
    // Lets the player edit the level as he plays (F2 shows and hides the editor); before begin. All
    // `editing` names must outlive the frames.
    virtual void allowEditing(const LevelEditing& editing) = 0;
    // One display frame: the window's events handed over as actions, the world stepped for as long
    // as the last picture took, drawn and heard. False, doing nothing, once the window is closed or
    // the game has quit.
    virtual bool frame() = 0;
    // A desktop's loop between frames: waits out the rest of a picture's shortest time when the
    // display does not wait for its refresh (at most 120 pictures a second). A browser never calls it.
    virtual void waitForNextFrame() = 0;
};

// What the module offers. `looks` must outlive what is opened with it.
struct DesktopModule {
    // Null, with `error` saying why, when no OpenGL 3.3 context can be had or the size is not one.
    std::unique_ptr<PictureTaker> (*openPictures)(glm::ivec2 size, const Looks& looks, std::string& error);
    // Null, with `error` saying why, when there is no display or no OpenGL 3.3.
    std::unique_ptr<PlayWindow> (*openWindow)(const PlayWindow::Options& options, const Looks& looks,
                                              std::string& error);
};

} // namespace patrol

// The module's entry: its table, which lives as long as the process.
extern "C" const patrol::DesktopModule* patrolDesktopModule();
// The id of the build the module was made in.
extern "C" const char* patrolDesktopBuildId();
