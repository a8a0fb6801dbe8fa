/*
 * Vets a navigation mesh in three narrowing steps: meshProblem checks the frame and the room,
 * tileProblem goes through one tile's lists, and headerProblem judges the tile's counts and place.
 * The order matters, since each step relies on numbers the one before has bounded: the polygon
 * room limits the header's counts, the counts give the list offsets, and the offsets must add up
 * to the tile's size before a list is read. Each function returns the first problem in words, or
 * an empty string. TileGrid, worked out afresh from the geometry, is the yardstick throughout.
 */
#include "engine/detour/NavMeshCheck.h"

#include <DetourNavMesh.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace patrol {

namespace {

// As far as a tile's corners and vertices may stray from where its grid puts them: rounding, at most.
constexpr float slack = bake::cellSize;

// A tile's bytes, read as the lists Detour lays out one after the other, each from a 4-byte boundary.
class TileLayout {
public:
    // Keeps a reference, so the tile's bytes must outlive the layout.
    explicit TileLayout(const std::vector<unsigned char>& tile) : m_tile(tile) {}

    // Skips `count` items of `size` bytes; the offset of the first.
    std::size_t section(std::int64_t count, std::size_t size) {
        // The size is rounded up to a multiple of 4: 10 bytes take 12, and 12 stay 12. Calls must
        // follow the order of the lists in the tile, and the count must not be negative, or the
        // cast would make it huge.
        const std::size_t at = m_end;
        m_end += (static_cast<std::size_t>(count) * size + 3) & ~std::size_t{3};
        return at;
    }
    std::size_t end() const { return m_end; }

    // Copies the item out because a byte buffer promises no alignment for T. There is no bounds
    // check here; tileProblem compares end() with the tile's size before its first read.
    template <class T> T at(std::size_t offset, std::int64_t index) const {
        T value;
        std::memcpy(&value, m_tile.data() + offset + static_cast<std::size_t>(index) * sizeof(T),
                    sizeof value);
        return value;
    }

private:
    const std::vector<unsigned char>& m_tile;
    std::size_t m_end = 0;
};

bool finite(const float* values, int count) {
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

// Written as a negated "is inside" so that a NaN, which fails every comparison, counts as outside.
bool within(const float* point, const float* low, const float* high) {
    for (int axis = 0; axis < 3; ++axis)
        if (!(point[axis] >= low[axis] - slack && point[axis] <= high[axis] + slack)) return false;
    return true;
}

// The header of a tile as buildNavMesh writes it for `grid`.
std::string headerProblem(const dtMeshHeader& header, const TileGrid& grid, int polygonRoom) {
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION)
        return "it is not a tile of this version of the navigation library";
    // The place is settled before the bounds below are computed from it. The header's y counts
    // tiles along the world's z axis.
    if (header.layer != 0 || header.x < 0 || header.x >= grid.tilesX || header.y < 0 ||
        header.y >= grid.tilesZ)
        return "it lies outside the scene's grid of " + std::to_string(grid.tilesX) + " by " +
               std::to_string(grid.tilesZ) + " tiles";
    // The limits follow from the format: polygons name vertices with 16 bits, a polygon's detail
    // counts its triangles in one byte (at most 255), and a binary tree over n polygons needs
    // fewer than 2n nodes. There is one detail mesh for each polygon and no off-mesh connection.
    if (header.polyCount < 1 || header.polyCount > polygonRoom || header.vertCount < 3 ||
        header.vertCount > 0xffff || header.maxLinkCount < 1 || header.maxLinkCount > 64 * header.polyCount ||
        header.detailMeshCount != header.polyCount || header.detailVertCount < 0 ||
        header.detailVertCount > 0xffff || header.detailTriCount < 1 ||
        header.detailTriCount > 255 * header.polyCount || header.bvNodeCount < 0 ||
        header.bvNodeCount > 2 * header.polyCount || header.offMeshConCount != 0 ||
        header.offMeshBase != header.polyCount)
        return "its counts are out of range";
    if (header.walkableHeight != bake::agentHeight || header.walkableRadius != bake::agentRadius ||
        header.walkableClimb != bake::agentClimb)
        return "it is made for another agent";
    // With an origin x of 10 and tiles 4 wide, tile 3 spans x from 22 to 26.
    const float low[3] = {grid.origin.x + static_cast<float>(header.x) * grid.tileWidth, grid.origin.y,
                          grid.origin.z + static_cast<float>(header.y) * grid.tileWidth};
    // Recast gives the top of a tile an agent's height of room above the geometry's top.
    const float high[3] = {low[0] + grid.tileWidth, grid.top.y + bake::agentHeight, low[2] + grid.tileWidth};
    // A NaN factor fails the comparison with zero; an infinite one passes it and is caught by the
    // last test.
    if (!finite(header.bmin, 3) || !finite(header.bmax, 3) || !within(header.bmin, low, high) ||
        !within(header.bmax, low, high) || !(header.bvQuantFactor > 0.0f) ||
        !std::isfinite(header.bvQuantFactor))
        return "its bounds are not those of its place in the grid";
    return {};
}

// Every index in the tile's lists points inside its list.
std::string tileProblem(const std::vector<unsigned char>& tile, const TileGrid& grid, int polygonRoom) {
    dtMeshHeader header;
    if (tile.size() < sizeof header) return "it is shorter than a tile's header";
    std::memcpy(&header, tile.data(), sizeof header);
    // Must come before the layout, which multiplies these counts into offsets.
    if (std::string problem = headerProblem(header, grid, polygonRoom); !problem.empty()) return problem;

    TileLayout layout(tile);
    layout.section(1, sizeof header);
    const std::size_t vertices = layout.section(header.vertCount, 3 * sizeof(float));
    const std::size_t polygons = layout.section(header.polyCount, sizeof(dtPoly));
    // The links are stepped over without a look at their contents, as Detour fills them in when it
    // adds the tile.
    layout.section(header.maxLinkCount, sizeof(dtLink));
    const std::size_t details = layout.section(header.detailMeshCount, sizeof(dtPolyDetail));
    const std::size_t detailVertices = layout.section(header.detailVertCount, 3 * sizeof(float));
    const std::size_t detailTriangles = layout.section(header.detailTriCount, 4);
    const std::size_t nodes = layout.section(header.bvNodeCount, sizeof(dtBVNode));
    // An exact match is what keeps every read below inside the tile's bytes.
    if (layout.end() != tile.size())
        return "it holds " + std::to_string(tile.size()) + " bytes where its counts call for " +
               std::to_string(layout.end());

    // One index runs over both lists: with 10 vertices, v = 12 is detail vertex 2. The bounds are
    // the header's own, already held to the grid, so a vertex may stray up to two slacks from its
    // grid place.
    for (std::int64_t v = 0; v < header.vertCount + header.detailVertCount; ++v) {
        const auto point = v < header.vertCount
                               ? layout.at<std::array<float, 3>>(vertices, v)
                               : layout.at<std::array<float, 3>>(detailVertices, v - header.vertCount);
        if (!finite(point.data(), 3) || !within(point.data(), header.bmin, header.bmax))
            return "a vertex lies outside the tile";
    }
    for (int p = 0; p < header.polyCount; ++p) {
        const auto polygon = layout.at<dtPoly>(polygons, p);
        if (polygon.vertCount < 3 || polygon.vertCount > DT_VERTS_PER_POLYGON ||
            polygon.getType() != DT_POLYTYPE_GROUND)
            return "polygon " + std::to_string(p) + " is not a walkable polygon";
        for (int corner = 0; corner < polygon.vertCount; ++corner) {
            // A neighbour inside the tile is stored as its index plus one, and 0 means none, hence
            // "<=": with 5 polygons, 5 names the last one and 6 is refused. With DT_EXT_LINK set,
            // the low byte is instead one of eight directions to another tile.
            const unsigned short neighbour = polygon.neis[corner];
            const bool neighbourFits =
                (neighbour & DT_EXT_LINK) ? (neighbour & 0xff) < 8 : neighbour <= header.polyCount;
            if (polygon.verts[corner] >= header.vertCount || !neighbourFits)
                return "polygon " + std::to_string(p) + " names a vertex or neighbour the tile lacks";
        }
        const auto detail = layout.at<dtPolyDetail>(details, p);
        // Added in 64 bits because the bases are 32-bit unsigned: 4294967295 + 2 would otherwise
        // wrap to 1 and pass.
        if (std::int64_t{detail.vertBase} + detail.vertCount > header.detailVertCount ||
            std::int64_t{detail.triBase} + detail.triCount > header.detailTriCount)
            return "the detail of polygon " + std::to_string(p) + " reaches past the tile's lists";
        for (int t = 0; t < detail.triCount; ++t) {
            // The first three bytes are vertex indices; the fourth holds edge flags and is not an
            // index.
            const auto triangle =
                layout.at<std::array<unsigned char, 4>>(detailTriangles, detail.triBase + t);
            // Indices count the polygon's corners first, then its detail vertices: with 4 corners
            // and 2 detail vertices, 0 to 3 are corners, 4 and 5 are detail, and 6 is refused.
            for (int k = 0; k < 3; ++k)
                if (triangle[static_cast<std::size_t>(k)] >= polygon.vertCount + detail.vertCount)
                    return "the detail of polygon " + std::to_string(p) + " names a vertex it lacks";
        }
    }
    // A leaf names a polygon; any other node how many nodes to skip when the query misses it.
    for (int n = 0; n < header.bvNodeCount; ++n) {
        const auto node = layout.at<dtBVNode>(nodes, n);
        // A skip may land just past the last node, which ends the query: of 7 nodes, node 2 may
        // hold -5 (2 + 5 = 7) but not -6. The subtraction is done in 64 bits because the lowest
        // int has no positive counterpart.
        const bool fits =
            node.i >= 0 ? node.i < header.polyCount : std::int64_t{n} - node.i <= header.bvNodeCount;
        if (!fits) return "bounding-volume node " + std::to_string(n) + " points outside the tile";
    }
    return {};
}

} // namespace

std::string meshProblem(const NavMeshData& mesh, const WalkableGeometry& geometry) {
    const TileGrid grid = tileGridOf(geometry);
    // Compared exactly, without slack: the same geometry put through the same arithmetic gives the
    // same floats.
    if (mesh.origin != grid.origin || mesh.tileWidth != grid.tileWidth || mesh.cellHeight != grid.cellHeight)
        return "its origin, tile width or cell height is not this scene's";
    // Widened before multiplying, so that a large grid cannot overflow an int.
    const auto gridTiles = static_cast<std::size_t>(grid.tilesX) * static_cast<std::size_t>(grid.tilesZ);
    if (mesh.tiles.empty() || mesh.tiles.size() > gridTiles ||
        mesh.maxTiles != static_cast<int>(mesh.tiles.size()))
        return "it claims room for " + std::to_string(mesh.maxTiles) + " tiles and holds " +
               std::to_string(mesh.tiles.size()) + ", where the scene has room for " +
               std::to_string(gridTiles);
    // Detour packs tile and polygon numbers into one reference, so more room for polygons leaves
    // less for tiles. This must hold before the loop, which measures each tile against
    // maxPolygons.
    if (mesh.maxPolygons < 2 || polygonRoom(mesh.maxPolygons) != mesh.maxPolygons ||
        mesh.tiles.size() > static_cast<std::size_t>(tileRoom(mesh.maxPolygons)))
        return "its room for polygons is not a power of two that leaves room for its tiles";

    // The header check admits layer 0 only, so x and y alone identify a tile.
    std::set<std::pair<int, int>> places;
    int most = 1;
    std::int64_t polygons = 0;
    for (std::size_t i = 0; i < mesh.tiles.size(); ++i) {
        const std::vector<unsigned char>& tile = mesh.tiles[i];
        if (std::string problem = tileProblem(tile, grid, mesh.maxPolygons); !problem.empty())
            return "its tile " + std::to_string(i) + ": " + problem;
        dtMeshHeader header;
        // The copy stays in bounds because tileProblem has already refused a tile shorter than a
        // header.
        std::memcpy(&header, tile.data(), sizeof header);
        if (!places.emplace(header.x, header.y).second)
            return "two of its tiles lie at " + std::to_string(header.x) + "," + std::to_string(header.y);
        most = std::max(most, header.polyCount);
        polygons += header.polyCount;
    }
    // The room must be what the fullest tile calls for, so a larger power of two is refused as
    // well. The sum is kept in 64 bits.
    if (polygonRoom(most) != mesh.maxPolygons || polygons != mesh.polygons)
        return "its polygon counts do not add up";
    return {};
}

} // namespace patrol
