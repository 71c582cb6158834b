/*
 * Exercises agents walking on a baked navigation mesh: planning, speeding up and braking, turning,
 * relative moves, warps, and attaching to or leaving the mesh. A typical test bakes ground boxes
 * and obstacles, spawns an agent, gives it a destination, steps frames and compares its position
 * with limits worked out from the geometry or from uniform acceleration. The mesh belongs to the
 * engine's NavMesh service, so agents in one test share it. A destination is refused while there
 * is no mesh, so baking has to come before SetDestination.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "tests/nav/NavTestSupport.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

using testing::FootprintDistance;
using testing::Ground;
using testing::Obstacle;

// Per-frame limits are written in terms of this step and follow it if it changes; loops with a
// fixed frame count, such as 8 * 60, do not.
constexpr float kDt = Engine::kHeadlessDeltaTime;
// The default bake (radius 0.5 m, cells of 0.25 m) keeps agents this far from ledges and obstacles.
constexpr float kRadius = 0.5f;
// Clearance is checked as a band from 0.4 to 1.0 m and not as the exact radius, because baking
// rounds edges to whole cells. The upper slack of 0.5 m is two cells.
constexpr float kMinClearance = kRadius - 0.1f;
constexpr float kMaxClearance = kRadius + 0.5f;

class NavMeshAgentTest : public testing::EngineFixture {
protected:
    NavMesh& nav() { return engine->Service<NavMesh>(); }

    // Building a second time in one test replaces the mesh under the agents already living on it.
    void Bake(std::vector<NavMeshBox> ground, std::vector<NavMeshBox> obstacles = {}) {
        NavMeshBuildInput input;
        input.groundBoxes = std::move(ground);
        input.obstacles = std::move(obstacles);
        ASSERT_TRUE(nav().Build(input));
    }

    // The position is set before the component is added, because the agent attaches to the mesh as
    // it is added, at the place where the transform then stands.
    NavMeshAgent* Spawn(const Vec3& at) {
        GameObject* object = Make("agent");
        object->transform().SetPosition(at);
        return object->AddComponent<NavMeshAgent>();
    }

    static Vec3 At(const NavMeshAgent* agent) { return agent->transform().position(); }
    static float Yaw(const NavMeshAgent* agent) {
        Vec3 f = agent->transform().forward();
        // With x as the first argument the angle is 0 when facing +Z and 90 when facing +X, so a
        // turn to the right counts as positive.
        return std::atan2(f.x, f.z) * math::kRad2Deg;
    }
};

TEST_F(NavMeshAgentTest, ReachesADestinationAroundAnObstacleWithoutEverEnteringIt) {
    // A wall from the left edge to x = 2 across a 10 x 30 ground; the way from z -10 to z 10 goes through the
    // gap on the right.
    const NavMeshBox wall = Obstacle(Vec3(-1.5f, 0, 0), 7.0f, 1.0f);
    Bake({Ground(10, 30)}, {wall});
    NavMeshAgent* agent = Spawn(Vec3(0, 0, -10));
    const Vec3 goal(0, 0, 10);
    ASSERT_TRUE(agent->SetDestination(goal));
    // Planning happens inside SetDestination, so path, status and remaining distance can be read
    // before any frame has run.
    EXPECT_TRUE(agent->hasPath());
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::Complete);
    EXPECT_NEAR(glm::length(agent->destination() - goal), 0.0f, 1e-3f);

    // The shortest way past x = 2 + clearance, for the clearance at its smallest and (beyond) its largest.
    auto around = [](float c) { return 2.0f * std::sqrt((2 + c) * (2 + c) + 9.5f * 9.5f) + 1.0f; };
    // Each leg runs 9.5 m in z to the wall's face and 2 + c sideways, with 1 m along the wall's
    // end between them. A clearance of 0.4 gives about 20.6 m and 1.0 gives about 20.9 m, so the
    // plan must lie between 20.6 and 22.9 m.
    const float planned = agent->remainingDistance();
    EXPECT_GT(planned, around(kMinClearance));
    EXPECT_LT(planned, around(kMaxClearance) + 2 * kMaxClearance);

    float travelled = 0;
    Vec3 previous = At(agent);
    for (int frame = 0; frame < 600; ++frame) {
        Frames(1);
        const Vec3 p = At(agent);
        // Summing the steps actually taken allows the walk to be compared with the plan, which the
        // end position alone could not show.
        travelled += glm::length(p - previous);
        previous = p;
        ASSERT_GE(FootprintDistance(p, wall), kMinClearance) << "frame " << frame;
        // The ground is 10 m wide and centred, so its edge is at 5 and the agent's centre must
        // stay within 4.5.
        ASSERT_LE(std::abs(p.x), 5.0f - kRadius + 1e-3f) << "frame " << frame;
        ASSERT_NEAR(p.y, 0.0f, 1e-3f);
    }
    EXPECT_LT(glm::length(At(agent) - goal), 0.02f);
    EXPECT_LT(glm::length(agent->velocity()), 1e-3f);
    EXPECT_LT(agent->remainingDistance(), 0.02f);
    EXPECT_TRUE(agent->hasPath()) << "arriving keeps the path until it is reset";
    EXPECT_GT(travelled, around(kMinClearance) - 0.1f);
    EXPECT_NEAR(travelled, planned, 0.05f * planned);
}

TEST_F(NavMeshAgentTest, SpeedAndAccelerationCoverTheDistanceOfUniformAcceleration) {
    Bake({Ground(10, 200)});
    struct Case {
        float speed, acceleration, seconds;
    };
    // The first two cases reach full speed; the third stops the clock at 1.5 s of a 2 s ramp, so
    // both branches of the formula below are used.
    for (const Case& c : {Case{3.5f, 8, 2}, Case{15, 50, 1}, Case{2, 1, 1.5f}}) {
        SCOPED_TRACE(c.speed);
        NavMeshAgent* agent = Spawn(Vec3(0, 0, -90));
        agent->SetSpeed(c.speed);
        agent->SetAcceleration(c.acceleration);
        ASSERT_TRUE(agent->SetDestination(Vec3(0, 0, 90)));
        // Rounding avoids losing a frame when the division lands just below a whole number. The
        // time is then recomputed from the frames really run.
        const int frames = static_cast<int>(std::lround(c.seconds / kDt));
        Frames(frames);
        const float t = static_cast<float>(frames) * kDt;
        const float rampTime = c.speed / c.acceleration;
        // Worked through: 3.5 m/s at 8 m/s² for 2 s gives 7 - 12.25 / 16 = 6.23 m, while 1 m/s²
        // for 1.5 s, still on the ramp, gives 0.5 * 2.25 = 1.125 m.
        const float expected = t < rampTime ? 0.5f * c.acceleration * t * t
                                            : c.speed * t - c.speed * c.speed / (2 * c.acceleration);
        // Stepping the velocity before the position leads the continuous motion by at most half a frame at
        // speed.
        EXPECT_NEAR(At(agent).z + 90.0f, expected, c.speed * kDt);
        EXPECT_NEAR(agent->velocity().z, std::min(c.speed, c.acceleration * t), c.acceleration * kDt);
        EXPECT_NEAR(At(agent).x, 0.0f, 1e-4f);
        Destroy(&agent->gameObject());
        // The frame lets the destruction take effect before the next case spawns on the same spot.
        Frames(1);
    }
}

TEST_F(NavMeshAgentTest, BrakesToAHaltAtTheStoppingDistance) {
    Bake({Ground(10, 40)});
    // The goal is at z 6, so the agent should come to rest at z 6 and then at z 4.
    for (float stopping : {0.0f, 2.0f}) {
        SCOPED_TRACE(stopping);
        NavMeshAgent* agent = Spawn(Vec3(0, 0, -6));
        agent->SetStoppingDistance(stopping);
        const Vec3 goal(0, 0, 6);
        ASSERT_TRUE(agent->SetDestination(goal));
        float speed = 0;
        for (int i = 0; i < 8 * 60; ++i) {
            Frames(1);
            ASSERT_GE(goal.z - At(agent).z, stopping - 1e-3f) << "overshot at frame " << i;
            // Speeding up and braking alike stay within the acceleration (and the rounding of the last
            // frame): no sudden halt at the end.
            const float now = glm::length(agent->velocity());
            ASSERT_LE(std::abs(now - speed), agent->acceleration() * kDt * 1.25f) << "frame " << i;
            speed = now;
        }
        EXPECT_NEAR(goal.z - At(agent).z, stopping, 0.02f);
        // The remaining distance is measured to the goal and not to the halting point, so it reads
        // 2 for an agent resting at a stopping distance of 2.
        EXPECT_NEAR(agent->remainingDistance(), stopping, 0.02f);
        EXPECT_LT(glm::length(agent->velocity()), 1e-3f);
        DestroyImmediate(&agent->gameObject());
    }
}

TEST_F(NavMeshAgentTest, ResetPathStopsTheAgentWhereItIs) {
    Bake({Ground(10, 40)});
    NavMeshAgent* agent = Spawn(Vec3(0, 0, -15));
    ASSERT_TRUE(agent->SetDestination(Vec3(0, 0, 15)));
    Seconds(1.0);
    // The reset has to hit an agent in full motion, otherwise the checks for zero below would
    // prove nothing.
    ASSERT_GT(glm::length(agent->velocity()), 3.0f);
    agent->ResetPath();
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::Invalid);
    // No frame has run since the reset: the velocity is cut to zero at once, without the braking
    // that SetStopped applies.
    EXPECT_EQ(agent->velocity(), Vec3(0.0f));
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
    const Vec3 stoppedAt = At(agent);
    Frames(30);
    EXPECT_EQ(At(agent), stoppedAt);
    EXPECT_EQ(agent->velocity(), Vec3(0.0f));
}

TEST_F(NavMeshAgentTest, AStoppedAgentBrakesAtItsAccelerationAndResumesItsPath) {
    Bake({Ground(10, 40)});
    NavMeshAgent* agent = Spawn(Vec3(0, 0, -15));
    const Vec3 goal(0, 0, 15);
    ASSERT_TRUE(agent->SetDestination(goal));
    Seconds(2.0);
    const float v = agent->velocity().z;
    // The agent must be cruising, since the braking distance below is computed from this velocity.
    ASSERT_NEAR(v, agent->speed(), 1e-3f);
    const float from = At(agent).z;
    agent->SetStopped(true);
    Seconds(2.0);
    // Braking evenly from v takes v² / (2a); 3.5 m/s at 8 m/s², for example, needs 0.77 m. One
    // frame of travel is allowed for stepping.
    EXPECT_NEAR(At(agent).z - from, v * v / (2 * agent->acceleration()), v * kDt);
    EXPECT_LT(glm::length(agent->velocity()), 1e-3f);
    // Stopping keeps the path, which is why clearing the flag is enough to finish the walk without
    // a new destination.
    EXPECT_TRUE(agent->hasPath());
    agent->SetStopped(false);
    Seconds(8.0);
    EXPECT_LT(glm::length(At(agent) - goal), 0.02f);
}

TEST_F(NavMeshAgentTest, MoveSlidesAlongTheEdgeAndNeverLeavesTheMesh) {
    const NavMeshBox wall = Obstacle(Vec3(0, 0, 5), 4.0f, 1.0f);
    Bake({Ground(10, 30)}, {wall});
    NavMeshAgent* agent = Spawn(Vec3(3, 0, -10));
    const Quat facing = agent->transform().rotation();
    // Pushed into the +X edge at a slant: it keeps the part of each move along the edge.
    for (int i = 0; i < 200; ++i) {
        // Move acts at once, so the position is read before the frame runs. The upward 0.3 must
        // have no effect on flat ground.
        agent->Move(Vec3(0.1f, 0.3f, 0.05f));
        const Vec3 p = At(agent);
        ASSERT_LE(p.x, 5.0f - kRadius + 1e-3f) << "move " << i;
        Vec3 onMesh;
        // A search radius of 1 mm means the point itself has to be on the mesh, not merely close
        // to it.
        ASSERT_TRUE(nav().SamplePosition(p, 1e-3f, onMesh)) << "move " << i;
        Frames(1);
    }
    // 200 moves of 0.05 m add up to 10 m, from z -10 to 0: the edge takes away the sideways part
    // and none of the motion along it.
    EXPECT_NEAR(At(agent).z, 0.0f, 1e-3f);
    EXPECT_GE(At(agent).x, 5.0f - kMaxClearance);
    EXPECT_NEAR(At(agent).y, 0.0f, 1e-3f);
    // Relative moves are not path following: no velocity, no turning.
    EXPECT_EQ(agent->velocity(), Vec3(0.0f));
    EXPECT_EQ(agent->transform().rotation(), facing);

    // Straight into the obstacle: it stops at the obstacle's clearance.
    agent->Warp(Vec3(0, 0, 0));
    // The moves ask for 10 m in all, but the obstacle's near face is at z 4.5, so the agent has to
    // stop between z 3.5 and 4.1.
    for (int i = 0; i < 100; ++i) agent->Move(Vec3(0, 0, 0.1f));
    EXPECT_GE(FootprintDistance(At(agent), wall), kMinClearance);
    EXPECT_LE(FootprintDistance(At(agent), wall), kMaxClearance);
}

TEST_F(NavMeshAgentTest, MoveKeepsThePathToTheDestination) {
    Bake({Ground(10, 30)});
    NavMeshAgent* agent = Spawn(Vec3(0, 0, -10));
    const Vec3 goal(1, 0, 10);
    ASSERT_TRUE(agent->SetDestination(goal));
    Seconds(1.0);
    // A sideways shove of 3 m takes the agent off its line but stays on the ground. The walk must
    // still end at the goal without another SetDestination.
    agent->Move(Vec3(-3, 0, 0));
    EXPECT_TRUE(agent->hasPath());
    Seconds(8.0);
    EXPECT_LT(glm::length(At(agent) - goal), 0.02f);
}

TEST_F(NavMeshAgentTest, ADisabledAgentLetsTheTransformMoveFreelyAndEnablingSnapsItOntoTheMesh) {
    Bake({Ground(10, 30)});
    NavMeshAgent* agent = Spawn(Vec3(0, 0, 0));
    ASSERT_TRUE(agent->isOnNavMesh());
    agent->SetEnabled(false);
    EXPECT_FALSE(agent->isOnNavMesh());
    // Disabling takes the agent out of the mesh's count at once, before any frame.
    EXPECT_EQ(nav().agentCount(), 0u);
    // Beyond the +X edge and in the air.
    const Vec3 free(6.0f, 0.7f, 3.0f);
    agent->transform().SetPosition(free);
    Frames(10);
    EXPECT_EQ(At(agent), free);
    // While disabled, a destination is refused and the relative move below is ignored, so the
    // transform belongs to whoever sets it.
    EXPECT_FALSE(agent->SetDestination(Vec3(0, 0, 10)));
    agent->Move(Vec3(-1, 0, 0));
    EXPECT_EQ(At(agent), free);

    agent->SetEnabled(true);
    EXPECT_TRUE(agent->isOnNavMesh());
    const Vec3 snapped = At(agent);
    // The snap goes to the nearest walkable point: x comes in from 6 to between 4 and 4.5, the
    // height drops from 0.7 to 0, and z stays at 3.
    EXPECT_LE(snapped.x, 5.0f - kRadius + 1e-3f);
    EXPECT_GE(snapped.x, 5.0f - kMaxClearance);
    EXPECT_NEAR(snapped.y, 0.0f, 1e-3f);
    EXPECT_NEAR(snapped.z, 3.0f, 1e-3f);
    Frames(5);
    EXPECT_EQ(At(agent), snapped);

    // Too far from the mesh: it stays where it is, off the mesh, until the transform is put somewhere
    // walkable.
    agent->SetEnabled(false);
    agent->transform().SetPosition(Vec3(20, 0, 0));
    agent->SetEnabled(true);
    // The point lies 15 m beyond the edge. Enabling then leaves the transform alone and does not
    // drag the agent across.
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_EQ(At(agent), Vec3(20, 0, 0));
    Frames(3);
    EXPECT_EQ(At(agent), Vec3(20, 0, 0));
    agent->transform().SetPosition(Vec3(1, 0.5f, 1));
    // An enabled agent that is off the mesh attaches by itself within a frame once its transform
    // is in reach; it need not be enabled again.
    Frames(1);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(glm::length(At(agent) - Vec3(1, 0, 1)), 0.0f, 1e-3f);
}

TEST_F(NavMeshAgentTest, MovingTheTransformOrWarpingPlacesTheAgentAndKeepsItsDestination) {
    // Behind a wall that spans the ground but for a gap on the right, so that the new path must go round it.
    const NavMeshBox wall = Obstacle(Vec3(-1.5f, 0, 8), 7.0f, 1.0f);
    Bake({Ground(10, 30)}, {wall});
    const Vec3 goal(0, 0, 12);
    // Warp goes through the agent, Jump sets the transform far away, and Nudge shifts the
    // transform by about 0.63 m, so that small and large outside changes are both noticed.
    enum class How { Warp, Jump, Nudge };
    for (How how : {How::Warp, How::Jump, How::Nudge}) {
        SCOPED_TRACE(static_cast<int>(how));
        NavMeshAgent* agent = Spawn(Vec3(0, 0, -10));
        ASSERT_TRUE(agent->SetDestination(goal));
        Seconds(1.0);
        const Vec3 elsewhere = how == How::Nudge ? At(agent) + Vec3(-0.6f, 0, 0.2f) : Vec3(-3, 0, 5);
        if (how == How::Warp) {
            EXPECT_TRUE(agent->Warp(elsewhere));
            EXPECT_EQ(At(agent), elsewhere);
        } else {
            agent->transform().SetPosition(elsewhere);
        }
        Frames(1);
        EXPECT_TRUE(agent->isOnNavMesh());
        EXPECT_TRUE(agent->hasPath());
        // One frame has passed since the placement, so the agent may already have walked up to one
        // frame's distance from it.
        EXPECT_LE(glm::length(At(agent) - elsewhere), agent->speed() * kDt + 1e-4f);
        // A remaining distance longer than the straight line shows that the path was planned again
        // from the new place and not kept from the old one.
        EXPECT_GT(agent->remainingDistance(), glm::length(goal - At(agent)) + 0.1f)
            << "the way is round the wall";
        for (int i = 0; i < 8 * 60; ++i) {
            Frames(1);
            ASSERT_GE(FootprintDistance(At(agent), wall), kMinClearance) << "frame " << i;
        }
        EXPECT_LT(glm::length(At(agent) - goal), 0.02f);
        DestroyImmediate(&agent->gameObject());
    }
    NavMeshAgent* agent = Spawn(Vec3(0, 0, 0));
    EXPECT_FALSE(agent->Warp(Vec3(40, 0, 0)));
    // A failed warp does not leave the agent where it was on the mesh; it ends up detached.
    EXPECT_FALSE(agent->isOnNavMesh());
}

TEST_F(NavMeshAgentTest, AnAgentUnderAMovingParentStillWalksToItsWorldDestination) {
    Bake({Ground(20, 40)}, {Obstacle(Vec3(-2, 0, 0), 8, 1)});
    GameObject* carrier = Make("carrier");
    // The turned parent makes local and world axes differ, so steps written in the wrong space
    // would send the agent off its path.
    carrier->transform().SetEulerAngles(Vec3(0, 30, 0));
    GameObject* object = Make("agent", &carrier->transform());
    object->transform().SetPosition(Vec3(0, 0, -10));
    auto* agent = object->AddComponent<NavMeshAgent>();
    const Vec3 goal(-3, 0, 10);
    ASSERT_TRUE(agent->SetDestination(goal));
    // The carrier shifts 60 * 0.02 = 1.2 m during one second and goes back during the next,
    // pulling the agent along while it walks.
    for (int i = 0; i < 8 * 60; ++i) {
        // The parent drifts sideways and back, then rests for the last second; the agent keeps to the mesh
        // and its path regardless.
        if (i < 7 * 60) carrier->transform().Translate(Vec3((i / 60) % 2 == 0 ? 0.02f : -0.02f, 0, 0));
        Frames(1);
        ASSERT_GE(FootprintDistance(At(agent), Obstacle(Vec3(-2, 0, 0), 8, 1)), kMinClearance)
            << "frame " << i;
    }
    EXPECT_TRUE(agent->hasPath());
    EXPECT_LT(glm::length(At(agent) - goal), 0.05f);
}

TEST_F(NavMeshAgentTest, TurnsTowardItsVelocityAtTheAngularSpeed) {
    Bake({Ground(20, 20)});
    for (bool update : {true, false}) {
        SCOPED_TRACE(update);
        NavMeshAgent* agent = Spawn(Vec3(0, 0, 0));
        agent->SetUpdateRotation(update);
        // At 120 degrees per second the quarter turn takes 0.75 s, so the 60 frames of the loop
        // below are enough to complete it.
        agent->SetAngularSpeed(120);
        ASSERT_TRUE(agent->SetDestination(Vec3(8, 0, 0)));  // a quarter turn to the right of its facing (+Z)
        Frames(1);
        if (!update) {
            Seconds(1.0);
            // With rotation updates off the agent has walked for a second and must still face
            // exactly as it was spawned.
            EXPECT_EQ(agent->transform().rotation(), math::Identity());
            DestroyImmediate(&agent->gameObject());
            continue;
        }
        EXPECT_NEAR(Yaw(agent), 120 * kDt, 1e-3f);
        float previous = Yaw(agent);
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            EXPECT_LE(Yaw(agent) - previous, 120 * kDt + 1e-3f);
            previous = Yaw(agent);
        }
        EXPECT_NEAR(Yaw(agent), 90.0f, 1e-2f);
        DestroyImmediate(&agent->gameObject());
    }
}

TEST_F(NavMeshAgentTest, KeepsItsFeetOnASlope) {
    // A 15 degree ramp rising toward +Z: its top face climbs tan(15) = 0.268 m per metre.
    const float degrees = -15.0f;
    // The box is 0.5 m thick, so its top face lies 0.25 m from the centre, measured across the
    // slope.
    const NavMeshBox ramp{Vec3(0, 0, 0), Vec3(8, 0.5f, 20), math::Euler(Vec3(degrees, 0, 0))};
    Bake({ramp});
    // Height of the top face over a point of the centre line.
    auto surface = [&](float z) {
        // Solves the tilted top plane for y: the face is at about 0.26 m over z 0, -1.35 m over z
        // -6 and 1.87 m over z 6.
        return (0.25f - z * std::sin(degrees * math::kDeg2Rad)) / std::cos(degrees * math::kDeg2Rad);
    };
    NavMeshAgent* agent = Spawn(Vec3(0, surface(-6), -6));
    ASSERT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->SetDestination(Vec3(0, surface(6), 6)));
    // Voxels lift a slope by up to a cell's rise and two cell heights (rounding up, then the height detail).
    const float bias = 0.25f * std::tan(15.0f * math::kDeg2Rad) + 0.2f;
    // The allowed lift comes to 0.25 * 0.268 + 0.2, about 0.27 m. The feet may float by that much
    // but must not sink below the face.
    for (int i = 0; i < 5 * 60; ++i) {
        Frames(1);
        const Vec3 p = At(agent);
        ASSERT_GE(p.y, surface(p.z) - 1e-3f) << "frame " << i;
        ASSERT_LE(p.y, surface(p.z) + bias) << "frame " << i;
    }
    EXPECT_NEAR(At(agent).z, 6.0f, 0.02f);
    // Guards against an agent that stays low: the climb must pass 1.26 m, with the goal at about
    // 1.87 m.
    EXPECT_GT(At(agent).y, surface(0) + 1.0f);
}

TEST_F(NavMeshAgentTest, BaseOffsetLiftsTheTransformAboveTheMesh) {
    Bake({Ground(10, 30)});
    NavMeshAgent* agent = Spawn(Vec3(1, 0, 2));
    agent->SetBaseOffset(1.0f);
    Frames(1);
    EXPECT_NEAR(glm::length(At(agent) - Vec3(1, 1, 2)), 0.0f, 1e-4f);
    // The destination is given on the mesh at height 0; the offset is added to the transform,
    // which ends at height 1.
    ASSERT_TRUE(agent->SetDestination(Vec3(1, 0, 8)));
    Seconds(4.0);
    EXPECT_NEAR(glm::length(At(agent) - Vec3(1, 1, 8)), 0.0f, 0.02f);
}

TEST_F(NavMeshAgentTest, AnUnreachableDestinationLeadsToTheNearestReachablePoint) {
    // Two islands with a 2 m gap between z 5 and z 7.
    Bake({Ground(10, 10), Ground(10, 10, 0, 0, 12)});
    NavMeshAgent* agent = Spawn(Vec3(0, 0, 0));
    ASSERT_TRUE(agent->SetDestination(Vec3(0, 0, 12)));
    // A partial path still counts as success for SetDestination, so callers that need the exact
    // goal have to look at the status.
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::Partial);
    Seconds(4.0);
    EXPECT_LE(At(agent).z, 5.0f - kRadius + 1e-3f);
    // The walk ends at the near island's edge, between z 4.0 and 4.5.
    EXPECT_GE(At(agent).z, 5.0f - kMaxClearance);
    EXPECT_NEAR(At(agent).x, 0.0f, 1e-3f);
    EXPECT_LT(glm::length(agent->velocity()), 1e-3f);
    // Nothing walkable near the target at all: refused, the path in hand is kept.
    EXPECT_FALSE(agent->SetDestination(Vec3(0, 0, 40)));
    EXPECT_TRUE(agent->hasPath());
}

TEST_F(NavMeshAgentTest, AgentsAttachToEachNewMeshAndDetachWhenItIsCleared) {
    NavMeshAgent* agent = Spawn(Vec3(0, 0.5f, 0));
    EXPECT_FALSE(agent->isOnNavMesh()) << "no mesh yet";
    EXPECT_FALSE(agent->SetDestination(Vec3(0, 0, 5)));
    Bake({Ground(10, 30)});
    // Building the mesh attaches agents that were there before it, without a frame, and brings
    // this one down from 0.5 to the ground.
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(At(agent).y, 0.0f, 1e-4f);
    ASSERT_TRUE(agent->SetDestination(Vec3(0, 0, 10)));
    Seconds(1.0);
    // The level is baked again one metre higher: the agent moves onto it and keeps walking to its
    // destination.
    Bake({Ground(10, 30, 1.0f)});
    EXPECT_NEAR(At(agent).y, 1.0f, 1e-4f);
    EXPECT_TRUE(agent->hasPath());
    Seconds(5.0);
    EXPECT_LT(glm::length(At(agent) - Vec3(0, 1, 10)), 0.02f);

    nav().Clear();
    EXPECT_FALSE(nav().isBuilt());
    EXPECT_FALSE(agent->isOnNavMesh());
    // Clearing drops the path as well as the attachment, but the transform stays where the agent
    // last stood.
    EXPECT_FALSE(agent->hasPath());
    const Vec3 left = At(agent);
    Frames(3);
    EXPECT_EQ(At(agent), left);
}

TEST_F(NavMeshAgentTest, DestroyedAndDisabledAgentsLeaveTheOthersUndisturbed) {
    Bake({Ground(10, 30)});
    NavMeshAgent* walker = Spawn(Vec3(-2, 0, -10));
    NavMeshAgent* a = Spawn(Vec3(0, 0, 0));
    NavMeshAgent* b = Spawn(Vec3(2, 0, 0));
    EXPECT_EQ(nav().agentCount(), 3u);
    ASSERT_TRUE(walker->SetDestination(Vec3(-2, 0, 10)));
    Frames(10);
    Destroy(&a->gameObject());
    b->gameObject().SetActive(false);
    Frames(1);
    // Destroying one agent and deactivating the object of another both give up their place, so the
    // count falls from 3 to 1.
    EXPECT_EQ(nav().agentCount(), 1u);
    NavMeshAgent* c = Spawn(Vec3(3, 0, 3));  // reuses a freed place
    EXPECT_EQ(nav().agentCount(), 2u);
    EXPECT_TRUE(c->isOnNavMesh());
    Seconds(7.0);
    EXPECT_LT(glm::length(At(walker) - Vec3(-2, 0, 10)), 0.02f);
    // The new agent got no destination, so exact equality shows that it took over no movement from
    // an earlier owner of its place.
    EXPECT_EQ(At(c), Vec3(3, 0, 3));
    b->gameObject().SetActive(true);
    EXPECT_TRUE(b->isOnNavMesh());
    EXPECT_EQ(nav().agentCount(), 3u);
}

// The same scene run twice from scratch gives bit-identical positions every frame.
TEST_F(NavMeshAgentTest, TheSameInputsGiveTheSamePositions) {
    auto run = [this] {
        // Both runs need a fresh engine, or the second would start with the agents and mesh of the
        // first.
        RestartEngine();
        Bake({Ground(20, 60)}, {Obstacle(Vec3(-3, 0, 0), 12, 1), Obstacle(Vec3(4, 0, 12), 3, 3, 30)});
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < 12; ++i) {
            NavMeshAgent* agent =
                Spawn(Vec3(static_cast<float>(i % 6) * 2.5f - 7, 0, -20.0f + static_cast<float>(i / 6)));
            agent->SetSpeed(2.0f + 0.5f * static_cast<float>(i));
            agent->SetDestination(Vec3(static_cast<float>(i) - 6, 0, 25));
            agents.push_back(agent);
        }
        std::vector<Vec3> trace;
        for (int frame = 0; frame < 300; ++frame) {
            // Every ninth frame one agent is shoved, in turn: frame 0 moves agent 0, frame 9 agent
            // 1, frame 99 agent 11 and frame 108 agent 0 again.
            if (frame % 9 == 0) agents[static_cast<size_t>(frame / 9 % 12)]->Move(Vec3(0.3f, 0, -0.2f));
            Frames(1);
            for (NavMeshAgent* agent : agents) trace.push_back(At(agent));
        }
        return trace;
    };
    const std::vector<Vec3> first = run();
    const std::vector<Vec3> second = run();
    ASSERT_EQ(first.size(), second.size());
    // The comparison has no tolerance. There are 300 * 12 = 3600 samples, stored frame by frame,
    // so sample 25 is agent 1 in frame 2.
    for (size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "sample " << i;
}

}  // namespace
}  // namespace horde
