#pragma once

#include <string>

#include "engine/nav/NavMeshBuildInput.h"

namespace horde {

// Bakes walkable ground and obstacles into the data of one navigation tile. Used by NavMesh; it holds no
// state.
class NavMeshBuilder {
public:
    // The baked tile, allocated with the navigation library's allocator: whoever takes `data` frees it
    // (NavMesh hands it to the mesh, which then owns it).
    struct Tile {
        unsigned char* data = nullptr;
        int size = 0;
        int polygonCount = 0;
    };

    // How far from the origin (metres, along any axis) ground and obstacles may reach. Beyond it the float
    // steps between neighbouring positions grow past a fraction of a cell, and the voxeliser's clipping
    // overruns its fixed buffers instead of failing.
    static constexpr double kMaxCoordinate = 1e6;

    // Checks the input and bakes it. On failure returns false and sets `error` to one line naming the cause.
    static bool Build(const NavMeshBuildInput& input, Tile& tile, std::string& error);

    // The twelve triangles of a box, outward facing, appended to `out` (three corners each).
    static void AppendBoxTriangles(const NavMeshBox& box, std::vector<Vec3>& out);
};

}  // namespace horde
