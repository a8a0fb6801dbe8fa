#pragma once

#include "engine/detour/NavMeshBuilder.h"
#include "engine/detour/WalkableGeometry.h"

#include <string>

namespace patrol {

// What makes a mesh read from outside unfit to hand to Detour, which trusts every tile it is given
// (a count past the end of a tile, an index past the end of a list, room for a billion tiles): empty
// when the mesh is of the kind buildNavMesh makes of `geometry`, else the first fault found, in words.
// Checked: the frame (origin, tile width, cell height and the grid of tiles that the geometry gives,
// so that another scene's mesh under this one's key is refused), the tile and polygon room, and in
// every tile its header, its size against its counts, and each polygon's, detail triangle's and
// bounding-volume node's indices. Not checked: that the polygons are the ones this geometry would
// give, which only building the mesh again could tell.
std::string meshProblem(const NavMeshData& mesh, const WalkableGeometry& geometry);

} // namespace patrol
