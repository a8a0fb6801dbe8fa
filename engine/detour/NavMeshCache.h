#pragma once

#include "engine/detour/NavMeshBuilder.h"
#include "engine/detour/WalkableGeometry.h"

#include <filesystem>
#include <optional>

namespace patrol {

class Log;

// Keeps built navigation meshes in a folder, one file per geometry, so that a later run on the same
// geometry loads its mesh instead of building it again. A file holds the geometry and the settings
// it was built from, which must match exactly, and a checksum: a file that does not match, cannot
// be read or is damaged is passed over, and the mesh built anew is written in its place. Files are
// written whole to a temporary name and renamed into place, so that runs side by side never read
// half of one. A folder that cannot be written is reported once; the game goes on without it.
class NavMeshCache {
public:
    NavMeshCache(std::filesystem::path folder, Log& log);

    // The mesh built before from exactly this geometry, or nothing.
    std::optional<NavMeshData> load(const WalkableGeometry& geometry);
    void store(const WalkableGeometry& geometry, const NavMeshData& mesh);
    // The file that holds, or would hold, the mesh of this geometry.
    std::filesystem::path fileFor(const WalkableGeometry& geometry) const;

private:
    std::filesystem::path m_folder;
    Log& m_log;
    bool m_reportedWriteFailure = false;
};

} // namespace patrol
