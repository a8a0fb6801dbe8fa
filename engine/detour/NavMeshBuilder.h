#pragma once

#include "engine/detour/WalkableGeometry.h"

#include <glm/vec3.hpp>
#include <vector>

namespace patrol {

class Log;

// The agent every mesh is made for, and the resolution it is made at.
namespace bake {
inline constexpr float agentRadius = 0.5f;
inline constexpr float agentHeight = 2.0f;
inline constexpr float agentClimb = 0.4f;
inline constexpr float maxSlopeDegrees = 45.0f;
inline constexpr float cellSize = 0.25f;       // across, so obstacles are outlined to a quarter metre
inline constexpr float leastCellHeight = 0.1f; // up; coarser only for geometry over 800 m tall
inline constexpr int tileCells = 128;          // a tile is 32 m square
} // namespace bake

// A navigation mesh as Detour's tile data, and the frame its tiles fit in.
struct NavMeshData {
    glm::vec3 origin{0.0f};                   // the corner of tile 0,0
    float tileWidth = 0.0f;                   // across x and z
    int maxTiles = 1;                         // these two share the bits of the polygon references
    int maxPolygons = 1;                      // of one tile
    float cellHeight = bake::leastCellHeight; // the mesh lies up to this much above the ground
    std::vector<std::vector<unsigned char>> tiles;
    int polygons = 0; // in all tiles

    bool operator==(const NavMeshData&) const = default;
};

// Where the tiles of a geometry's mesh lie: a square grid from the lowest corner of the geometry,
// as many tiles across x and z as it takes to cover it, and one cell height for all of them.
struct TileGrid {
    glm::vec3 origin{0.0f}; // the corner of tile 0,0, at the geometry's lowest point
    glm::vec3 top{0.0f};    // the highest corner of the geometry, with an agent's height above it
    float tileWidth = bake::tileCells * bake::cellSize;
    float cellHeight = bake::leastCellHeight;
    int tilesX = 1;
    int tilesZ = 1;
};
TileGrid tileGridOf(const WalkableGeometry& geometry);

// The polygons a tile has room for in a mesh whose fullest tile holds `mostPolygons`: the power of
// two at or above it. Tiles and polygons share 22 bits of each polygon reference, so this also
// bounds how many tiles a mesh may have: 1 << (22 - bits of the room).
int polygonRoom(int mostPolygons);
int tileRoom(int polygonRoom);

// Builds the mesh of the geometry, tile by tile over its extent; tiles with no ground are left
// out, and so are those that reach into none of its walkable areas, when it has any. The same
// geometry always gives the same data. A tile that cannot be made is logged and left out.
NavMeshData buildNavMesh(const WalkableGeometry& geometry, Log& log);

} // namespace patrol
