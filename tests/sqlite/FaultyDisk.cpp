/*
 * Registers an SQLite file layer that passes calls on to the platform's default one and makes some
 * of them fail for paths under one folder, like a full or read-only disk. Opening a file builds a
 * File in SQLite's buffer with the real layer's file object behind it, and gives SQLite the
 * fileMethods table, so later calls on that file come here first. The wrappers look up the fault
 * at the time of the call, so a change reaches files that are already open. Folder and fault sit
 * in one static without a lock: change them only while no other thread does SQLite file work.
 */
#include "tests/sqlite/FaultyDisk.h"

#include <cstring>
#include <new>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace patrol::testing {

namespace {

struct State {
    std::string folder; // with a trailing slash
    FaultyDisk::Fault fault = FaultyDisk::Fault::None;
};

State& state() {
    static State current;
    return current;
}

// The first call must come before the faulty layer is registered. sqlite3_vfs_find(nullptr)
// returns the current default, so a later first call would find the faulty layer itself and the
// wrappers would call themselves without end.
sqlite3_vfs* realVfs() {
    static sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
    return real;
}

// Compares by prefix; the trailing slash keeps "/tmp/a/" from matching "/tmp/ab/x". A null path,
// which SQLite uses for temporary files, gets no fault. An empty folder would match every path,
// but clear() also sets None, which returns before the comparison.
FaultyDisk::Fault faultFor(const char* path) {
    const State& now = state();
    if (path == nullptr || now.fault == FaultyDisk::Fault::None) return FaultyDisk::Fault::None;
    return std::strncmp(path, now.folder.c_str(), now.folder.size()) == 0 ? now.fault
                                                                          : FaultyDisk::Fault::None;
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// A missing file counts as 0 bytes, so creating it counts as growth.
sqlite3_int64 sizeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

// SQLite allocates szOsFile bytes per open file; ours come first, the real layer's file right after.
struct File {
    // Must stay the first member: SQLite only knows the sqlite3_file pointer, and own() casts it
    // back to File.
    sqlite3_file base;
    sqlite3_file* real;
    std::string path;
};

File& own(sqlite3_file* file) {
    return *reinterpret_cast<File*>(file);
}
sqlite3_file* real(sqlite3_file* file) {
    return own(file).real;
}
const sqlite3_io_methods& realMethods(sqlite3_file* file) {
    return *real(file)->pMethods;
}

int fileClose(sqlite3_file* file) {
    const int rc = realMethods(file).xClose(real(file));
    // The File was built by placement new in memory that SQLite owns, so only its destructor runs
    // here. It must come after the real close, which still needs own(file).real.
    own(file).~File();
    return rc;
}
int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return realMethods(file).xRead(real(file), buffer, amount, offset);
}
// A full disk still lets a file be overwritten where it already has room; it only refuses to grow it.
int fileWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    const FaultyDisk::Fault fault = faultFor(own(file).path.c_str());
    if (fault == FaultyDisk::Fault::ReadOnly) return SQLITE_READONLY;
    if (fault == FaultyDisk::Fault::Full) {
        sqlite3_int64 size = 0;
        // In a file of 8192 bytes, 4096 bytes at offset 4096 end at 8192 and pass, while the same
        // write at offset 8192 would end at 12288 and is refused. A size that cannot be read also
        // counts as full.
        if (realMethods(file).xFileSize(real(file), &size) != SQLITE_OK || offset + amount > size)
            return SQLITE_FULL;
    }
    return realMethods(file).xWrite(real(file), buffer, amount, offset);
}
int fileTruncate(sqlite3_file* file, sqlite3_int64 size) {
    // Only a read-only folder refuses this; a full disk can still cut a file.
    if (faultFor(own(file).path.c_str()) == FaultyDisk::Fault::ReadOnly) return SQLITE_READONLY;
    return realMethods(file).xTruncate(real(file), size);
}
int fileSync(sqlite3_file* file, int flags) {
    return realMethods(file).xSync(real(file), flags);
}
int fileSize(sqlite3_file* file, sqlite3_int64* size) {
    return realMethods(file).xFileSize(real(file), size);
}
int fileLock(sqlite3_file* file, int level) {
    return realMethods(file).xLock(real(file), level);
}
int fileUnlock(sqlite3_file* file, int level) {
    return realMethods(file).xUnlock(real(file), level);
}
int fileCheckReservedLock(sqlite3_file* file, int* result) {
    return realMethods(file).xCheckReservedLock(real(file), result);
}
int fileControl(sqlite3_file* file, int operation, void* argument) {
    // The real layer grows a file to a size hint on its own, past fileWrite.
    if (operation == SQLITE_FCNTL_SIZE_HINT && faultFor(own(file).path.c_str()) == FaultyDisk::Fault::Full) {
        sqlite3_int64 size = 0;
        // The argument holds the hinted total size in bytes, not an increment, so a hint no larger
        // than the file goes on to the real layer.
        if (realMethods(file).xFileSize(real(file), &size) == SQLITE_OK &&
            *static_cast<sqlite3_int64*>(argument) > size)
            return SQLITE_FULL;
    }
    return realMethods(file).xFileControl(real(file), operation, argument);
}
int fileSectorSize(sqlite3_file* file) {
    return realMethods(file).xSectorSize(real(file));
}
int fileDeviceCharacteristics(sqlite3_file* file) {
    return realMethods(file).xDeviceCharacteristics(real(file));
}
// The shared-memory index of a WAL file lives in "-shm" and grows region by region; the real layer
// grows that file itself, so its growth is judged here by the file's size.
int fileShmMap(sqlite3_file* file, int region, int regionSize, int extend, void volatile** memory) {
    const std::string shm = own(file).path + "-shm";
    const FaultyDisk::Fault fault = faultFor(own(file).path.c_str());
    // An existing index can still be mapped, but a missing one would have to be created in the
    // folder.
    if (fault == FaultyDisk::Fault::ReadOnly && !exists(shm)) return SQLITE_CANTOPEN;
    // Regions count from 0, so with regions of 32768 bytes, region 1 needs a file of 65536 bytes.
    // Without extend the caller only asks for what is already there, and the real layer answers.
    if (fault == FaultyDisk::Fault::Full && extend != 0 &&
        sizeOf(shm) < static_cast<sqlite3_int64>(region + 1) * regionSize) {
        *memory = nullptr;
        return SQLITE_IOERR_SHMSIZE;
    }
    return realMethods(file).xShmMap(real(file), region, regionSize, extend, memory);
}
int fileShmLock(sqlite3_file* file, int offset, int count, int flags) {
    return realMethods(file).xShmLock(real(file), offset, count, flags);
}
void fileShmBarrier(sqlite3_file* file) {
    realMethods(file).xShmBarrier(real(file));
}
int fileShmUnmap(sqlite3_file* file, int deleteFlag) {
    // Deleting "-shm" would change the folder, so the real layer is told to unmap only.
    if (faultFor(own(file).path.c_str()) == FaultyDisk::Fault::ReadOnly) deleteFlag = 0;
    return realMethods(file).xShmUnmap(real(file), deleteFlag);
}
int fileFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pointer) {
    return realMethods(file).xFetch(real(file), offset, amount, pointer);
}
int fileUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer) {
    return realMethods(file).xUnfetch(real(file), offset, pointer);
}

// The order is fixed by sqlite3_io_methods. The leading 3 is the interface version, which tells
// SQLite that the shared-memory methods and the fetch pair are present.
const sqlite3_io_methods fileMethods = {
    3,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    fileShmMap,
    fileShmLock,
    fileShmBarrier,
    fileShmUnmap,
    fileFetch,
    fileUnfetch,
};

int vfsOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    File& shim = *new (file) File{};
    // The real file object starts right behind the File; szOsFile in faultyVfs() reserves the room
    // for both.
    shim.real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(File));
    if (name != nullptr) shim.path = name;
    // A folder nobody may write: what exists opens for reading only, nothing new can be made.
    if (faultFor(name) == FaultyDisk::Fault::ReadOnly && (flags & SQLITE_OPEN_READWRITE) != 0) {
        if (!exists(name)) {
            shim.~File();
            // A null pMethods tells SQLite not to call xClose, which is why the File is destroyed
            // by hand before returning.
            file->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
        flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    const int rc = realVfs()->xOpen(realVfs(), name, shim.real, flags, outFlags);
    if (rc != SQLITE_OK || shim.real->pMethods == nullptr) {
        // A layer that sets pMethods expects xClose even when its open failed.
        if (shim.real->pMethods != nullptr) shim.real->pMethods->xClose(shim.real);
        shim.~File();
        file->pMethods = nullptr;
        return rc == SQLITE_OK ? SQLITE_CANTOPEN : rc;
    }
    file->pMethods = &fileMethods;
    return SQLITE_OK;
}
int vfsDelete(sqlite3_vfs*, const char* name, int syncDirectory) {
    if (faultFor(name) == FaultyDisk::Fault::ReadOnly) return SQLITE_IOERR_DELETE;
    return realVfs()->xDelete(realVfs(), name, syncDirectory);
}
int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* result) {
    // Only the question about writing is answered here; whether a file exists is still the real
    // layer's answer.
    if (flags == SQLITE_ACCESS_READWRITE && faultFor(name) == FaultyDisk::Fault::ReadOnly) {
        *result = 0;
        return SQLITE_OK;
    }
    return realVfs()->xAccess(realVfs(), name, flags, result);
}
int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return realVfs()->xFullPathname(realVfs(), name, size, out);
}
void* vfsDlOpen(sqlite3_vfs*, const char* name) {
    return realVfs()->xDlOpen(realVfs(), name);
}
void vfsDlError(sqlite3_vfs*, int size, char* message) {
    realVfs()->xDlError(realVfs(), size, message);
}
void (*vfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return realVfs()->xDlSym(realVfs(), handle, symbol);
}
void vfsDlClose(sqlite3_vfs*, void* handle) {
    realVfs()->xDlClose(realVfs(), handle);
}
int vfsRandomness(sqlite3_vfs*, int size, char* out) {
    return realVfs()->xRandomness(realVfs(), size, out);
}
int vfsSleep(sqlite3_vfs*, int microseconds) {
    return realVfs()->xSleep(realVfs(), microseconds);
}
int vfsCurrentTime(sqlite3_vfs*, double* now) {
    return realVfs()->xCurrentTime(realVfs(), now);
}
int vfsGetLastError(sqlite3_vfs*, int size, char* out) {
    return realVfs()->xGetLastError(realVfs(), size, out);
}
int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
    return realVfs()->xCurrentTimeInt64(realVfs(), now);
}

sqlite3_vfs& faultyVfs() {
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs made{};
        made.iVersion = 2;
        // Asks SQLite for one buffer that holds the File and the real layer's file object.
        made.szOsFile = static_cast<int>(sizeof(File)) + realVfs()->szOsFile;
        made.mxPathname = realVfs()->mxPathname;
        made.zName = "patrol-faulty-disk";
        made.xOpen = vfsOpen;
        made.xDelete = vfsDelete;
        made.xAccess = vfsAccess;
        made.xFullPathname = vfsFullPathname;
        made.xDlOpen = vfsDlOpen;
        made.xDlError = vfsDlError;
        made.xDlSym = vfsDlSym;
        made.xDlClose = vfsDlClose;
        made.xRandomness = vfsRandomness;
        made.xSleep = vfsSleep;
        made.xCurrentTime = vfsCurrentTime;
        made.xGetLastError = vfsGetLastError;
        made.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        return made;
    }();
    return vfs;
}

} // namespace

void FaultyDisk::set(const std::filesystem::path& folder, Fault fault) {
    // Runs once. The real layer is looked up before the registration, whose argument 1 makes the
    // faulty layer the default for later opens.
    static const bool installed = [] {
        realVfs();
        return sqlite3_vfs_register(&faultyVfs(), 1) == SQLITE_OK;
    }();
    if (!installed) throw std::runtime_error("SQLite refused the faulty disk's file layer");
    State& now = state();
    // Joining with an empty name adds the trailing slash that faultFor() relies on.
    now.folder = folder.empty() ? std::string() : (folder / "").string();
    now.fault = fault;
}

} // namespace patrol::testing
