/*
 * Turns triangles into Detour tiles with Recast, one square of ground at a time. buildNavMesh
 * sorts the triangles into walkable and blocking once, lays a grid over them, and passes over
 * tiles outside the walkable areas or without ground before buildTile runs the costly steps. The
 * tiles share one origin and one cell height, which lets their edges line up. Only when the tiles
 * are built is the fullest one known, and with it how the reference bits are split between
 * polygons and tiles.
 */
#include "engine/detour/NavMeshBuilder.h"

#include "platform/services/Log.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace patrol {

namespace {

// Polygon references are 32 bits: tile, polygon and a salt of at least 10 bits share them.
constexpr int referenceBits = 22;
// Detour's query filter passes a polygon only if its flags share a bit with the filter's, so a
// polygon with flags 0 is closed to paths.
constexpr unsigned short walkableFlag = 1;

// The pointer type picks the overload, so each Recast object goes back through its own free
// function, also on the early returns of buildTile.
struct RecastDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
template <class T> using Owned = std::unique_ptr<T, RecastDeleter>;

struct Bounds {
    float min[3];
    float max[3];
};

// What every tile shares: the geometry with its areas and each triangle's extent across.
struct Input {
    // Held by reference, so the geometry must outlive the Input.
    const WalkableGeometry& geometry;
    // One per triangle, in the order of the geometry's triangles.
    std::vector<unsigned char> areas;
    std::vector<Bounds> extents;
};

Input prepare(const WalkableGeometry& geometry) {
    // The areas start as null because rcMarkWalkableTriangles writes only the triangles that are
    // flat enough and leaves the others as they were.
    Input input{geometry, std::vector<unsigned char>(geometry.obstacle.size(), RC_NULL_AREA), {}};
    rcContext context(false);
    const int vertexCount = static_cast<int>(geometry.vertices.size() / 3);
    const int triangleCount = static_cast<int>(geometry.obstacle.size());
    rcMarkWalkableTriangles(&context, bake::maxSlopeDegrees, geometry.vertices.data(), vertexCount,
                            geometry.triangles.data(), triangleCount, input.areas.data());
    input.extents.resize(geometry.obstacle.size());
    for (std::size_t t = 0; t < geometry.obstacle.size(); ++t) {
        // Comes after the slope test, which marks the flat top of an obstacle as walkable. The
        // triangle stays in the list with a null area, so it still fills space in the height
        // field.
        if (geometry.obstacle[t]) input.areas[t] = RC_NULL_AREA;
        Bounds& b = input.extents[t];
        for (int axis = 0; axis < 3; ++axis) {
            b.min[axis] = b.max[axis] =
                geometry.vertices[3 * static_cast<std::size_t>(geometry.triangles[3 * t]) + axis];
            for (int corner = 1; corner < 3; ++corner) {
                const float v =
                    geometry
                        .vertices[3 * static_cast<std::size_t>(geometry.triangles[3 * t + corner]) + axis];
                b.min[axis] = std::min(b.min[axis], v);
                b.max[axis] = std::max(b.max[axis], v);
            }
        }
    }
    return input;
}

// Height and radius are rounded up to whole cells and the climb down, so rounding does not let an
// agent through where it has no room. With cells 0.25 m across and 0.1 m up, the agent is 20 cells
// tall, climbs 4 and has a radius of 2.
rcConfig configFor(const TileGrid& grid, int tileX, int tileZ) {
    rcConfig config{};
    config.cs = bake::cellSize;
    config.ch = grid.cellHeight;
    config.walkableSlopeAngle = bake::maxSlopeDegrees;
    config.walkableHeight = static_cast<int>(std::ceil(bake::agentHeight / config.ch));
    config.walkableClimb = static_cast<int>(std::floor(bake::agentClimb / config.ch));
    config.walkableRadius = static_cast<int>(std::ceil(bake::agentRadius / config.cs));
    // Counted in cells: 12 m make 48.
    config.maxEdgeLen = static_cast<int>(12.0f / config.cs);
    config.maxSimplificationError = 1.3f;
    // Areas in cells: isolated regions under 64 cells (4 square metres) are dropped, and those
    // under 400 (25 square metres) are merged into a neighbour where that works.
    config.minRegionArea = 8 * 8;
    config.mergeRegionArea = 20 * 20;
    config.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    config.tileSize = bake::tileCells;
    // The border lets a tile see the obstacles just past its edge, so that tiles meet seamlessly.
    config.borderSize = config.walkableRadius + 3;
    // 128 cells and a border of 5 on both sides make 138.
    config.width = config.tileSize + 2 * config.borderSize;
    config.height = config.width;
    const float border = static_cast<float>(config.borderSize) * config.cs;
    // With the origin at 0, tile 1 covers 32 to 64 m and its border of 1.25 m widens that to 30.75
    // to 65.25 m, which is the 138 cells of the width.
    config.bmin[0] = grid.origin.x + static_cast<float>(tileX) * grid.tileWidth - border;
    // Bottom and top come from the whole grid, not from the tile's own triangles, so neighbouring
    // tiles count their heights from the same level.
    config.bmin[1] = grid.origin.y;
    config.bmin[2] = grid.origin.z + static_cast<float>(tileZ) * grid.tileWidth - border;
    config.bmax[0] = grid.origin.x + static_cast<float>(tileX + 1) * grid.tileWidth + border;
    config.bmax[1] = grid.top.y;
    config.bmax[2] = grid.origin.z + static_cast<float>(tileZ + 1) * grid.tileWidth + border;
    return config;
}

// Whether the tile reaches into a walkable area (one that only touches its edge does not), or the
// geometry names none.
bool whereAgentsGo(const WalkableGeometry& geometry, const TileGrid& grid, int tileX, int tileZ) {
    if (geometry.areas.empty()) return true;
    const float minX = grid.origin.x + static_cast<float>(tileX) * grid.tileWidth;
    const float minZ = grid.origin.z + static_cast<float>(tileZ) * grid.tileWidth;
    return std::any_of(geometry.areas.begin(), geometry.areas.end(), [&](const WalkableRectangle& area) {
        // The comparisons are strict: an area that ends at x = 32 does not reach into the tile
        // that starts there.
        return area.minX < minX + grid.tileWidth && area.maxX > minX && area.minZ < minZ + grid.tileWidth &&
               area.maxZ > minZ;
    });
}

// The triangles reaching into the tile, and whether any of them is ground.
bool trianglesIn(const Input& input, const rcConfig& config, std::vector<int>& triangles,
                 std::vector<unsigned char>& areas) {
    triangles.clear();
    areas.clear();
    bool ground = false;
    for (std::size_t t = 0; t < input.extents.size(); ++t) {
        const Bounds& b = input.extents[t];
        // Only x and z are compared, as the tile spans the full height. The test uses the
        // triangle's box, so a slanting triangle may be kept without touching the tile;
        // rasterising clips it away.
        if (b.max[0] < config.bmin[0] || b.min[0] > config.bmax[0] || b.max[2] < config.bmin[2] ||
            b.min[2] > config.bmax[2])
            continue;
        // The copied indices still point into the full vertex list, which buildTile hands over
        // whole.
        triangles.insert(triangles.end(),
                         input.geometry.triangles.begin() + static_cast<std::ptrdiff_t>(3 * t),
                         input.geometry.triangles.begin() + static_cast<std::ptrdiff_t>(3 * t + 3));
        areas.push_back(input.areas[t]);
        // A tile with nothing but obstacles and steep slopes stays false, and buildNavMesh skips
        // it.
        ground = ground || input.areas[t] != RC_NULL_AREA;
    }
    return ground;
}

// One tile as Detour's data; empty when it holds no walkable polygon. `failed` names the step that
// ran out of memory.
std::vector<unsigned char> buildTile(const Input& input, const rcConfig& config, int tileX, int tileZ,
                                     const std::vector<int>& triangles,
                                     const std::vector<unsigned char>& areas, std::string& failed) {
    rcContext context(false);
    rcConfig cfg = config;
    Owned<rcHeightfield> heightfield(rcAllocHeightfield());
    if (!heightfield || !rcCreateHeightfield(&context, *heightfield, cfg.width, cfg.height, cfg.bmin,
                                             cfg.bmax, cfg.cs, cfg.ch)) {
        failed = "the height field";
        return {};
    }
    const WalkableGeometry& geometry = input.geometry;
    if (!rcRasterizeTriangles(&context, geometry.vertices.data(),
                              static_cast<int>(geometry.vertices.size() / 3), triangles.data(), areas.data(),
                              static_cast<int>(areas.size()), *heightfield, cfg.walkableClimb)) {
        failed = "rasterising";
        return {};
    }
    // The order matters. The first filter makes a blocked span walkable when its top is within the
    // climb of the walkable span below, so kerbs and steps can be taken; run after the ledge
    // filter, it could undo that filter's work. The last one removes ground without headroom.
    rcFilterLowHangingWalkableObstacles(&context, cfg.walkableClimb, *heightfield);
    rcFilterLedgeSpans(&context, cfg.walkableHeight, cfg.walkableClimb, *heightfield);
    rcFilterWalkableLowHeightSpans(&context, cfg.walkableHeight, *heightfield);

    Owned<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
    // Eroding pulls the walkable area back from walls and ledges by the agent's radius, so paths
    // can treat the agent as a point.
    if (!compact ||
        !rcBuildCompactHeightfield(&context, cfg.walkableHeight, cfg.walkableClimb, *heightfield, *compact) ||
        !rcErodeWalkableArea(&context, cfg.walkableRadius, *compact)) {
        failed = "the compact height field";
        return {};
    }
    // The compact field holds what the later steps need, so the larger one is freed early.
    heightfield.reset();
    // The monotone partition needs no distance field built first. The border cells get regions of
    // their own that the contours leave out, so the polygons end at the tile's edge.
    if (!rcBuildRegionsMonotone(&context, *compact, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        failed = "the regions";
        return {};
    }
    Owned<rcContourSet> contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&context, *compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        failed = "the contours";
        return {};
    }
    Owned<rcPolyMesh> polygons(rcAllocPolyMesh());
    if (!polygons || !rcBuildPolyMesh(&context, *contours, cfg.maxVertsPerPoly, *polygons)) {
        failed = "the polygons";
        return {};
    }
    // Returns empty with `failed` untouched, which is how the caller tells a tile without polygons
    // from one that went wrong.
    if (polygons->npolys == 0) return {};
    for (int i = 0; i < polygons->npolys; ++i)
        polygons->flags[i] = polygons->areas[i] == RC_WALKABLE_AREA ? walkableFlag : 0;

    // No detail mesh is given, so Detour takes heights from the polygons themselves.
    dtNavMeshCreateParams params{};
    params.verts = polygons->verts;
    params.vertCount = polygons->nverts;
    params.polys = polygons->polys;
    params.polyAreas = polygons->areas;
    params.polyFlags = polygons->flags;
    params.polyCount = polygons->npolys;
    params.nvp = polygons->nvp;
    // These three are in metres, unlike the cell counts in the config.
    params.walkableHeight = bake::agentHeight;
    params.walkableRadius = bake::agentRadius;
    params.walkableClimb = bake::agentClimb;
    params.tileX = tileX;
    // Detour calls the second tile axis y, but it runs along z.
    params.tileY = tileZ;
    // rcBuildContours has already taken the border off these bounds, so they are the tile's own
    // square and not the wider one in cfg.
    std::copy(polygons->bmin, polygons->bmin + 3, params.bmin);
    std::copy(polygons->bmax, polygons->bmax + 3, params.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        failed = "the tile data (more than 65535 vertices?)";
        return {};
    }
    // Detour allocated the data, so it must be released with dtFree; the copy lets the vector own
    // the tile.
    std::vector<unsigned char> tile(data, data + size);
    dtFree(data);
    return tile;
}

// Reads the count from the header at the start of the tile, so the tile must not be empty. The
// copy avoids reading a struct straight out of a byte buffer.
int polygonsOf(const std::vector<unsigned char>& tile) {
    dtMeshHeader header;
    std::memcpy(&header, tile.data(), sizeof header);
    return header.polyCount;
}

} // namespace

// Without a single vertex the result is the default grid of one tile at zero.
TileGrid tileGridOf(const WalkableGeometry& geometry) {
    TileGrid grid;
    if (geometry.vertices.size() < 3) return grid;
    rcCalcBounds(geometry.vertices.data(), static_cast<int>(geometry.vertices.size() / 3), &grid.origin.x,
                 &grid.top.x);
    // Room above the highest ground for an agent to stand.
    grid.top.y += bake::agentHeight;
    const float tall = grid.top.y - grid.origin.y;
    // A span's height has 13 bits, so the whole height must fit in 8190 cells. At 0.1 m that
    // reaches 819 m; geometry 1638 m tall gets cells of 0.2 m.
    grid.cellHeight = std::max(bake::leastCellHeight, tall / static_cast<float>(RC_SPAN_MAX_HEIGHT - 1));
    // A width of 70 m takes 3 tiles of 32 m. Geometry with no width along an axis still gets one.
    const auto tiles = [&](int axis) {
        return std::max(1,
                        static_cast<int>(std::ceil((grid.top[axis] - grid.origin[axis]) / grid.tileWidth)));
    };
    grid.tilesX = tiles(0);
    grid.tilesZ = tiles(2);
    return grid;
}

// For 5 polygons, bit_width(4) is 3 and the room is 8; for 8, bit_width(7) is also 3 and the room
// stays 8. The least room is 2, even for one polygon or none.
int polygonRoom(int mostPolygons) {
    return 1 << std::max(
               1, static_cast<int>(std::bit_width(static_cast<unsigned>(std::max(mostPolygons, 1) - 1))));
}

// Expects a power of two, as polygonRoom gives. A room of 8 uses 3 bits: bit_width(8) is 4, and 22
// - 4 + 1 leaves 19 bits, or 524288 tiles.
int tileRoom(int polygonRoom) {
    return 1 << (referenceBits - std::bit_width(static_cast<unsigned>(polygonRoom)) + 1);
}

NavMeshData buildNavMesh(const WalkableGeometry& geometry, Log& log) {
    NavMeshData mesh;
    if (geometry.obstacle.empty()) return mesh;
    const Input input = prepare(geometry);
    const TileGrid grid = tileGridOf(geometry);
    mesh.cellHeight = grid.cellHeight;

    std::vector<int> triangles;
    std::vector<unsigned char> areas;
    int mostPolygons = 1;
    // The fixed order of rows keeps the data the same from run to run.
    for (int z = 0; z < grid.tilesZ; ++z)
        for (int x = 0; x < grid.tilesX; ++x) {
            if (!whereAgentsGo(geometry, grid, x, z)) continue;
            const rcConfig config = configFor(grid, x, z);
            if (!trianglesIn(input, config, triangles, areas)) continue;
            // Fresh for each tile, so one failure is reported once and the remaining tiles are
            // still built.
            std::string failed;
            std::vector<unsigned char> tile = buildTile(input, config, x, z, triangles, areas, failed);
            if (!failed.empty())
                log.error("navigation mesh: tile " + std::to_string(x) + "," + std::to_string(z) +
                          " left out: building " + failed + " failed");
            if (tile.empty()) continue;
            mostPolygons = std::max(mostPolygons, polygonsOf(tile));
            mesh.tiles.push_back(std::move(tile));
        }

    // Room for every polygon of the fullest tile, and for as many tiles as the other bits allow.
    mesh.maxPolygons = polygonRoom(mostPolygons);
    const auto tilesThatFit = static_cast<std::size_t>(tileRoom(mesh.maxPolygons));
    if (mesh.tiles.size() > tilesThatFit) {
        log.error("navigation mesh: the walkable ground spans " + std::to_string(mesh.tiles.size()) +
                  " tiles of " + std::to_string(static_cast<int>(grid.tileWidth)) + " m; only the first " +
                  std::to_string(tilesThatFit) + " fit");
        // Drops the tiles built last, which are those with the highest z.
        mesh.tiles.resize(tilesThatFit);
    }
    mesh.origin = grid.origin;
    mesh.tileWidth = grid.tileWidth;
    // At least one, so that a mesh without tiles still has a valid size.
    mesh.maxTiles = static_cast<int>(std::max<std::size_t>(1, mesh.tiles.size()));
    // Counted after the cut, so the total covers only the tiles that are kept.
    for (const std::vector<unsigned char>& tile : mesh.tiles)
        mesh.polygons += polygonsOf(tile);
    return mesh;
}

} // namespace patrol
