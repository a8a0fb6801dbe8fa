/*
 * Keeps built meshes as files named after a hash of everything the mesh depends on, so changed
 * geometry or settings lead to another name. A file holds the key, the mesh and a checksum over
 * both, in that order. store writes it through a Writer and load takes it apart with a Reader, so
 * the two must name the same fields in the same order. load gives a mesh only after the checksum,
 * the key, the lengths and the content have passed in turn; otherwise it returns nothing and the
 * mesh has to be built.
 */
#include "engine/detour/NavMeshCache.h"

#include "engine/detour/NavMeshCheck.h"
#include "platform/services/Log.h"

#include <DetourNavMesh.h>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <type_traits>
#include <unistd.h>
#include <utility>
#include <vector>

namespace patrol {

namespace {

// Raise when the layout below changes.
constexpr std::uint32_t formatVersion = 2;
constexpr std::array<char, 8> magic{'P', 'A', 'T', 'R', 'O', 'L', 'N', 'M'};
// Far above any level's mesh: a bigger file is not one of ours.
constexpr std::uintmax_t largestFile = std::uintmax_t{1} << 30;

// Serves both the file names and the checksums, so a change here makes the files already stored
// impossible to find.
std::uint64_t fnv1a(const unsigned char* data, std::size_t size) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 1099511628211ull;
    return hash;
}

// Appends values as their raw bytes in memory, in the machine's own byte order. A type with
// padding does not belong here: equal values could then give different bytes, and so different
// keys.
class Writer {
public:
    template <class T> void put(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof value);
    }
    // The count goes first as 64 bits, so three floats take 8 + 12 = 20 bytes.
    template <class T> void putArray(const std::vector<T>& values) {
        put(static_cast<std::uint64_t>(values.size()));
        const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
        m_bytes.insert(m_bytes.end(), bytes, bytes + values.size() * sizeof(T));
    }
    std::vector<unsigned char>& bytes() { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
};

// Reads from `from` up to `end` and fails instead of passing it. It keeps a reference, so the
// bytes must outlive it, and `from` must not lie beyond `end`, or the unsigned remainder would
// wrap.
class Reader {
public:
    Reader(const std::vector<unsigned char>& bytes, std::size_t from, std::size_t end)
        : m_bytes(bytes), m_at(from), m_end(end) {}

    template <class T> bool get(T& value) {
        if (m_end - m_at < sizeof value) return false;
        std::memcpy(&value, m_bytes.data() + m_at, sizeof value);
        m_at += sizeof value;
        return true;
    }
    template <class T> bool getArray(std::vector<T>& values) {
        std::uint64_t count = 0;
        // Dividing the remaining bytes avoids the overflow a multiplication could have: 2^62
        // floats times 4 bytes would wrap to 0 and seem to fit. It also bounds the resize by the
        // size of the file.
        if (!get(count) || count > (m_end - m_at) / sizeof(T)) return false;
        values.resize(static_cast<std::size_t>(count));
        std::memcpy(values.data(), m_bytes.data() + m_at, values.size() * sizeof(T));
        m_at += values.size() * sizeof(T);
        return true;
    }
    bool atEnd() const { return m_at == m_end; }

private:
    const std::vector<unsigned char>& m_bytes;
    std::size_t m_at;
    std::size_t m_end;
};

// What a file starts with: its format, the settings its mesh was built with and the geometry.
std::vector<unsigned char> keyOf(const WalkableGeometry& geometry) {
    Writer key;
    key.put(magic);
    key.put(formatVersion);
    // The tiles are stored in Detour's own layout, so a Detour with another mesh version must not
    // find them.
    key.put(static_cast<std::int32_t>(DT_NAVMESH_VERSION));
    // A mesh built with other values gets another key and is not picked up.
    key.put(std::array<float, 6>{bake::agentRadius, bake::agentHeight, bake::agentClimb,
                                 bake::maxSlopeDegrees, bake::cellSize, bake::leastCellHeight});
    key.put(static_cast<std::int32_t>(bake::tileCells));
    key.putArray(geometry.vertices);
    key.putArray(geometry.triangles);
    key.putArray(geometry.obstacle);
    key.putArray(geometry.areas);
    // bytes() returns a reference, so without the move the whole geometry would be copied once
    // more.
    return std::move(key.bytes());
}

// Fills in from the last digit and keeps the leading zeros, so names have one length: 0x2f gives
// 000000000000002f.
std::string hex(std::uint64_t value) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = digits[value & 0xf];
    return text;
}

std::filesystem::path fileOf(const std::filesystem::path& folder, const std::vector<unsigned char>& key) {
    return folder / (hex(fnv1a(key.data(), key.size())) + ".navmesh");
}

// The size is checked before memory is taken for it. A missing file comes back as an error code,
// not an exception, and a file that shrinks before the read makes the read fail.
bool readFile(const std::filesystem::path& file, std::vector<unsigned char>& bytes) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > largestFile) return false;
    std::ifstream in(file, std::ios::binary);
    bytes.resize(static_cast<std::size_t>(size));
    return in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())).good();
}

} // namespace

NavMeshCache::NavMeshCache(std::filesystem::path folder, Log& log)
    : m_folder(std::move(folder)), m_log(log) {}

std::filesystem::path NavMeshCache::fileFor(const WalkableGeometry& geometry) const {
    return fileOf(m_folder, keyOf(geometry));
}

std::optional<NavMeshData> NavMeshCache::load(const WalkableGeometry& geometry) {
    const std::vector<unsigned char> key = keyOf(geometry);
    const std::filesystem::path file = fileOf(m_folder, key);
    std::vector<unsigned char> bytes;
    // Having no file is the normal case for new geometry, so nothing is logged.
    if (!readFile(file, bytes)) return std::nullopt;

    const auto damaged = [&](const std::string& why) {
        m_log.info("navigation: " + file.string() + " is damaged; the mesh is built anew (" + why + ")");
        return std::nullopt;
    };
    std::uint64_t checksum = 0;
    // Also keeps the subtraction below from wrapping on a file of fewer than 8 bytes.
    if (bytes.size() < sizeof checksum) return damaged("it is empty");
    const std::size_t body = bytes.size() - sizeof checksum;
    std::memcpy(&checksum, bytes.data() + body, sizeof checksum);
    if (checksum != fnv1a(bytes.data(), body)) return damaged("its checksum does not match");
    // Another geometry or other settings under the same name: not this one's mesh.
    if (body < key.size() || !std::equal(key.begin(), key.end(), bytes.begin())) return std::nullopt;

    // Starts behind the key and stops before the checksum; the comparison above has shown that the
    // key fits in the body.
    Reader read(bytes, key.size(), body);
    NavMeshData mesh;
    std::uint64_t tiles = 0;
    // Each tile takes at least the 8 bytes of its count, so more tiles than bytes cannot be right;
    // the limit also keeps the resize below within reason.
    if (!read.get(mesh.origin) || !read.get(mesh.tileWidth) || !read.get(mesh.maxTiles) ||
        !read.get(mesh.maxPolygons) || !read.get(mesh.cellHeight) || !read.get(mesh.polygons) ||
        !read.get(tiles) || tiles > body)
        return damaged("it ends early");
    mesh.tiles.resize(static_cast<std::size_t>(tiles));
    for (std::vector<unsigned char>& tile : mesh.tiles)
        if (!read.getArray(tile)) return damaged("it ends early");
    if (!read.atEnd()) return damaged("it runs on past its mesh");
    // The checksum tells a file cut short or worn, not one written to look right: Detour trusts every
    // byte of a tile, so the mesh is proven before it sees it.
    if (std::string problem = meshProblem(mesh, geometry); !problem.empty()) return damaged(problem);
    return mesh;
}

// A failure to write is not passed on to the caller, who still has the mesh.
void NavMeshCache::store(const WalkableGeometry& geometry, const NavMeshData& mesh) {
    Writer file;
    file.bytes() = keyOf(geometry);
    // Must come before the first put, while the bytes are still the key alone, or load would look
    // under another name.
    const std::filesystem::path target = fileOf(m_folder, file.bytes());
    file.put(mesh.origin);
    file.put(mesh.tileWidth);
    file.put(mesh.maxTiles);
    file.put(mesh.maxPolygons);
    file.put(mesh.cellHeight);
    file.put(mesh.polygons);
    file.put(static_cast<std::uint64_t>(mesh.tiles.size()));
    for (const std::vector<unsigned char>& tile : mesh.tiles)
        file.putArray(tile);
    // The hash is computed before put appends it, so it covers everything but itself, as load
    // expects.
    file.put(fnv1a(file.bytes().data(), file.bytes().size()));

    // One process writes one file at a time, so its id makes the temporary name its own.
    const std::filesystem::path temporary = target.string() + ".tmp-" + std::to_string(::getpid());
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    bool written = false;
    if (!error) {
        // The block closes the stream before the file is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        written = out.write(reinterpret_cast<const char*>(file.bytes().data()),
                            static_cast<std::streamsize>(file.bytes().size()))
                      .flush()
                      .good();
    }
    // The rename replaces the target in one step, so another process finds the old file or the
    // complete new one, not a half-written one.
    if (written) std::filesystem::rename(temporary, target, error);
    if (written && !error) return;
    // Clears away what a failed write or rename left; whether that works does not matter, so the
    // error is not looked at.
    std::filesystem::remove(temporary, error);
    // exchange returns the earlier value, so only the first failure of this cache object is
    // logged.
    if (!std::exchange(m_reportedWriteFailure, true))
        m_log.error("navigation: cannot keep meshes in " + m_folder.string() +
                    "; they are built again on every run");
}

} // namespace patrol
