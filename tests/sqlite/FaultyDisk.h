#pragma once

#include <filesystem>

namespace patrol::testing {

// Stands between SQLite and the disk for every file under one folder, and plays a disk that has no
// space left or a folder that nobody may write. It is installed as SQLite's default file layer, so the
// store under test needs no change: it sees the same error codes a real full disk or read-only mount
// gives (SQLITE_FULL and SQLITE_IOERR_SHMSIZE when a file would grow; files opened read-only and no
// new file made). It takes over from the first call on; the fault applies from the next file
// operation on, to files opened after that first call.
class FaultyDisk {
public:
    enum class Fault { None, Full, ReadOnly };

    static void set(const std::filesystem::path& folder, Fault fault);
    static void clear() { set({}, Fault::None); }
};

} // namespace patrol::testing
