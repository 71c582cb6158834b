/*
 * Steps small physics scenes and compares where bodies end up, how fast they move and whom they
 * hit with values worked out by hand. A test places objects, gives them shapes and bodies,
 * advances time with Steps(), then reads transforms, velocities and the journal its contact probes
 * write. Take() hands over the journal and empties it, so an expectation covers just what came in
 * since the last Take(). Tests that loop over a table of scenes call Restart() at the top of each
 * round, before they build anything. The determinism test stands apart: it builds its own Engine
 * twice and compares two traces.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics/Physics.h"
#include "tests/physics/PhysicsFixture.h"

namespace horde {
namespace {

using testing::Lines;

// The expected values assume that one step of Steps() lasts this long, 0.02 s. If the engine's
// fixed step changes, this has to change with it.
constexpr float kDt = 1.0f / 50.0f;

class RigidbodyTest : public testing::PhysicsFixture {
protected:
    // Sets both flags explicitly, so a test does not depend on the defaults of Rigidbody. The body
    // can be added before or after the collider; tests here do both.
    Rigidbody* Body(GameObject* o, bool gravity = true, bool kinematic = false) {
        auto* b = o->AddComponent<Rigidbody>();
        b->SetUseGravity(gravity);
        b->SetIsKinematic(kinematic);
        return b;
    }
};

// Velocity is updated before position, so the first step already moves the ball. After 50 steps v
// = -9.81 and y = 100 - 9.81 * 0.0004 * 1275 = 94.997. Moving first and accelerating afterwards
// would give 1225 in place of 1275, so y = 95.193, far outside the tolerance.
TEST_F(RigidbodyTest, FreeFallFollowsSemiImplicitEulerExactly) {
    GameObject* ball = At("ball", Vec3(0, 100, 0));
    Rigidbody* body = Body(ball);
    const int n = 50;
    Steps(n);
    // v_k = -g k dt, y_n = y0 - g dt^2 n (n + 1) / 2
    const float g = 9.81f;
    EXPECT_NEAR(body->velocity().y, -g * n * kDt, 1e-4f);
    EXPECT_NEAR(ball->transform().position().y, 100.0f - g * kDt * kDt * n * (n + 1) / 2.0f, 1e-3f);
    EXPECT_EQ(ball->transform().position().x, 0.0f);

    // Without gravity the velocity must stay equal to the last bit, which also shows that a new
    // body has no damping by default.
    Physics::SetGravity(Vec3(0));
    Vec3 v = body->velocity();
    Vec3 p = ball->transform().position();
    Steps(10);
    EXPECT_EQ(body->velocity(), v);
    EXPECT_NEAR(ball->transform().position().y, p.y + v.y * 10 * kDt, 1e-3f);
}

// One row per force mode. The same vector gives 0.1, 0.2, 5 and 10 m/s in table order: mass
// divides in the first and third, the step length multiplies in the first two.
struct ForceCase {
    const char* name;
    ForceMode mode;
    float velocityAfterOneStep;  // mass 2, vector (10, 0, 0)
};

TEST_F(RigidbodyTest, AddForceModesChangeVelocityAtTheNextStep) {
    const ForceCase cases[] = {
        {"force: F / m * dt", ForceMode::Force, 10.0f / 2.0f * kDt},
        {"acceleration: a * dt", ForceMode::Acceleration, 10.0f * kDt},
        {"impulse: J / m", ForceMode::Impulse, 10.0f / 2.0f},
        {"velocity change: dv", ForceMode::VelocityChange, 10.0f},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        GameObject* o = At("o", Vec3(0));
        Rigidbody* body = Body(o, false);
        body->SetMass(2.0f);
        body->AddForce(Vec3(10, 0, 0), c.mode);
        EXPECT_EQ(body->velocity(), Vec3(0)) << "applied at the step, not at the call";
        Steps(1);
        EXPECT_NEAR(body->velocity().x, c.velocityAfterOneStep, 1e-5f);
        // The new velocity already moves the body in the same step: for Force that is 0.1 * 0.02 =
        // 0.002 m.
        EXPECT_NEAR(o->transform().position().x, c.velocityAfterOneStep * kDt, 1e-6f);
        Steps(1);
        EXPECT_NEAR(body->velocity().x, c.velocityAfterOneStep, 1e-5f) << "used up by one step";
    }
}

TEST_F(RigidbodyTest, VelocityChangeReimposedEachStepGivesExactSpeed) {
    // The way a projectile holds its speed: every step, add the difference to the wanted velocity.
    GameObject* o = At("shot", Vec3(0));
    Rigidbody* body = Body(o);  // gravity on: the correction must cancel it too
    const Vec3 wanted(0, 0, 12);
    for (int i = 0; i < 25; ++i) {
        // The difference is taken afresh before each step. After the first step the velocity is
        // (0, -0.1962, 12), so the next correction is (0, 0.1962, 0) and gravity never adds up.
        // Uncorrected, 25 steps would drop the shot by about 1.28 m instead of 0.098 m.
        body->AddForce(wanted - body->velocity(), ForceMode::VelocityChange);
        Steps(1);
    }
    // Each step: v = wanted + g dt, so z moves 12 dt per step and y sinks g dt^2 per step.
    EXPECT_NEAR(o->transform().position().z, 12.0f * 25 * kDt, 1e-3f);
    EXPECT_NEAR(o->transform().position().y, -9.81f * kDt * kDt * 25, 1e-4f);
}

TEST_F(RigidbodyTest, KinematicBodyMovesByVelocityAndIgnoresGravity) {
    GameObject* o = At("k", Vec3(0, 1, 0));
    // Gravity is left on deliberately: y has to stay exactly 1 because the body is kinematic, not
    // because the flag is off. In z it covers 3 * 0.02 * 10 = 0.6.
    Rigidbody* body = Body(o, true, true);
    body->SetVelocity(Vec3(0, 0, 3));
    Steps(10);
    EXPECT_NEAR(o->transform().position().z, 0.6f, 1e-5f);
    EXPECT_EQ(o->transform().position().y, 1.0f);
}

TEST_F(RigidbodyTest, AngularVelocityTurnsTheTransform) {
    GameObject* o = At("spinner", Vec3(0));
    Rigidbody* body = Body(o, false);
    body->SetAngularVelocity(Vec3(0, math::kPi, 0));  // half a turn per second about +Y
    // 50 steps are one second, so the turn is pi and forward goes from +Z to -Z. The tolerance
    // leaves room for the error that 50 small rotations add up.
    Steps(50);
    Vec3 f = o->transform().forward();
    EXPECT_NEAR(f.x, 0.0f, 5e-3f);
    EXPECT_NEAR(f.z, -1.0f, 5e-3f);
    EXPECT_EQ(o->transform().position(), Vec3(0));
}

TEST_F(RigidbodyTest, DynamicBallComesToRestOnAFloorWithOneCollisionEnter) {
    GameObject* floor = At("floor", Vec3(0, -0.5f, 0));
    Box(floor, Vec3(10, 1, 10));  // top face at y = 0
    Probe(floor);
    GameObject* ball = At("ball", Vec3(0, 3, 0));
    Sphere(ball, 0.5f);
    Rigidbody* body = Body(ball);
    testing::ContactProbe* probe = Probe(ball);
    // Three seconds: the ball's lowest point falls 2.5 m in about 0.7 s, and the rest of the time
    // is for settling.
    Steps(150);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.01f);
    EXPECT_NEAR(body->velocity().y, 0.0f, 0.2f);
    // This is the whole journal of 150 steps, so a resting ball must not lose contact and hit
    // again. The inner parentheses keep the commas between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(Take(), (Lines{"floor hit ball", "ball hit floor"}));
    ASSERT_EQ(probe->collisions.size(), 1u);
    const Collision& c = probe->collisions[0];
    // A Collision describes the other side, and the floor has no body.
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_NEAR(c.normal.y, 1.0f, 1e-3f);   // from the floor towards the ball
    EXPECT_NEAR(c.point.y, 0.0f, 0.1f);     // at the floor's top
    EXPECT_GT(c.relativeVelocity.y, 6.0f);  // the floor seen from the ball comes up at ~ sqrt(2 g 2.5)
    EXPECT_LT(c.relativeVelocity.y, 7.5f);
}

TEST_F(RigidbodyTest, DynamicBodyFallsThroughAFloorOnAnIgnoredLayer) {
    GameObject* floor = At("floor", Vec3(0, -0.5f, 0));
    floor->SetLayer(9);
    Box(floor, Vec3(10, 1, 10));
    GameObject* ball = At("ball", Vec3(0, 1, 0));
    ball->SetLayer(8);
    Sphere(ball, 0.5f);
    Body(ball);
    // Set after both colliders exist but before the first step, so the pair is never simulated as
    // solid. Free fall from y = 1 ends near 1 - 5.0 = -4.0 after 50 steps, while a ball held by
    // the floor would stay near 0.5.
    Physics::SetLayerCollision(8, 9, false);
    Steps(50);
    EXPECT_LT(ball->transform().position().y, -3.0f);
}

// A 0.1 m wall 5 m ahead of a 500 m/s shot, which moves 10 m in one step: only a sweep can see the wall.
struct ShotCase {
    // The lists hold the complete journal of the first and of the second step. An empty secondStep
    // therefore demands silence, not merely the absence of another hit.
    const char* name;
    bool kinematic;
    bool wallTrigger;
    Lines firstStep;
    float zAfterFirstStep;
    Lines secondStep;
};

TEST_F(RigidbodyTest, FastShotMeetsAThinWallItWouldOtherwiseSkip) {
    // The near face is at 5 - 0.05 = 4.95, so the shot's centre stops at 4.9. A shot that is not
    // stopped ends the step at 500 * 0.02 = 10.
    const float stopAt = 4.95f - 0.05f;  // wall face minus the shot's radius
    const ShotCase cases[] = {
        {"dynamic shot stops at the wall", false, false, {"wall hit shot", "shot hit wall"}, stopAt, {}},
        {"kinematic shot reports the wall and flies on",
         true,
         false,
         {"wall hit shot", "shot hit wall"},
         10.0f,
         {}},
        {"shot passes a thin trigger with enter then exit",
         false,
         true,
         {"wall enter shot", "shot enter wall"},
         10.0f,
         {"wall exit shot", "shot exit wall"}},
    };
    for (const ShotCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        GameObject* wall = At("wall", Vec3(0, 0, 5));
        Box(wall, Vec3(4, 4, 0.1f), c.wallTrigger);
        testing::ContactProbe* wallProbe = Probe(wall);
        GameObject* shot = At("shot", Vec3(0));
        Sphere(shot, 0.05f);
        Rigidbody* body = Body(shot, false, c.kinematic);
        body->SetVelocity(Vec3(0, 0, 500));
        testing::ContactProbe* shotProbe = Probe(shot);

        Steps(1);
        EXPECT_EQ(Take(), c.firstStep);
        EXPECT_NEAR(shot->transform().position().z, c.zAfterFirstStep, 2e-3f);
        // The trigger case reports enter and exit rather than a hit, so there is no Collision to
        // look at.
        if (!c.wallTrigger) {
            ASSERT_EQ(shotProbe->collisions.size(), 1u);
            ASSERT_EQ(wallProbe->collisions.size(), 1u);
            const Collision& toShot = shotProbe->collisions[0];
            const Collision& toWall = wallProbe->collisions[0];
            EXPECT_NEAR(toShot.point.z, 4.95f, 2e-3f) << "the first contact, on the near face";
            // Both sides get the same contact seen from their own end: the normal points from the
            // other object towards the receiver, and relativeVelocity is the other's velocity
            // minus the receiver's, here 0 - 500 for the shot. It is the speed of the impact,
            // since a dynamic shot has already been brought to 0 when this is read.
            EXPECT_NEAR(toShot.normal.z, -1.0f, 1e-4f);
            EXPECT_NEAR(toWall.normal.z, 1.0f, 1e-4f);
            EXPECT_NEAR(toShot.relativeVelocity.z, -500.0f, 1e-2f);
            EXPECT_NEAR(toWall.relativeVelocity.z, 500.0f, 1e-2f);
            EXPECT_EQ(toWall.rigidbody, body);
            EXPECT_EQ(toShot.rigidbody, nullptr);
            EXPECT_EQ(body->velocity().z, c.kinematic ? 500.0f : 0.0f);
        }
        Steps(1);
        EXPECT_EQ(Take(), c.secondStep);
    }
}

// A sweep is cast only against what its path comes within reach of, by bounding balls: a shot through a
// crowd must still meet every ball its path touches and none it misses by a centimetre.
TEST_F(RigidbodyTest, FastShotThroughACrowdMeetsExactlyTheBallsItsPathTouches) {
    // Shot radius 0.05, balls 0.3: a ball is met when its centre is within 0.35 of the path.
    const struct {
        // The distance from the path is taken across x and y alone. For the diagonal ball it is
        // sqrt(0.25^2 + 0.26^2) = 0.3607, just over 0.35, although each axis taken singly is well
        // within reach.
        const char* name;
        Vec3 at;
        bool met;
    } balls[] = {
        {"near", Vec3(0.34f, 0, 3), true},
        {"past", Vec3(-0.36f, 0, 5), false},
        {"above", Vec3(0, 0.34f, 7), true},
        {"beside", Vec3(0.25f, 0.26f, 8), false},  // 0.36 away, diagonally
    };
    for (const auto& ball : balls) Sphere(At(ball.name, ball.at), 0.3f);
    GameObject* shot = At("shot", Vec3(0));
    Sphere(shot, 0.05f);
    // Kinematic, so that it flies on after a hit. A dynamic shot would be stopped by the first
    // ball and never get to the one at z = 7. All four lie within the 10 m of a single step.
    Body(shot, false, true)->SetVelocity(Vec3(0, 0, 500));
    Probe(shot);
    Steps(1);
    // Kept in a variable because Take() empties the journal, and the loop searches the same lines
    // once for each ball.
    const Lines lines = Take();
    for (const auto& ball : balls) {
        SCOPED_TRACE(ball.name);
        const bool met =
            std::find(lines.begin(), lines.end(), std::string("shot hit ") + ball.name) != lines.end();
        EXPECT_EQ(met, ball.met);
    }
}

// Returns its object to the pool (deactivates it) on the first solid hit, as pooled projectiles do.
class ReturnOnHit : public Component {
    HORDE_COMPONENT(ReturnOnHit)
public:
    // Survives deactivation, since the object is reused and not rebuilt, so it counts hits over
    // all rounds.
    int hits = 0;
    void OnCollisionEnter(const Collision&) override {
        ++hits;
        gameObject().SetActive(false);
    }
};

TEST_F(RigidbodyTest, PooledShotHitsAgainEveryTimeItIsReused) {
    GameObject* wall = At("wall", Vec3(0, 0, 5));
    Box(wall, Vec3(4, 4, 0.1f));
    GameObject* shot = At("shot", Vec3(0));
    Sphere(shot, 0.05f);
    Rigidbody* body = Body(shot, false);
    auto* pool = shot->AddComponent<ReturnOnHit>();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // Moved while still inactive from the round before, so the collider comes back at the new
        // start and not at the wall. The x offsets 0.5, 1 and 1.5 stay inside the wall's half
        // width of 2.
        shot->transform().SetPosition(Vec3(0.5f * static_cast<float>(round), 0, 0));
        shot->SetActive(true);
        body->SetVelocity(Vec3(0, 0, 500));
        Steps(1);
        EXPECT_EQ(pool->hits, round);
        EXPECT_FALSE(shot->activeSelf());
        // Only the wall is left: the handler switched the shot off in the middle of the step, and
        // neither its collider nor the pair may linger, or the next round would miss its enter.
        EXPECT_EQ(physics().colliderCount(), 1u);
        EXPECT_EQ(physics().touchingPairCount(), 0u);
        Steps(1);
    }
}

TEST_F(RigidbodyTest, ColliderOnAChildMovesWithItsBody) {
    GameObject* root = At("cart", Vec3(0));
    Rigidbody* body = Body(root, false, true);
    GameObject* bumper = Make("bumper", &root->transform());
    bumper->transform().SetLocalPosition(Vec3(0, 0, 1));
    SphereCollider* s = Sphere(bumper, 0.25f);
    EXPECT_EQ(s->attachedRigidbody(), body);
    Sphere(At("post", Vec3(0, 0, 3)), 0.25f);
    Probe(bumper);
    body->SetVelocity(Vec3(0, 0, 10));  // 0.2 per step: the bumper reaches the post after ~8 steps
    // The bumper starts at z = 1 and touches at 2.5, where the two radii of 0.25 meet the post at
    // 3. Seven steps bring it to 2.4, still 0.1 short; the eighth brings it to 2.6.
    Steps(7);
    EXPECT_EQ(Take(), Lines{});
    Steps(2);
    EXPECT_EQ(Take(), (Lines{"bumper hit post"}));

    // The attachment is looked up anew whenever the body is switched, in both directions, without
    // a step in between.
    body->SetEnabled(false);
    EXPECT_EQ(s->attachedRigidbody(), nullptr) << "a disabled body leaves its colliders static";
    body->SetEnabled(true);
    EXPECT_EQ(s->attachedRigidbody(), body);
}

// Records what happened to a small scene, to compare two runs of it.
std::vector<std::string> RunScene() {
    // Declared before the engine, so it outlives it: the probes hold a pointer to this vector for
    // as long as the scene exists.
    std::vector<std::string> trace;
    Engine engine;
    GameObject* floor = GameObject::Create("floor");
    floor->transform().SetPosition(Vec3(0, -0.5f, 0));
    floor->AddComponent<BoxCollider>()->SetSize(Vec3(20, 1, 20));
    for (int i = 0; i < 6; ++i) {
        GameObject* ball = GameObject::Create("ball" + std::to_string(i));
        // Neighbours start sqrt(0.3^2 + 1.1^2) = 1.14 apart, more than the 1.0 of two radii, so no
        // pair overlaps at the start. The sideways shift makes the pile topple instead of
        // balancing.
        ball->transform().SetPosition(
            Vec3(0.3f * static_cast<float>(i), 1.0f + 1.1f * static_cast<float>(i), 0));
        ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
        ball->AddComponent<Rigidbody>()->SetVelocity(Vec3(0.1f * static_cast<float>(i), 0, 0));
        auto* probe = ball->AddComponent<testing::ContactProbe>();
        probe->tag = ball->name();
        probe->journal = &trace;
    }
    for (int step = 0; step < 120; ++step) engine.Step(engine.clock().fixedDeltaTime);
    for (Rigidbody* b : FindObjectsOfType<Rigidbody>()) {
        Vec3 p = b->transform().position();
        // Nine significant digits are enough to tell any two different floats apart, so equal
        // strings mean equal positions, not just close ones.
        trace.push_back(fmt::format("{} {:.9g} {:.9g} {:.9g}", b->name(), p.x, p.y, p.z));
    }
    return trace;
}

TEST(RigidbodyDeterminismTest, SameSceneRunsTheSameTwice) {
    std::vector<std::string> first = RunScene();
    std::vector<std::string> second = RunScene();
    // The final positions alone make six lines. More than six shows that contacts were recorded
    // too, so the comparison covers the order of messages as well.
    EXPECT_GT(first.size(), 6u);
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace horde
