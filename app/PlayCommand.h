#pragma once

#include "app/RunCommand.h"
#include "desktop/DesktopModule.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>

namespace CLI {
class App;
}

namespace patrol {

// What `patrol play` is asked to do: the boot options of `patrol run`, the window, and where the
// session is recorded.
struct PlayOptions {
    RunOptions run;
    PlayWindow::Options window;
    std::filesystem::path record; // the session as a scenario; empty: not recorded
    bool edit = false;            // `patrol edit`: the editor open from the start, the level waiting
    std::uint64_t displayFrames = 0; // closes the window after this many display frames (0: never)
};

// Plays the game in a window until the player closes it or the game quits, with the window module
// `module` (loaded when null). Returns 0, 1 (no window could be opened: the window module is not
// installed, there is no display; or the boot scene did not load) or 2 (bad input, or a recording
// or trace that could not be written to the end). In a browser it returns 0 as soon as the game has
// begun, and the page's animation frames play it from then on.
int playGame(const PlayOptions& options, std::ostream& out, std::ostream& err,
             const DesktopModule* module = nullptr);

// `patrol play`: the game in a window, optionally recording the session as a scenario; `patrol
// edit`: the same with the level's editor open (docs/editor.md).
void addPlayCommand(CLI::App& app, int& exitCode);

} // namespace patrol
