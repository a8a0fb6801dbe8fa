/*
 * Walks a guard round a crate in separate headless worlds that share one cache folder, and tells
 * from the build and load counts whether each mesh was made or read from disk. The positions
 * recorded on every frame show whether a mesh read back steers the guard exactly as the built one
 * did. Other cases spoil the kept file between runs, in its raw bytes or through the cache's own
 * store, and expect a rebuild, a log line and a file that loads on the following run.
 */
#include "engine/detour/NavMeshCache.h"

#include "NavigationScene.h"
#include "engine/LogHub.h"
#include "engine/detour/WalkableGeometry.h"

#include <DetourNavMesh.h>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

namespace patrol::test {
namespace {

// A yard of 30 m with a crate; with `areaSide`, a walkable area of that side round the yard.
nlohmann::json yard(float crateX, float shiftX = 0, float areaSide = 0) {
    // The crate is 6 m long in z, across the straight line from the guard to its destination, so a
    // path has to bend round it.
    nlohmann::json parts = {ground(30), thing("Crate", {crateX, 1, 0}, {boxCollider({2, 2, 6})})};
    if (areaSide > 0)
        parts.push_back(
            thing("Area", {0, 0, 0}, {{{"type", "WalkableArea"}, {"size", {areaSide, areaSide}}}}));
    return {{"objects",
             {thing("Yard", {shiftX, 0, 0}, nlohmann::json::array(), parts),
              walker("Guard", {shiftX - 8, 0, 0})}}};
}

// A log that no test reads.
Log& unread() {
    // One hub serves the whole process, and what is logged to it stays out of the worlds' logs
    // that the tests search.
    static LogHub hub;
    return hub;
}

// The geometry the mesh of a yard is made from.
WalkableGeometry geometryOf(float shiftX) {
    // The world ends with this call and only the gathered geometry leaves it. A shift of 0 has to
    // give the geometry walkRound loads by default, or the cache would find no file for it.
    TestWorld tw;
    tw.load(yard(0, shiftX));
    return gatherGeometry(tw.world);
}

struct Walk {
    std::vector<glm::vec3> positions; // of the guard, after every frame
    DetourNavigation::Stats stats;
    std::string log;
};

// The guard walking round the crate for three seconds, in a world keeping meshes in `cache`.
Walk walkRound(const std::filesystem::path& cache, float crateX = 0, float areaSide = 0) {
    HeadlessHost::Settings headless;
    headless.navigationCache = cache;
    TestWorld tw({}, std::move(headless));
    tw.load(yard(crateX, 0, areaSide));
    NavMeshAgent& guard = *tw.object("Guard").getComponent<NavMeshAgent>();
    guard.setDestination({8, 0, 0});
    Walk run;
    // 180 frames at 60 a second: at the walker's 3.5 m/s that is at most 10.5 m of a way longer
    // than 16 m, so the guard is still under way when the run ends.
    for (int frame = 0; frame < 180; ++frame) {
        tw.world.step();
        run.positions.push_back(tw.object("Guard").position());
    }
    run.stats = tw.headless.navigation().stats();
    run.log = tw.faults();
    return run;
}

std::filesystem::path onlyFileIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    // ASSERT cannot be used in a function that returns a value, so the run goes on after a failure
    // here, and the next line must not call front() on an empty vector.
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? std::filesystem::path() : files.front();
}

TEST(NavMeshCache, AMeshKeptByOneRunIsLoadedByTheNextAndWalksTheSame) {
    TempDir cache;
    const Walk built = walkRound(cache.path());
    EXPECT_EQ(built.stats.builds, 1u);
    EXPECT_EQ(built.stats.loads, 0u);
    const std::filesystem::path file = onlyFileIn(cache.path());
    EXPECT_EQ(file.extension(), ".navmesh");

    const Walk loaded = walkRound(cache.path());
    EXPECT_EQ(loaded.stats.builds, 0u);
    EXPECT_EQ(loaded.stats.loads, 1u);
    // Exact float equality on purpose: the same mesh and the same steps must give the same
    // positions, with no tolerance to hide a difference.
    EXPECT_TRUE(loaded.positions == built.positions);
    // Two runs in which the guard stood still would also compare equal, so the walk has to have
    // covered some ground.
    EXPECT_GT(glm::length(loaded.positions.back() - loaded.positions.front()), 5.0f);
    EXPECT_TRUE(loaded.log.empty()) << loaded.log;

    // The crate moved is another geometry, and so is a walkable area over the yard: each built, and
    // kept beside the first.
    const Walk moved = walkRound(cache.path(), 1.0f);
    EXPECT_EQ(moved.stats.builds, 1u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache.path()), {}), 2);
    EXPECT_EQ(walkRound(cache.path(), 0, 8).stats.builds, 1u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache.path()), {}), 3);
    // The same area a second time is loaded, so a mesh limited by an area is found again by its
    // geometry too.
    EXPECT_EQ(walkRound(cache.path(), 0, 8).stats.loads, 1u);
}

struct Damage {
    const char* name;
    void (*apply)(std::vector<char>& bytes);
};
// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const Damage& c, std::ostream* out) {
    *out << c.name;
}

class DamagedCache : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedCache, IsBuiltAnewAndWrittenOver) {
    TempDir cache;
    const Walk first = walkRound(cache.path());
    const std::filesystem::path file = onlyFileIn(cache.path());
    std::vector<char> bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    GetParam().apply(bytes);
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the next run opens the file.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    const Walk rebuilt = walkRound(cache.path());
    EXPECT_EQ(rebuilt.stats.builds, 1u);
    EXPECT_EQ(rebuilt.stats.loads, 0u);
    EXPECT_NE(rebuilt.log.find("is damaged; the mesh is built anew"), std::string::npos) << rebuilt.log;
    EXPECT_TRUE(rebuilt.positions == first.positions);

    const Walk loaded = walkRound(cache.path());
    EXPECT_EQ(loaded.stats.loads, 1u) << "the damaged file was written over";
}

// The four cases cover a file with nothing in it, one with its second half gone, one of the right
// length with a single byte altered (an XOR with a nonzero value is sure to change it), and one
// whose original bytes are all there with one more behind them.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedCache,
    ::testing::Values(Damage{"Empty", [](std::vector<char>& bytes) { bytes.clear(); }},
                      Damage{"CutShort", [](std::vector<char>& bytes) { bytes.resize(bytes.size() / 2); }},
                      Damage{"AByteOfATileChanged",
                             [](std::vector<char>& bytes) { bytes[bytes.size() - 40] ^= 0x5a; }},
                      Damage{"AByteAdded", [](std::vector<char>& bytes) { bytes.push_back(0); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Files written to look right, checksum and all: Detour trusts every byte of a tile, so each is
// proven before Detour sees it, and rebuilt like a damaged one.
TEST(NavMeshCache, AForgedMeshIsRefusedBeforeDetourSeesItAndBuiltAnew) {
    const struct {
        const char* name;
        std::function<void(NavMeshData&)> forge;
    } cases[] = {
        {"tiles cut to their headers",
         [](NavMeshData& mesh) {
             // The headers still give the counts of polygons and vertices, but the data they count
             // is gone.
             for (std::vector<unsigned char>& tile : mesh.tiles)
                 tile.resize(sizeof(dtMeshHeader));
         }},
        {"room for four million tiles", [](NavMeshData& mesh) { mesh.maxTiles = 1 << 22; }},
        {"a polygon naming a vertex past the tile's",
         [](NavMeshData& mesh) {
             std::vector<unsigned char>& tile = mesh.tiles.front();
             dtMeshHeader header;
             std::memcpy(&header, tile.data(), sizeof header);
             // In a Detour tile the vertices follow the header, three floats or 12 bytes each, and
             // the polygons follow them on a multiple of four. Ten vertices take 120 bytes, and
             // (120 + 3) & ~3 is 120 again.
             const std::size_t firstPolygon = sizeof header + ((12 * header.vertCount + 3) & ~3);
             const unsigned short past = 0xfff0;
             std::memcpy(tile.data() + firstPolygon + offsetof(dtPoly, verts), &past, sizeof past);
         }},
        {"another yard's mesh", [](NavMeshData& mesh) { mesh = buildNavMesh(geometryOf(100), unread()); }},
    };
    const WalkableGeometry geometry = geometryOf(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir cache;
        const Walk first = walkRound(cache.path());
        NavMeshCache files(cache.path(), unread());
        // Finds the file the walk has just kept, which holds only if geometryOf(0) matches that
        // world's geometry. Storing under the same geometry then replaces that file.
        std::optional<NavMeshData> mesh = files.load(geometry);
        ASSERT_TRUE(mesh.has_value());
        c.forge(*mesh);
        files.store(geometry, *mesh);

        const Walk rebuilt = walkRound(cache.path());
        EXPECT_EQ(rebuilt.stats.builds, 1u);
        EXPECT_EQ(rebuilt.stats.loads, 0u);
        EXPECT_NE(rebuilt.log.find("is damaged; the mesh is built anew"), std::string::npos) << rebuilt.log;
        EXPECT_TRUE(rebuilt.positions == first.positions) << "the guard walks as on the mesh built";
        EXPECT_EQ(walkRound(cache.path()).stats.loads, 1u) << "the forged file was written over";
    }
}

TEST(NavMeshCache, AFolderThatCannotBeMadeIsReportedAndTheAgentsStillWalk) {
    TempDir scratch;
    const std::filesystem::path notAFolder = scratch.path() / "taken";
    std::ofstream(notAFolder) << "a file where the folder would go";
    // The path is taken by a regular file, so no folder can be made there. The mesh is still built
    // and used; it just is not kept.
    const Walk run = walkRound(notAFolder);
    EXPECT_EQ(run.stats.builds, 1u);
    EXPECT_NE(run.log.find("navigation: cannot keep meshes in " + notAFolder.string()), std::string::npos)
        << run.log;
    EXPECT_GT(glm::length(run.positions.back() - run.positions.front()), 5.0f);
}

} // namespace
} // namespace patrol::test
