#include "engine/nav/NavMeshBuilder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace horde {
namespace {

// Grids beyond these sizes would take hundreds of megabytes; a level that needs them should use a coarser
// cell.
constexpr int kMaxGridSide = 8192;
constexpr long long kMaxGridCells = 16LL * 1024 * 1024;
// Small regions merge into their neighbours when they can (cells), which keeps the polygon count down.
constexpr int kMergeRegionCells = 20 * 20;
// Contour simplification (cells of deviation) and longest border edge (metres).
constexpr float kContourMaxError = 1.3f;
constexpr float kMaxEdgeLength = 12.0f;
// The height detail samples every this many cells and keeps within one cell height of the voxels.
constexpr float kDetailSampleCells = 6.0f;
constexpr float kDetailMaxErrorCells = 1.0f;
// Poly flag that the queries' default filter accepts.
constexpr unsigned short kWalkableFlag = 1;

// Keeps the first error the library reports so the build can fail with one line.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) { enableTimer(false); }
    const std::string& firstError() const { return _firstError; }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR && _firstError.empty())
            _firstError.assign(msg, static_cast<size_t>(len));
    }

private:
    std::string _firstError;
};

struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

std::string Describe(const Vec3& v) {
    return fmt::format("({}, {}, {})", v.x, v.y, v.z);
}

bool CheckBox(const NavMeshBox& box, const char* what, size_t index, std::string& error) {
    if (!Finite(box.center) || !Finite(box.size) || !Finite(box.rotation)) {
        error = fmt::format("{} {} has a non-finite centre, size or rotation", what, index);
        return false;
    }
    // Checked on the centre and the half diagonal rather than the corners: those could overflow.
    const double reach =
        std::max({std::fabs(static_cast<double>(box.center.x)), std::fabs(static_cast<double>(box.center.y)),
                  std::fabs(static_cast<double>(box.center.z))}) +
        0.5 * glm::length(glm::dvec3(box.size));
    if (reach > NavMeshBuilder::kMaxCoordinate) {
        error = fmt::format("{} {} reaches {:.0f} m from the origin, beyond the {:.0f} m a bake takes", what,
                            index, reach, NavMeshBuilder::kMaxCoordinate);
        return false;
    }
    if (box.size.x <= 0 || box.size.y <= 0 || box.size.z <= 0) {
        error = fmt::format("{} {} has a size that is not positive {}", what, index, Describe(box.size));
        return false;
    }
    if (glm::length(box.rotation) < 1e-6f) {
        error = fmt::format("{} {} has a zero rotation quaternion", what, index);
        return false;
    }
    return true;
}

bool CheckInput(const NavMeshBuildInput& input, std::string& error) {
    const NavMeshBuildSettings& s = input.settings;
    const float values[] = {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope,
                            s.cellSize,    s.cellHeight,  s.minRegionArea};
    for (float v : values) {
        if (!std::isfinite(v)) {
            error = "a build setting is not a finite number";
            return false;
        }
    }
    if (s.cellSize <= 0 || s.cellHeight <= 0) {
        error = fmt::format("cell size {} and cell height {} must be positive", s.cellSize, s.cellHeight);
        return false;
    }
    if (s.agentHeight <= 0 || s.agentRadius < 0 || s.agentMaxClimb < 0 || s.minRegionArea < 0) {
        error = fmt::format(
            "agent radius {}, height {}, max climb {} and min region area {} must not be negative "
            "(height positive)",
            s.agentRadius, s.agentHeight, s.agentMaxClimb, s.minRegionArea);
        return false;
    }
    if (s.agentMaxSlope < 0 || s.agentMaxSlope >= 90) {
        error = fmt::format("agent max slope {} must be in [0, 90) degrees", s.agentMaxSlope);
        return false;
    }
    if (input.groundTriangles.size() % 3 != 0) {
        error = fmt::format("ground triangles hold {} corners, not a multiple of three",
                            input.groundTriangles.size());
        return false;
    }
    for (size_t i = 0; i < input.groundTriangles.size(); ++i) {
        if (!Finite(input.groundTriangles[i])) {
            error = fmt::format("ground triangle {} has a non-finite corner", i / 3);
            return false;
        }
    }
    for (size_t i = 0; i < input.groundBoxes.size(); ++i)
        if (!CheckBox(input.groundBoxes[i], "ground box", i, error)) return false;
    for (size_t i = 0; i < input.obstacles.size(); ++i)
        if (!CheckBox(input.obstacles[i], "obstacle", i, error)) return false;
    if (input.groundBoxes.empty() && input.groundTriangles.empty()) {
        error = "no walkable ground was given";
        return false;
    }
    return true;
}

std::array<Vec3, 8> Corners(const NavMeshBox& box, Vec3 half) {
    Quat q = glm::normalize(box.rotation);
    std::array<Vec3, 8> out;
    for (int i = 0; i < 8; ++i) {
        Vec3 local((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
        out[static_cast<size_t>(i)] = box.center + q * local;
    }
    return out;
}

// Convex hull of points on the XZ plane (monotone chain); returns the hull size, corners in `hull`.
int HullXZ(const std::array<Vec3, 8>& points, std::array<Vec2, 16>& hull) {
    std::array<Vec2, 8> p;
    for (size_t i = 0; i < 8; ++i) p[i] = Vec2(points[i].x, points[i].z);
    std::sort(p.begin(), p.end(),
              [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto cross = [](const Vec2& o, const Vec2& a, const Vec2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    int k = 0;
    for (size_t i = 0; i < 8; ++i) {
        while (k >= 2 && cross(hull[static_cast<size_t>(k - 2)], hull[static_cast<size_t>(k - 1)], p[i]) <= 0)
            --k;
        hull[static_cast<size_t>(k++)] = p[i];
    }
    for (int i = 6, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(hull[static_cast<size_t>(k - 2)], hull[static_cast<size_t>(k - 1)],
                                   p[static_cast<size_t>(i)]) <= 0)
            --k;
        hull[static_cast<size_t>(k++)] = p[static_cast<size_t>(i)];
    }
    return k - 1;  // the last point repeats the first
}

}  // namespace

void NavMeshBuilder::AppendBoxTriangles(const NavMeshBox& box, std::vector<Vec3>& out) {
    const std::array<Vec3, 8> c = Corners(box, box.size * 0.5f);
    // Corner index bits: 1 = +x, 2 = +y, 4 = +z. Each face as a quad wound counter-clockwise seen from
    // outside.
    static constexpr int kFaces[6][4] = {
        {2, 6, 7, 3},  // +y (the walked-on top)
        {0, 1, 5, 4},  // -y
        {1, 3, 7, 5},  // +x
        {0, 4, 6, 2},  // -x
        {4, 5, 7, 6},  // +z
        {0, 2, 3, 1},  // -z
    };
    for (const auto& f : kFaces) {
        const Vec3& a = c[static_cast<size_t>(f[0])];
        const Vec3& b = c[static_cast<size_t>(f[1])];
        const Vec3& d = c[static_cast<size_t>(f[2])];
        const Vec3& e = c[static_cast<size_t>(f[3])];
        out.insert(out.end(), {a, b, d, a, d, e});
    }
}

bool NavMeshBuilder::Build(const NavMeshBuildInput& input, Tile& tile, std::string& error) {
    tile = Tile{};
    if (!CheckInput(input, error)) return false;
    const NavMeshBuildSettings& s = input.settings;
    const float cs = s.cellSize;
    const float ch = s.cellHeight;

    std::vector<Vec3> triangles = input.groundTriangles;
    for (const NavMeshBox& box : input.groundBoxes) AppendBoxTriangles(box, triangles);

    Vec3 lo(INFINITY), hi(-INFINITY);
    for (const Vec3& v : triangles) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // The voxel rows start on a multiple of the cell height, so that ground at such heights (0 in particular)
    // comes out exact, and a cell below the lowest corner, so that a lone surface there is not clamped
    // upward.
    lo.y = std::floor(lo.y / ch) * ch - ch;
    const double spanX = (static_cast<double>(hi.x) - lo.x) / cs;
    const double spanZ = (static_cast<double>(hi.z) - lo.z) / cs;
    const int width = std::max(1, static_cast<int>(std::ceil(spanX - 1e-4)));
    const int height = std::max(1, static_cast<int>(std::ceil(spanZ - 1e-4)));
    if (spanX > kMaxGridSide || spanZ > kMaxGridSide ||
        static_cast<long long>(width) * static_cast<long long>(height) > kMaxGridCells) {
        error = fmt::format(
            "the ground spans {} x {} cells of {} m, more than the {} x {} (and {} cells) a bake "
            "allows; use a larger cell size",
            spanX, spanZ, cs, kMaxGridSide, kMaxGridSide, kMaxGridCells);
        return false;
    }
    const int walkableHeight = static_cast<int>(std::ceil(s.agentHeight / ch));
    const int walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / ch));
    const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs));
    if ((static_cast<double>(hi.y) - lo.y) / ch + walkableHeight >= RC_SPAN_MAX_HEIGHT) {
        error = fmt::format("the ground spans {} m of height, more than {} cells of {} m allow", hi.y - lo.y,
                            RC_SPAN_MAX_HEIGHT, ch);
        return false;
    }
    float bmin[3] = {lo.x, lo.y, lo.z};
    float bmax[3] = {lo.x + static_cast<float>(width) * cs, hi.y, lo.z + static_cast<float>(height) * cs};

    // Walkable triangles as the library judges them: the up component of the unit normal above cos(max
    // slope). Corners go down by a hundredth of a cell height so that a surface lying exactly on a voxel
    // boundary is not rounded up to the next one.
    const size_t triangleCount = triangles.size() / 3;
    std::vector<float> verts(triangles.size() * 3);
    std::vector<unsigned char> areas(triangleCount);
    const float walkableNormalY = std::cos(s.agentMaxSlope * math::kDeg2Rad);
    const float sink = ch * 0.01f;
    for (size_t t = 0; t < triangleCount; ++t) {
        const Vec3& a = triangles[t * 3];
        const Vec3& b = triangles[t * 3 + 1];
        const Vec3& c = triangles[t * 3 + 2];
        Vec3 n = glm::cross(b - a, c - a);
        float len = glm::length(n);
        areas[t] = (len > 0 && n.y / len > walkableNormalY) ? RC_WALKABLE_AREA : RC_NULL_AREA;
        for (size_t k = 0; k < 3; ++k) {
            const Vec3& v = triangles[t * 3 + k];
            verts[(t * 3 + k) * 3 + 0] = v.x;
            verts[(t * 3 + k) * 3 + 1] = v.y - sink;
            verts[(t * 3 + k) * 3 + 2] = v.z;
        }
    }

    BuildContext ctx;
    auto fail = [&](const char* step) {
        error = ctx.firstError().empty() ? fmt::format("{} failed", step)
                                         : fmt::format("{} failed: {}", step, ctx.firstError());
        return false;
    };

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, width, height, bmin, bmax, cs, ch))
        return fail("creating the voxel grid");
    if (!rcRasterizeTriangles(&ctx, verts.data(), areas.data(), static_cast<int>(triangleCount), *solid,
                              walkableClimb))
        return fail("rasterising the ground");
    rcFilterLowHangingWalkableObstacles(&ctx, walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, walkableHeight, walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, walkableHeight, walkableClimb, *solid, *chf))
        return fail("compacting the voxel grid");
    solid.reset();

    if (walkableRadius > 0 && !rcErodeWalkableArea(&ctx, walkableRadius, *chf))
        return fail("keeping the agent radius from ledges");
    // Obstacles are cut after the erosion, grown by the agent radius (with bevelled corners) plus half a cell
    // diagonal: a cell is cut when its centre lies in the grown outline, so every cell left is at least the
    // radius away from the box, and even a wall thinner than a cell cuts a line of cells. A floor is cut
    // where an agent standing on it would reach into the box: from one agent height below the box to its top.
    for (const NavMeshBox& box : input.obstacles) {
        const std::array<Vec3, 8> corners = Corners(box, box.size * 0.5f);
        float ymin = INFINITY, ymax = -INFINITY;
        for (const Vec3& c : corners) {
            ymin = std::min(ymin, c.y);
            ymax = std::max(ymax, c.y);
        }
        std::array<Vec2, 16> hull;
        const int n = HullXZ(corners, hull);
        if (n < 3) continue;
        float poly[16 * 3];
        float grown[32 * 3];
        for (int i = 0; i < n; ++i) {
            poly[i * 3 + 0] = hull[static_cast<size_t>(i)].x;
            poly[i * 3 + 1] = 0.0f;
            poly[i * 3 + 2] = hull[static_cast<size_t>(i)].y;
        }
        const int m = rcOffsetPoly(poly, n, s.agentRadius + cs * 0.7072f, grown, 32);
        if (m < 3) continue;
        rcMarkConvexPolyArea(&ctx, grown, m, ymin - s.agentHeight, ymax, RC_NULL_AREA, *chf);
    }
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("building the distance field");
    const int minRegionCells = static_cast<int>(s.minRegionArea / (cs * cs));
    if (!rcBuildRegions(&ctx, *chf, 0, minRegionCells, kMergeRegionCells)) return fail("building regions");

    std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&ctx, *chf, kContourMaxError, static_cast<int>(kMaxEdgeLength / cs), *contours))
        return fail("tracing contours");
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, DT_VERTS_PER_POLYGON, *pmesh))
        return fail("building polygons");
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cs * kDetailSampleCells,
                                         ch * kDetailMaxErrorCells, *dmesh))
        return fail("building the height detail");

    if (pmesh->npolys == 0) {
        error =
            "nothing is walkable: the ground is smaller than the agent, carved away, too steep or wound "
            "facing "
            "down";
        return false;
    }
    if (pmesh->nverts >= 0xffff) {
        error = fmt::format("the mesh has {} vertices, more than one tile holds; use a larger cell size",
                            pmesh->nverts);
        return false;
    }
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cs;
    params.ch = ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = "packing the mesh into a tile failed";
        return false;
    }
    tile.data = data;
    tile.size = size;
    tile.polygonCount = pmesh->npolys;
    return true;
}

}  // namespace horde
