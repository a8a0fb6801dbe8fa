#pragma once

namespace CLI {
class App;
}

namespace patrol {

// `patrol prefs`: lists, reads and edits the saved preferences from the shell, through the same store the
// game uses. A misused command line sets exitCode to 2; a store that cannot be used sets it to 1.
void addPrefsCommand(CLI::App& app, int& exitCode);

} // namespace patrol
