#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace patrol {

// `patrol check [CONTENT_DIR]`: validates the scene list, every scene and every prefab.
void addCheckCommand(CLI::App& app, int& exitCode);

// Prints one line per fault to `out`; returns the number of faults.
int checkContent(const std::filesystem::path& contentDir, std::ostream& out);
// The fault lines alone, without the notes and the summary: what the editor lists after a save.
std::vector<std::string> checkFaults(const std::filesystem::path& contentDir);

} // namespace patrol
