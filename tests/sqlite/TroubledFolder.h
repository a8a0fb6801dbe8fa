#pragma once

#include <filesystem>
#include <string>

namespace patrol::testing {

// A folder for a store under test that can run out of space or stop taking writes, and recover.
//
// Real: the machine's own file system says no. The full disk is a small tmpfs filled to the last
// page; the read-only folder is its permissions, or for root (whom permissions do not stop) a
// read-only bind mount. The mounts live in a mount namespace of this process's own, which needs the
// right to make one; without it the real medium is not available and says why.
// Simulated: the same errors through FaultyDisk, SQLite's file layer, on any machine.
class TroubledFolder {
public:
    enum class Medium { Real, Simulated };

    explicit TroubledFolder(Medium medium);
    ~TroubledFolder();
    TroubledFolder(const TroubledFolder&) = delete;
    TroubledFolder& operator=(const TroubledFolder&) = delete;

    // False, with the reason, when this medium cannot play that trouble here.
    bool canFill(std::string& why) const;
    bool canMakeReadOnly(std::string& why) const;
    const std::filesystem::path& path() const { return m_path; }
    // How the trouble was made, for the test's output.
    const std::string& how() const { return m_how; }

    void fill();
    void makeReadOnly();
    void recover();

private:
    Medium m_medium;
    std::filesystem::path m_path;
    std::string m_noMounts; // why this process cannot mount, if it cannot
    std::string m_how;
    bool m_tmpfs = false;
    bool m_boundReadOnly = false;
    bool m_chmodded = false;
};

} // namespace patrol::testing
