#pragma once

#include "app/RunCommand.h"
#include "desktop/DesktopModule.h"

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
};

// Plays the game in a window until the player closes it or the game quits. Returns 0, 1 (no
// window could be opened: the window module is not installed, there is no display; or the boot
// scene did not load) or 2 (bad input).
int playGame(const PlayOptions& options, std::ostream& out, std::ostream& err);

// `patrol play`: the game in a window, optionally recording the session as a scenario; `patrol
// edit`: the same with the level's editor open (docs/editor.md).
void addPlayCommand(CLI::App& app, int& exitCode);

} // namespace patrol
