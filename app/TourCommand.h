#pragma once

namespace CLI {
class App;
}

namespace patrol {

// `patrol tour`: plays the built-in playthrough of the whole game from its first scene on a fresh
// store in a temporary folder, and prints the timeline of what matters with a line per stage.
void addTourCommand(CLI::App& app, int& exitCode);

} // namespace patrol
