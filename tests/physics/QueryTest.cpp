/*
 * Checks ray and overlap queries against answers worked out by hand from the geometry. A test
 * places colliders through the fixture's helpers, calls the static Physics functions and compares
 * the hit's collider, distance, point and normal, or the list of colliders, with those answers.
 * Several queries run with no physics step between the last change and the call, so they also
 * require that pending changes are seen. Table tests restart the engine for each case, because a
 * collider left over from the case before could be hit first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "engine/physics/Physics.h"
#include "tests/physics/PhysicsFixture.h"
#include "tests/support/VecExpect.h"

namespace horde {
namespace {

using testing::Lines;

constexpr float kTolerance = 2e-3f;  // Bullet's convex ray test converges to about a millimetre

// Supplies the file's default tolerance. Inside namespace horde the name testing means
// horde::testing, not GoogleTest's own namespace.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = kTolerance) {
    testing::ExpectNear(actual, expected, tolerance);
}

class QueryTest : public testing::PhysicsFixture {
protected:
    // The direction has unit length and the start is at z = -10, so a surface at depth z is met at
    // distance z + 10: the front of a unit sphere at the origin, z = -1, gives 9.
    Ray AlongZ(float x = 0, float y = 0) const { return Ray{Vec3(x, y, -10), Vec3(0, 0, 1)}; }
};

// Hit distance, point and normal against closed forms: a ray along +Z from z = -10 at the given height.
struct ShapeCase {
    const char* name;
    // Gets the bare target object at the origin and adds the collider; it may also turn, scale or
    // parent the object.
    std::function<void(GameObject*)> build;
    float rayY;
    // Measured from the start of the ray, not from the shape, so the expected hit point is (0,
    // rayY, -10 + distance).
    float distance;
    Vec3 normal;
};

TEST_F(QueryTest, RayHitsEachShapeWhereGeometrySaysItShould) {
    // About 0.433: the ray meets the cap that far in front of its centre, so the distance is about
    // 9.567. The normal runs from the cap's centre to that point, (0, 0.25, -0.433), divided by
    // the radius.
    const float cap = std::sqrt(0.5f * 0.5f - 0.25f * 0.25f);  // cap of radius 0.5 met 0.25 above its centre
    const ShapeCase cases[] = {
        {"unit sphere", [this](GameObject* o) { Sphere(o, 1.0f); }, 0, 9.0f, Vec3(0, 0, -1)},
        {"sphere off axis", [this](GameObject* o) { Sphere(o, 1.0f); }, 0.6f, 10.0f - 0.8f,
         Vec3(0, 0.6f, -0.8f)},
        {"sphere with centre offset", [this](GameObject* o) { Sphere(o, 1.0f)->SetCenter(Vec3(0, 0, 2)); }, 0,
         11.0f, Vec3(0, 0, -1)},
        {"sphere scaled by its parent",
         [this](GameObject* o) {
             GameObject* parent = Make("parent");
             o->transform().SetParent(&parent->transform());
             // Scaled after the parenting, so the child takes the scale on: the radius becomes 2
             // and the distance 10 - 2 = 8. Using the Z axis alone would give 9, so the case tells
             // the two rules apart.
             parent->transform().SetLocalScale(Vec3(2, 0.5f, 1));
             Sphere(o, 1.0f);  // radius 1 x largest axis 2
         },
         0, 8.0f, Vec3(0, 0, -1)},
        {"box", [this](GameObject* o) { Box(o, Vec3(2, 2, 3)); }, 0.9f, 8.5f, Vec3(0, 0, -1)},
        {"box turned 90 degrees about Y",
         [this](GameObject* o) {
             o->transform().SetEulerAngles(Vec3(0, 90, 0));
             Box(o, Vec3(3, 2, 1));  // its 3 m side now lies along world Z
         },
         0, 8.5f, Vec3(0, 0, -1)},
        {"capsule side",
         [this](GameObject* o) {
             auto* c = o->AddComponent<CapsuleCollider>();
             c->SetRadius(0.5f);
             c->SetHeight(3.0f);
         },
         1.0f, 9.5f, Vec3(0, 0, -1)},
        {"capsule cap",
         [this](GameObject* o) {
             auto* c = o->AddComponent<CapsuleCollider>();
             c->SetRadius(0.5f);
             c->SetHeight(3.0f);  // cap centres at y = +-1
         },
         1.25f, 10.0f - cap, glm::normalize(Vec3(0, 0.25f, -cap))},
        {"capsule along Z seen end on",
         [this](GameObject* o) {
             auto* c = o->AddComponent<CapsuleCollider>();
             c->SetRadius(0.5f);
             c->SetHeight(3.0f);
             c->SetDirection(2);  // along the ray: its near tip is 1.5 in front of the centre
         },
         0, 8.5f, Vec3(0, 0, -1)},
        {"capsule lying along X, met off its axis",
         [this](GameObject* o) {
             auto* c = o->AddComponent<CapsuleCollider>();
             c->SetRadius(0.5f);
             c->SetHeight(3.0f);
             // Across the ray the capsule is a circle of radius 0.5. Met 0.3 above its axis, its
             // surface is sqrt(0.25 - 0.09) = 0.4 in front, hence 9.6 and the normal (0, 0.3,
             // -0.4) / 0.5.
             c->SetDirection(0);
         },
         0.3f, 9.6f, Vec3(0, 0.6f, -0.8f)},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the object is made: it replaces the engine, and the builders work on
        // the current one.
        Restart();
        GameObject* o = Make("target");
        c.build(o);
        RaycastHit hit;
        // No step has run since the collider was added, so the query itself has to take new
        // colliders into account.
        ASSERT_TRUE(Physics::Raycast(AlongZ(0, c.rayY), hit));
        EXPECT_EQ(hit.collider->name(), "target");
        EXPECT_NEAR(hit.distance, c.distance, kTolerance);
        ExpectNear(hit.point, Vec3(0, c.rayY, -10 + c.distance));
        // Normals get a wider margin than distances, but their length is held to a tighter one
        // below.
        ExpectNear(hit.normal, c.normal, 1e-2f);
        EXPECT_NEAR(glm::length(hit.normal), 1.0f, 1e-4f);
    }
}

TEST_F(QueryTest, RaycastReturnsTheNearestHitWhateverTheCreationOrder) {
    // Created far, near, middle, so neither creation order nor its reverse matches the order along
    // the ray.
    for (float z : {6.0f, 0.0f, 3.0f})
        Sphere(At(z == 0 ? "near" : z == 3 ? "middle" : "far", Vec3(0, 0, z)), 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(AlongZ(), hit));
    EXPECT_EQ(hit.collider->name(), "near");
    EXPECT_NEAR(hit.distance, 9.0f, kTolerance);

    std::vector<RaycastHit> all;
    // Returns the number of hits and fills the list nearest first: 9, 12 and 15.
    ASSERT_EQ(Physics::RaycastAll(AlongZ(), all), 3);
    EXPECT_EQ(all[0].collider->name(), "near");
    EXPECT_EQ(all[1].collider->name(), "middle");
    EXPECT_EQ(all[2].collider->name(), "far");
    EXPECT_NEAR(all[2].distance, 15.0f, kTolerance);
}

TEST_F(QueryTest, MaxDistanceCutsTheRayAtItsLength) {
    Sphere(At("ball", Vec3(0, 0, 5)), 1.0f);  // surface 4 from the origin
    Ray ray{Vec3(0), Vec3(0, 0, 2)};          // the length of the direction does not matter
    // The 0.01 on either side of the surface is five times the tolerance, so convergence error
    // cannot flip the result.
    EXPECT_FALSE(Physics::Raycast(ray, 3.99f));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit, 4.01f));
    // Counted in multiples of the direction (0, 0, 2) this would be 2, so 4 shows that distances
    // are in world units.
    EXPECT_NEAR(hit.distance, 4.0f, kTolerance);
    EXPECT_FALSE(Physics::Raycast(ray, 0.0f));
    EXPECT_FALSE(Physics::Raycast(ray, -1.0f));
    EXPECT_FALSE(Physics::Raycast(Ray{Vec3(0), Vec3(0)}, hit)) << "a zero direction hits nothing";
}

TEST_F(QueryTest, LayerMaskSelectsWhatTheRaySees) {
    GameObject* near = At("near", Vec3(0, 0, 0));
    near->SetLayer(3);
    Sphere(near, 1.0f);
    Sphere(At("far", Vec3(0, 0, 5)), 1.0f);  // layer 0
    RaycastHit hit;
    // Bit n of the mask admits layer n. The nearer sphere on layer 3 is passed over rather than
    // blocking the ray.
    ASSERT_TRUE(Physics::Raycast(AlongZ(), hit, Physics::kInfinity, 1 << 0));
    EXPECT_EQ(hit.collider->name(), "far");
    ASSERT_TRUE(Physics::Raycast(AlongZ(), hit, Physics::kInfinity, 1 << 3));
    EXPECT_EQ(hit.collider->name(), "near");
    EXPECT_FALSE(Physics::Raycast(AlongZ(), hit, Physics::kInfinity, 1 << 7));
    GameObject* top = At("top", Vec3(0, 0, -3));
    top->SetLayer(31);  // the sign bit of the mask
    Sphere(top, 1.0f);
    // The shift is done on an unsigned 1 because shifting a signed 1 into the sign bit is not
    // portable before C++20. The mask ends up negative, so a test for mask > 0 would wrongly
    // reject it.
    ASSERT_TRUE(Physics::Raycast(AlongZ(), hit, Physics::kInfinity, static_cast<int>(1u << 31)));
    EXPECT_EQ(hit.collider->name(), "top");
}

TEST_F(QueryTest, TriggerInteractionDecidesWhetherTriggersAreHit) {
    Sphere(At("sensor", Vec3(0, 0, 0)), 1.0f, true);
    Sphere(At("wall", Vec3(0, 0, 5)), 1.0f);
    // Names the nearest collider the given mode lets through. The sensor stands in front of the
    // wall, so "wall" means that triggers were skipped.
    auto first = [&](QueryTriggerInteraction q) {
        RaycastHit hit;
        return Physics::Raycast(AlongZ(), hit, Physics::kInfinity, Physics::kAllLayers, q)
                   ? hit.collider->name()
                   : std::string("none");
    };
    EXPECT_EQ(first(QueryTriggerInteraction::UseGlobal), "sensor");
    EXPECT_EQ(first(QueryTriggerInteraction::Ignore), "wall");
    // Only UseGlobal follows this switch; the explicit Collide below still finds the sensor.
    Physics::SetQueriesHitTriggers(false);
    EXPECT_EQ(first(QueryTriggerInteraction::UseGlobal), "wall");
    EXPECT_EQ(first(QueryTriggerInteraction::Collide), "sensor");
}

TEST_F(QueryTest, QueriesSeeTransformsMovedSinceTheLastStepAndSkipDisabledColliders) {
    GameObject* ball = At("ball", Vec3(0, 0, 0));
    SphereCollider* s = Sphere(ball, 1.0f);
    // Lets the world take in the ball at z = 0 first, so that the later moves have an older state
    // to override.
    Steps(1);
    ball->transform().SetPosition(Vec3(0, 0, 4));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(AlongZ(), hit));
    // 10 + 4 - 1 = 13; the position from the last step would give 9. The larger radius below then
    // gives 10 + 4 - 2 = 12.
    EXPECT_NEAR(hit.distance, 13.0f, kTolerance);
    s->SetRadius(2.0f);
    ASSERT_TRUE(Physics::Raycast(AlongZ(), hit));
    EXPECT_NEAR(hit.distance, 12.0f, kTolerance);
    s->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(AlongZ()));
}

// Short rays just inside and just outside each shape's farthest reach, on shapes that have moved (so their
// boxes in the broadphase are wide and most shapes they overlap are out of the ray's reach).
TEST_F(QueryTest, ShortRaysGrazingAMovedShapeHitOnlyWhereItReaches) {
    struct Case {
        const char* name;
        std::function<void(GameObject*)> build;
        Ray ray;
        float length;
        bool hits;
    };
    const float corner = std::sqrt(2.0f);  // a 2 m cube turned 45 degrees about Y reaches this far along X
    auto turnedCube = [this](GameObject* o) {
        o->transform().SetEulerAngles(Vec3(0, 45, 0));
        Box(o, Vec3(2));
    };
    auto scaledCapsule = [this](GameObject* o) {
        GameObject* parent = Make("parent");
        parent->transform().SetLocalScale(Vec3(2));
        // With false the object keeps its local transform and so takes on the parent's scale of 2;
        // the tip cases near y = 3 depend on it.
        o->transform().SetParent(&parent->transform(), false);
        auto* c = o->AddComponent<CapsuleCollider>();
        c->SetRadius(0.5f);
        c->SetHeight(3.0f);  // scaled: radius 1, tips 3 above and below the centre
    };
    auto ball = [this](GameObject* o) { Sphere(o, 1.0f); };
    auto box = [this](GameObject* o) { Box(o, Vec3(2)); };
    const Vec3 z(0, 0, 1);
    // Inside and outside rays differ by a few hundredths, well above the ray test's tolerance. For
    // the rays that end early, the ball's front is 2 from the start, so 1.95 falls short and 2.05
    // reaches it.
    const Case cases[] = {
        {"ball, side inside", ball, Ray{Vec3(0.98f, 0, -2), z}, 4, true},
        {"ball, side outside", ball, Ray{Vec3(1.02f, 0, -2), z}, 4, false},
        {"ball, ray ending short", ball, Ray{Vec3(0, 0, -3), z}, 1.95f, false},
        {"ball, ray ending inside", ball, Ray{Vec3(0, 0, -3), z}, 2.05f, true},
        {"turned cube, corner inside", turnedCube, Ray{Vec3(corner - 0.03f, 0.5f, -3), z}, 6, true},
        {"turned cube, corner outside", turnedCube, Ray{Vec3(corner + 0.03f, 0.5f, -3), z}, 6, false},
        {"scaled capsule, tip inside", scaledCapsule, Ray{Vec3(0, 2.95f, -3), z}, 6, true},
        {"scaled capsule, tip outside", scaledCapsule, Ray{Vec3(0, 3.05f, -3), z}, 6, false},
        {"box, along its top face just below", box, Ray{Vec3(0, 0.98f, -3), z}, 6, true},
        {"box, along its top face just above", box, Ray{Vec3(0, 1.02f, -3), z}, 6, false},
        {"ball, ray pointing away", ball, Ray{Vec3(0, 0, -3), -z}, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Starts away from the rays; the moves below bring it to the origin, where the expected
        // results hold.
        GameObject* o = At("target", Vec3(5, 0, 0));
        c.build(o);
        Steps(1);
        // Moved in steps, as a walker is: its box grows by the wide margin.
        for (float x : {3.0f, 1.0f, 0.0f}) {
            o->transform().SetPosition(Vec3(x, 0, 0));
            Steps(1);
        }
        EXPECT_EQ(Physics::Raycast(c.ray, c.length), c.hits);
    }
}

TEST_F(QueryTest, RayStartingInsideAColliderDoesNotHitIt) {
    const std::pair<const char*, std::function<void(GameObject*)>> around[] = {
        {"sphere", [this](GameObject* o) { Sphere(o, 2.0f); }},
        {"box", [this](GameObject* o) { Box(o, Vec3(4)); }},
        {"capsule",
         [](GameObject* o) {
             auto* c = o->AddComponent<CapsuleCollider>();
             c->SetRadius(2.0f);
             c->SetDirection(2);
             // The far tip is at z = 2.5, still short of the ball ahead, whose surface is at 4. If
             // a ray could hit a shape from within, the surrounding one would be reported first.
             c->SetHeight(5.0f);
         }},
    };
    for (const auto& [name, build] : around) {
        SCOPED_TRACE(name);
        Restart();
        build(At("around", Vec3(0)));
        Sphere(At("ahead", Vec3(0, 0, 5)), 1.0f);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Ray{Vec3(0), Vec3(0, 0, 1)}, hit));
        EXPECT_EQ(hit.collider->name(), "ahead");
        EXPECT_NEAR(hit.distance, 4.0f, kTolerance);
    }
}

TEST_F(QueryTest, OverlapSphereListsWhatTouchesTheBallInCreationOrder) {
    GameObject* far = At("far", Vec3(3.1f, 0, 0));  // surface 2.1 away: outside a probe of radius 2
    Sphere(far, 1.0f);
    Sphere(At("edge", Vec3(0, 2.9f, 0)), 1.0f);  // reaches 1.9
    Box(At("box", Vec3(0, 0, -2.4f)), Vec3(1));  // near face at 1.9
    GameObject* sensor = At("sensor", Vec3(0));
    // Lies wholly within the probe, so containment counts as touching even where the surfaces do
    // not meet.
    Sphere(sensor, 0.1f, true);
    GameObject* hidden = At("hidden", Vec3(1, 0, 0));
    hidden->SetLayer(5);
    Sphere(hidden, 0.5f);

    // Reused by the three calls below. A call has to replace the contents, not append: the last
    // one expects an empty list.
    std::vector<Collider*> out;
    auto names = [&] {
        Lines n;
        for (Collider* c : out) n.push_back(c->name());
        return n;
    };
    Physics::OverlapSphere(Vec3(0), 2.0f, Physics::kAllLayers, out);
    // Creation order, not distance: sorted by nearness, the sensor at the centre would come first.
    EXPECT_EQ(names(), (Lines{"edge", "box", "sensor", "hidden"}));
    // The mask drops the hidden object on layer 5 and Ignore drops the sensor, so both filters
    // apply in one call.
    Physics::OverlapSphere(Vec3(0), 2.0f, ~(1 << 5), out, QueryTriggerInteraction::Ignore);
    EXPECT_EQ(names(), (Lines{"edge", "box"}));
    Physics::OverlapSphere(Vec3(100, 0, 0), 2.0f, Physics::kAllLayers, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace horde
