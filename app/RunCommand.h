#pragma once

namespace CLI {
class App;
}

namespace patrol {

// `patrol run`: boots the game headless and prints its timeline, optionally driven by a scenario.
void addRunCommand(CLI::App& app, int& exitCode);

} // namespace patrol
