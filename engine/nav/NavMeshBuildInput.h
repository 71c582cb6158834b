#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace horde {

// A world-space box: centre, full size along its own axes (metres) and orientation.
struct NavMeshBox {
    Vec3 center{0.0f};
    Vec3 size{1.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// The agent the mesh is baked for and the resolution of the bake. Every agent on the mesh shares these
// values: the walkable area keeps `agentRadius` away from ledges and obstacles.
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;     // metres
    float agentHeight = 2.0f;     // metres of clearance needed above the ground
    float agentMaxClimb = 0.4f;   // metres of step up or down an agent walks over
    float agentMaxSlope = 45.0f;  // degrees
    // Horizontal voxel size (metres). Smaller follows obstacles more closely and bakes slower; obstacles and
    // clearances are exact to about one cell, and the radius is rounded up to whole cells (the default is
    // half the default radius).
    float cellSize = 0.25f;
    // Vertical voxel size (metres). Flat ground at a multiple of it comes out exact; other heights round up
    // by less than one, and slopes lie up to a cell's rise and two cell heights above the true surface.
    float cellHeight = 0.1f;
    // Walkable islands smaller than this (square metres) are dropped.
    float minRegionArea = 2.0f;
};

// What a level bakes: walkable ground (boxes whose top face is walked on, or triangles) and obstacles, boxes
// whose volume is cut out of the ground below and around them.
struct NavMeshBuildInput {
    NavMeshBuildSettings settings;
    std::vector<NavMeshBox> groundBoxes;
    // Three world-space corners per triangle, wound so that (b - a) x (c - a) points up (counter-clockwise
    // seen from above). Triangles steeper than agentMaxSlope or facing down are not walked on.
    std::vector<Vec3> groundTriangles;
    std::vector<NavMeshBox> obstacles;
};

}  // namespace horde
