#include "app/GameContent.h"

#include <system_error>

namespace patrol {

std::filesystem::path defaultContentDir() {
    // An installed command has its content beside it (bin/../share/patrol/content); a build has
    // it in the source folder.
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path installed =
            (executable.parent_path() / PATROL_INSTALLED_CONTENT).lexically_normal();
        // Passing the error code keeps a failed lookup from throwing; a folder without scenes.json
        // falls through to the build's.
        if (std::filesystem::is_regular_file(installed / "scenes.json", error)) return installed;
    }
    return PATROL_CONTENT_DIR;
}

} // namespace patrol
