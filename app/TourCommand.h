#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace patrol {

// `patrol tour`: plays the built-in playthrough of the whole game from its first scene on a fresh
// store kept in memory, and prints the timeline of what matters with a line per stage.
// `commandLine` is the whole command as typed, for the trace's header.
void addTourCommand(CLI::App& app, int& exitCode, const std::vector<std::string>& commandLine);

} // namespace patrol
