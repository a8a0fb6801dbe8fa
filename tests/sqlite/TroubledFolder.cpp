/*
 * Gives a store under test a scratch folder, makes it fail on request and then work again. The
 * constructor picks a real 8 MiB tmpfs or the faults of FaultyDisk, and remembers why mounting
 * failed if it did. A caller asks canFill or canMakeReadOnly first, then calls fill or
 * makeReadOnly, which throw if a real trouble cannot be made. recover takes the trouble away, and
 * the destructor begins with it.
 */
#include "tests/sqlite/TroubledFolder.h"

#include "tests/sqlite/FaultyDisk.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace patrol::testing {

namespace {

constexpr const char* fillerName = "filler";

// Once per process: a mount namespace of its own whose mounts nothing outside sees, and that ends
// with the process. Empty when it worked, else why not.
const std::string& privateMounts() {
    static const std::string why = []() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("no mount namespace of its own: ") + std::strerror(errno);
        // A new namespace starts as a copy whose mounts may still be shared with the old one, so a
        // mount made here could show outside until the whole tree is private.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("mounts cannot be made private: ") + std::strerror(errno);
        return {};
    }();
    return why;
}

std::string scratchPath() {
    std::string pattern = (std::filesystem::temp_directory_path() / "patrol-troubled-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

} // namespace

TroubledFolder::TroubledFolder(Medium medium) : m_medium(medium), m_path(scratchPath()) {
    // The file layer must be in place before the store opens its files, to see them later.
    if (m_medium == Medium::Simulated) FaultyDisk::clear();
    if (m_medium != Medium::Real) return;
    m_noMounts = privateMounts();
    // Room for a store of a few hundred entries and its journal, small enough to fill at once.
    if (m_noMounts.empty() && ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, "size=8m") != 0)
        m_noMounts = std::string("no tmpfs: ") + std::strerror(errno);
    m_tmpfs = m_noMounts.empty();
}

TroubledFolder::~TroubledFolder() {
    // The order matters: a read-only bind mount lies over the tmpfs, and a folder cannot be
    // removed while something is mounted on it.
    recover();
    if (m_tmpfs) ::umount2(m_path.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

bool TroubledFolder::canFill(std::string& why) const {
    if (m_medium == Medium::Simulated || m_tmpfs) return true;
    why = "a real full disk needs a tmpfs: " + m_noMounts;
    return false;
}

bool TroubledFolder::canMakeReadOnly(std::string& why) const {
    // For an ordinary user the permissions are enough, so this can be true where canFill is false
    // for want of mounts.
    if (m_medium == Medium::Simulated || ::geteuid() != 0 || m_noMounts.empty()) return true;
    why = "root ignores folder permissions, and a read-only bind mount needs " + m_noMounts;
    return false;
}

void TroubledFolder::fill() {
    if (m_medium == Medium::Simulated) {
        FaultyDisk::set(m_path, FaultyDisk::Fault::Full);
        m_how = "SQLite's file layer refusing to grow any file";
        return;
    }
    // Without the tmpfs this would use up the machine's own temporary space, so canFill must have
    // said yes before.
    const int fd = ::open((m_path / fillerName).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot make the filler file");
    const std::vector<char> block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // Saved at once, since close may overwrite errno. Only ENOSPC proves the disk full; other
    // errors end the loop just the same.
    const int error = errno;
    ::close(fd);
    if (error != ENOSPC)
        throw std::runtime_error(std::string("filling the tmpfs stopped: ") + std::strerror(error));
    m_how = "a tmpfs of 8 MiB filled to the last page";
}

void TroubledFolder::makeReadOnly() {
    if (m_medium == Medium::Simulated) {
        FaultyDisk::set(m_path, FaultyDisk::Fault::ReadOnly);
        m_how = "SQLite's file layer opening every file read-only and making none";
        return;
    }
    if (::geteuid() != 0) {
        std::filesystem::permissions(m_path,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        m_chmodded = true;
        m_how = "folder permissions r-x";
        return;
    }
    // Two calls, because Linux ignores MS_RDONLY on the call that makes a bind mount; the remount
    // sets it.
    if (::mount(m_path.c_str(), m_path.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        throw std::runtime_error(std::string("read-only bind mount failed: ") + std::strerror(errno));
    m_boundReadOnly = true;
    m_how = "a read-only bind mount";
}

void TroubledFolder::recover() {
    if (m_medium == Medium::Simulated) FaultyDisk::clear();
    if (m_boundReadOnly) ::umount2(m_path.c_str(), MNT_DETACH);
    if (m_chmodded)
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
    std::error_code ignored;
    // Comes after the folder takes writes again, or the filler could not be deleted.
    std::filesystem::remove(m_path / fillerName, ignored);
    // Cleared so that a second recover, such as the destructor's, does not unmount again and hit
    // the tmpfs below.
    m_boundReadOnly = m_chmodded = false;
}

} // namespace patrol::testing
