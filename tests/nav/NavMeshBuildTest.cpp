#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshGround.h"
#include "engine/nav/NavMeshObstacle.h"
#include "tests/nav/NavTestSupport.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogCapture.h"

namespace horde {
namespace {

using testing::FootprintDistance;
using testing::Ground;
using testing::Obstacle;

// Default bake: agent radius 0.5 m, cells of 0.25 m. The walkable area keeps the radius from every ledge and
// obstacle, rounded up to whole cells, plus up to about a cell of voxel rounding.
constexpr float kRadius = 0.5f;
constexpr float kCell = 0.25f;
constexpr float kMaxClearance = kRadius + 2 * kCell;
// Simplifying the outline may cut a little into the clearance, never by as much as the radius.
constexpr float kMinClearance = kRadius - 0.1f;

class NavMeshBuildTest : public testing::EngineFixture {
protected:
    NavMesh& nav() { return engine->Service<NavMesh>(); }

    bool Build(std::vector<NavMeshBox> ground, std::vector<NavMeshBox> obstacles = {}) {
        NavMeshBuildInput input;
        input.groundBoxes = std::move(ground);
        input.obstacles = std::move(obstacles);
        return nav().Build(input);
    }

    // Where a ray from `from` toward `to` first meets an edge of the mesh.
    Vec3 EdgeToward(const Vec3& from, const Vec3& to) {
        NavMeshHit hit;
        EXPECT_TRUE(nav().Raycast(from, to, hit)) << "nothing stopped the ray";
        return hit.position;
    }
};

TEST_F(NavMeshBuildTest, GroundIsWalkedOnAtTheTopFaceOfEachBox) {
    ASSERT_TRUE(Build({Ground(10, 10, 0.0f), Ground(10, 10, 0.3f, 20.0f), Ground(10, 10, -2.35f, -20.0f)}));
    EXPECT_TRUE(nav().isBuilt());
    EXPECT_GT(nav().polygonCount(), 0);
    struct Case {
        Vec3 probe;
        float groundY;
        float tolerance;
    };
    // Heights are exact to one cell height (0.1 m), and exact for multiples of it.
    for (const Case& c : {Case{Vec3(1, 0.8f, 2), 0.0f, 1e-4f}, Case{Vec3(21, 1.2f, -3), 0.3f, 1e-4f},
                          Case{Vec3(-19, -1.0f, 1), -2.35f, 0.1f}}) {
        SCOPED_TRACE(c.groundY);
        Vec3 out;
        ASSERT_TRUE(nav().SamplePosition(c.probe, 2.0f, out));
        EXPECT_NEAR(out.x, c.probe.x, 1e-4f);
        EXPECT_NEAR(out.z, c.probe.z, 1e-4f);
        EXPECT_NEAR(out.y, c.groundY, c.tolerance);
    }
}

TEST_F(NavMeshBuildTest, SamplePositionHonoursTheDistance) {
    ASSERT_TRUE(Build({Ground(10, 10)}));
    Vec3 out(42.0f);
    EXPECT_FALSE(nav().SamplePosition(Vec3(0, 1.0f, 0), 0.9f, out));
    EXPECT_EQ(out, Vec3(42.0f)) << "a failed sample leaves the output alone";
    EXPECT_TRUE(nav().SamplePosition(Vec3(0, 1.0f, 0), 1.1f, out));
    // Off to the side: the nearest point is on the edge of the walkable area, which keeps the radius from the
    // ledge. Within the box of the distance but further than the distance itself does not count.
    EXPECT_TRUE(nav().SamplePosition(Vec3(-8, 0, 0), 4.0f, out));
    EXPECT_GE(out.x, -5.0f + kRadius - 1e-3f);
    EXPECT_LE(out.x, -5.0f + kMaxClearance);
    EXPECT_NEAR(out.z, 0.0f, 1e-3f);
    // The walkable corner is about 3.5 m from this point: a search box of 2.6 m reaches it, the distance does
    // not.
    EXPECT_FALSE(nav().SamplePosition(Vec3(-6.75f, 0, -6.75f), 2.6f, out));
    EXPECT_TRUE(nav().SamplePosition(Vec3(-6.75f, 0, -6.75f), 4.5f, out));
    EXPECT_FALSE(nav().SamplePosition(Vec3(0, 0, 0), -1.0f, out));
}

TEST_F(NavMeshBuildTest, ObstaclesKeepTheAgentRadiusClearAllAround) {
    for (float yaw : {0.0f, 30.0f, 45.0f}) {
        SCOPED_TRACE(yaw);
        const NavMeshBox box = Obstacle(Vec3(0.3f, 0, -0.2f), 2.0f, 3.0f, yaw);
        ASSERT_TRUE(Build({Ground(12, 12)}, {box}));
        Vec3 out;
        EXPECT_TRUE(nav().SamplePosition(box.center, 3.0f, out));
        EXPECT_GE(FootprintDistance(out, box), kMinClearance) << "the nearest point to the inside is outside";
        // Walk in from a ring around the box: the first edge met is the grown outline of the box.
        float nearest = 1e9f, furthest = 0;
        for (int i = 0; i < 72; ++i) {
            float a = static_cast<float>(i) * 5.0f * math::kDeg2Rad;
            Vec3 from = box.center + Vec3(4.5f * std::cos(a), -box.center.y, 4.5f * std::sin(a));
            float d = FootprintDistance(EdgeToward(from, Vec3(box.center.x, 0, box.center.z)), box);
            nearest = std::min(nearest, d);
            furthest = std::max(furthest, d);
        }
        EXPECT_GE(nearest, kMinClearance);
        // Square corners grown by the radius reach radius * sqrt(2) out at the diagonals.
        EXPECT_LE(furthest, kMaxClearance * std::sqrt(2.0f));
    }
}

TEST_F(NavMeshBuildTest, AWallThinnerThanACellStillCutsTheGroundInTwo) {
    const NavMeshBox wall = Obstacle(Vec3(0), 12.0f, 0.05f);
    ASSERT_TRUE(Build({Ground(10, 20)}, {wall}));
    NavMeshHit hit;
    EXPECT_TRUE(nav().Raycast(Vec3(1, 0, -5), Vec3(1, 0, 5), hit));
    EXPECT_LE(hit.position.z, -0.025f - kMinClearance);
    EXPECT_GE(hit.position.z, -0.025f - kMaxClearance);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_LT(hit.distance, 5.0f);
}

TEST_F(NavMeshBuildTest, AnObstacleCutsOnlyFloorsWhereAnAgentWouldReachIntoIt) {
    struct Case {
        float bottom;
        bool cuts;
    };
    // Agents are 2 m tall: a box whose bottom is 2.5 m up lets them under; one 1.5 m up does not.
    for (const Case& c : {Case{2.5f, false}, Case{1.5f, true}, Case{0.0f, true}}) {
        SCOPED_TRACE(c.bottom);
        NavMeshBox box{Vec3(0, c.bottom + 0.5f, 0), Vec3(2, 1, 2), math::Identity()};
        ASSERT_TRUE(Build({Ground(10, 10)}, {box}));
        NavMeshHit hit;
        EXPECT_EQ(nav().Raycast(Vec3(-3, 0, 0), Vec3(3, 0, 0), hit), c.cuts);
    }
}

TEST_F(NavMeshBuildTest, SlopesSteeperThanTheLimitAreNotWalkable) {
    struct Case {
        float degrees;
        bool walkable;
    };
    for (const Case& c : {Case{0, true}, Case{30, true}, Case{60, false}}) {
        SCOPED_TRACE(c.degrees);
        testing::LogCapture log;
        NavMeshBox ramp{Vec3(0, 0, 0), Vec3(6, 0.5f, 6), math::Euler(Vec3(c.degrees, 0, 0))};
        EXPECT_EQ(Build({ramp}), c.walkable);
        EXPECT_EQ(nav().isBuilt(), c.walkable);
        if (!c.walkable) {
            EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
            EXPECT_TRUE(log.ContainsPrefix("NavMesh build failed: nothing is walkable"));
            continue;
        }
        // The middle of the ramp's top face lies on its normal, a quarter metre from the centre. Voxels take
        // the highest point of the slope over each cell: up to a cell's rise and a cell height above.
        Vec3 top = ramp.rotation * Vec3(0, 0.25f, 0);
        Vec3 out;
        ASSERT_TRUE(nav().SamplePosition(top + Vec3(0, 0.3f, 0), 1.0f, out));
        EXPECT_GE(out.y, top.y - 1e-3f);
        EXPECT_LE(out.y, top.y + kCell * std::tan(c.degrees * math::kDeg2Rad) + 0.1f);
    }
}

TEST_F(NavMeshBuildTest, TrianglesAreWalkableWhenWoundCounterClockwiseFromAbove) {
    // A 6 x 6 square at y = 1 as two triangles whose (b - a) x (c - a) points up; then wound the other way.
    const Vec3 a(-3, 1, -3), b(-3, 1, 3), c(3, 1, 3), d(3, 1, -3);
    NavMeshBuildInput input;
    input.groundTriangles = {a, b, c, a, c, d};
    ASSERT_TRUE(nav().Build(input));
    Vec3 out;
    ASSERT_TRUE(nav().SamplePosition(Vec3(0.5f, 1.5f, 0.5f), 1.0f, out));
    EXPECT_NEAR(out.y, 1.0f, 1e-3f);

    testing::LogCapture log;
    input.groundTriangles = {a, c, b, a, d, c};
    EXPECT_FALSE(nav().Build(input));
    EXPECT_TRUE(log.ContainsPrefix("NavMesh build failed: nothing is walkable"));
}

TEST_F(NavMeshBuildTest, BadInputFailsWithOneErrorLineAndLeavesNoMesh) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        NavMeshBuildInput input;
        const char* message;
    };
    auto with = [](auto change) {
        NavMeshBuildInput input;
        input.groundBoxes = {Ground(10, 10)};
        change(input);
        return input;
    };
    std::vector<Case> cases = {
        {"no ground", NavMeshBuildInput{}, "NavMesh build failed: no walkable ground was given"},
        {"nan size", with([&](NavMeshBuildInput& in) { in.groundBoxes[0].size.x = nan; }),
         "NavMesh build failed: ground box 0 has a non-finite centre, size or rotation"},
        {"flat obstacle", with([](NavMeshBuildInput& in) { in.obstacles = {Obstacle(Vec3(0), 1, 0)}; }),
         "NavMesh build failed: obstacle 0 has a size that is not positive (1, 2, 0)"},
        {"zero cell", with([](NavMeshBuildInput& in) { in.settings.cellSize = 0; }),
         "NavMesh build failed: cell size 0 and cell height 0.1 must be positive"},
        {"vertical slope", with([](NavMeshBuildInput& in) { in.settings.agentMaxSlope = 90; }),
         "NavMesh build failed: agent max slope 90 must be in [0, 90) degrees"},
        {"nan setting", with([&](NavMeshBuildInput& in) { in.settings.agentRadius = nan; }),
         "NavMesh build failed: a build setting is not a finite number"},
        {"loose corner", with([](NavMeshBuildInput& in) {
             in.groundTriangles = {Vec3(0), Vec3(1, 0, 0)};
         }),
         "NavMesh build failed: ground triangles hold 2 corners, not a multiple of three"},
        {"ground far out",
         with([](NavMeshBuildInput& in) { in.groundBoxes = {Ground(16, 110, 0.0f, 0.0f, 1e7f)}; }),
         "NavMesh build failed: ground box 0 reaches 10000056 m from the origin, beyond the 1000000 m a "
         "bake takes"},
        {"an obstacle that reaches out of range",
         with([](NavMeshBuildInput& in) { in.obstacles = {Obstacle(Vec3(0), 3e6f, 1)}; }),
         "NavMesh build failed: obstacle 0 reaches 1500001 m from the origin, beyond the 1000000 "
         "m a bake takes"},
        {"too small an agent for a tiny ground",
         with([](NavMeshBuildInput& in) { in.groundBoxes = {Ground(0.8f, 0.8f)}; }), nullptr},
        {"a continent", with([](NavMeshBuildInput& in) { in.groundBoxes = {Ground(5000, 5000)}; }), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshBuildInput good;
        good.groundBoxes = {Ground(10, 10)};
        ASSERT_TRUE(nav().Build(good));
        testing::LogCapture log;
        EXPECT_FALSE(nav().Build(c.input));
        EXPECT_FALSE(nav().isBuilt()) << "a failed bake must not leave the previous level's mesh";
        Vec3 out;
        EXPECT_FALSE(nav().SamplePosition(Vec3(0), 5.0f, out));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
        if (c.message) {
            EXPECT_EQ(log.lines()[0], c.message);
        }
        EXPECT_TRUE(log.ContainsPrefix("NavMesh build failed: "));
    }
}

// Far from the origin a float's step grows towards the cell size; up to the bake's bound a level's ground
// still bakes into a mesh that an agent can be placed on.
TEST_F(NavMeshBuildTest, GroundFarOutWithinTheBoundStillBakes) {
    for (float z : {1e5f, -4e5f, 9.9e5f}) {
        SCOPED_TRACE(z);
        ASSERT_TRUE(Build({Ground(16, 110, 0.0f, 0.0f, z), Ground(16, 20, 0.0f, 5.0f, z + 70.0f)}));
        Vec3 out;
        EXPECT_TRUE(nav().SamplePosition(Vec3(0, 0, z), 2.0f, out));
    }
}

TEST_F(NavMeshBuildTest, RaycastStopsAtTheGrownOutlineOfAnObstacle) {
    const NavMeshBox box = Obstacle(Vec3(0), 2, 2);
    ASSERT_TRUE(Build({Ground(10, 20)}, {box}));
    NavMeshHit hit;
    ASSERT_TRUE(nav().Raycast(Vec3(0.2f, 0.5f, -6), Vec3(0.2f, 0, 6), hit));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.position.x, 0.2f, 1e-3f);
    EXPECT_LE(hit.position.z, -1.0f - kMinClearance);
    EXPECT_GE(hit.position.z, -1.0f - kMaxClearance);
    EXPECT_NEAR(hit.position.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, hit.position.z + 6.0f, 1e-3f);

    // Beside the obstacle nothing is in the way: the hit reports the end point, on the mesh.
    EXPECT_FALSE(nav().Raycast(Vec3(3.5f, 0, -6), Vec3(3.5f, 0.7f, 6), hit));
    EXPECT_FALSE(hit.hit);
    EXPECT_NEAR(hit.position.z, 6.0f, 1e-3f);
    EXPECT_NEAR(hit.position.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 12.0f, 1e-3f);
    EXPECT_EQ(hit.normal, Vec3(0.0f));

    // From a point that is nowhere near the mesh the ray is stopped at once.
    EXPECT_TRUE(nav().Raycast(Vec3(0, 30, 0), Vec3(1, 30, 0), hit));
    EXPECT_EQ(hit.position, Vec3(0, 30, 0));
}

TEST_F(NavMeshBuildTest, BuildFromSceneBakesEnabledGroundsAndObstaclesOnActiveObjects) {
    // A 20 x 40 ground made of a scaled object; an obstacle child turned 90 degrees (2 x 6 along Z becomes 6
    // along X); a disabled obstacle and one on an inactive object, both of which must be ignored.
    GameObject* level = Make("level");
    level->transform().SetPosition(Vec3(100, 5, 0));
    auto* ground = Make("ground", &level->transform())->AddComponent<NavMeshGround>();
    ground->transform().SetLocalScale(Vec3(2, 1, 4));
    ground->SetSize(Vec3(10, 1, 10));
    ground->SetCenter(Vec3(0, -0.5f, 0));
    auto* wall = Make("wall", &level->transform())->AddComponent<NavMeshObstacle>();
    wall->transform().SetLocalPosition(Vec3(0, 1, 5));
    wall->transform().SetLocalEulerAngles(Vec3(0, 90, 0));
    wall->SetSize(Vec3(2, 2, 6));
    auto* disabled = Make("disabled", &level->transform())->AddComponent<NavMeshObstacle>();
    disabled->transform().SetLocalPosition(Vec3(0, 1, -5));
    disabled->SetSize(Vec3(20, 2, 1));
    disabled->SetEnabled(false);
    auto* hidden = Make("hidden", &level->transform())->AddComponent<NavMeshObstacle>();
    hidden->transform().SetLocalPosition(Vec3(0, 1, -10));
    hidden->SetSize(Vec3(20, 2, 1));
    hidden->gameObject().SetActive(false);

    ASSERT_TRUE(nav().BuildFromScene());
    Vec3 out;
    ASSERT_TRUE(nav().SamplePosition(Vec3(108, 5.5f, 18), 1.0f, out)) << "the ground reaches x 110, z 20";
    EXPECT_NEAR(out.y, 5.0f, 1e-3f);
    EXPECT_FALSE(nav().SamplePosition(Vec3(111, 5, 0), 0.9f, out));
    NavMeshHit hit;
    // The turned wall spans x 97..103 and z 4..6 (world).
    EXPECT_TRUE(nav().Raycast(Vec3(102.5f, 5, 0), Vec3(102.5f, 5, 10), hit));
    EXPECT_NEAR(hit.position.z, 4.0f - kRadius, 2 * kCell);
    EXPECT_FALSE(nav().Raycast(Vec3(105, 5, 0), Vec3(105, 5, 10), hit));
    EXPECT_FALSE(nav().Raycast(Vec3(100, 5, 0), Vec3(100, 5, -15), hit)) << "ignored obstacles cut nothing";
}

}  // namespace
}  // namespace horde
