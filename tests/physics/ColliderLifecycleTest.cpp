// Colliders switched on and off the way pools and handlers do it: parked colliders, re-enabled ones at rest,
// layer changes, and queries that must see what moved a moment ago.

#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/Physics.h"
#include "tests/physics/PhysicsFixture.h"

namespace horde {
namespace {

using testing::Lines;

class ColliderLifecycleTest : public testing::PhysicsFixture {
protected:
    std::vector<Collider*> hits;
};

// Moves its object to the scene root when it is disabled: the usual way a pool takes an object back.
class ReturnsToRoot : public Component {
    HORDE_COMPONENT(ReturnsToRoot)
public:
    void OnDisable() override { transform().SetParent(nullptr); }
};

TEST_F(ColliderLifecycleTest, SiblingOfAChildLeavingInOnDisableStillLeavesThePhysicsWorld) {
    GameObject* sensor = At("sensor", Vec3(0));
    Sphere(sensor, 3.0f, true);
    Probe(sensor);
    GameObject* group = At("group", Vec3(0));
    GameObject* leaver = Make("leaver", &group->transform());
    leaver->transform().SetLocalPosition(Vec3(5, 0, 0));
    leaver->AddComponent<ReturnsToRoot>();
    GameObject* sibling = Make("sibling", &group->transform());
    SphereCollider* siblingCollider = Sphere(sibling, 0.5f);
    Steps(1);
    ASSERT_EQ(Take(), (Lines{"sensor enter sibling"}));

    group->SetActive(false);

    EXPECT_FALSE(sibling->activeInHierarchy());
    EXPECT_FALSE(siblingCollider->isRegistered());
    EXPECT_EQ(Take(), (Lines{"sensor exit sibling"}));
    Steps(2);
    EXPECT_EQ(Take(), Lines{});
    EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 1.0f, Physics::kAllLayers, hits), 1);  // the sensor alone
}

// On a sensor: switches the entering collider off, so that the components after it must never hear of it.
class SwitchesOffOnEnter : public Component {
    HORDE_COMPONENT(SwitchesOffOnEnter)
public:
    void OnTriggerEnter(Collider& other) override { other.SetEnabled(false); }
};

TEST_F(ColliderLifecycleTest, LaterComponentOfASensorNeverHoldsAColliderSwitchedOffDuringAnEarlierEnter) {
    GameObject* sensor = At("sensor", Vec3(0));
    Sphere(sensor, 1.0f, true);
    Probe(sensor, "first");
    sensor->AddComponent<SwitchesOffOnEnter>();
    Probe(sensor, "second");
    GameObject* walker = At("walker", Vec3(1, 0, 0));
    Sphere(walker, 0.5f);
    Probe(walker);

    Steps(1);

    // The first probe heard the enter, so it hears the exit; the walker never got its enter, so no exit.
    EXPECT_EQ(Take(), (Lines{"first enter walker", "first exit walker"}));
    Steps(2);
    EXPECT_EQ(Take(), Lines{});
}

TEST_F(ColliderLifecycleTest, ParkedColliderIsInvisibleAndMeetsWhatItOverlapsWhenSwitchedOnAtRest) {
    GameObject* sensor = At("sensor", Vec3(0));
    Sphere(sensor, 1.0f, true);
    Probe(sensor);
    GameObject* pooled = At("pooled", Vec3(0.5f, 0, 0));
    SphereCollider* collider = Sphere(pooled, 0.5f);
    Steps(1);
    Take();
    pooled->SetActive(false);
    EXPECT_EQ(Take(), (Lines{"sensor exit pooled"}));
    EXPECT_EQ(physics().colliderCount(), 1u);
    EXPECT_EQ(Physics::OverlapSphere(Vec3(0.5f, 0, 0), 0.1f, Physics::kAllLayers, hits), 1);
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({Vec3(0.5f, 5, 0), Vec3(0, -1, 0)}, hit, 10, Physics::kAllLayers,
                                 QueryTriggerInteraction::Ignore) == false);
    Steps(2);
    EXPECT_EQ(Take(), Lines{});

    // Neither moves: only a search for its pairs can bring the two together again.
    pooled->SetActive(true);
    EXPECT_TRUE(collider->isRegistered());
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"sensor enter pooled"}));
    EXPECT_TRUE(Physics::Raycast({Vec3(0.5f, 5, 0), Vec3(0, -1, 0)}, hit, 10, Physics::kAllLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, collider);

    // Moved while parked, it is found where it is now.
    pooled->SetActive(false);
    pooled->transform().SetPosition(Vec3(20, 0, 0));
    pooled->SetActive(true);
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"sensor exit pooled"}));
    EXPECT_EQ(Physics::OverlapSphere(Vec3(20, 0, 0), 0.1f, Physics::kAllLayers, hits), 1);
}

// Parked for a few steps, a collider drops into the broadphase's tree of resting boxes; shot off again it
// goes back to the tree of moving ones. Neither move may take the collision library to the heap once warm.
TEST_F(ColliderLifecycleTest, PooledProjectileParkedAtRestComesBackWithoutAllocating) {
    GameObject* sensor = At("sensor", Vec3(0));
    Sphere(sensor, 1.0f, true);
    Probe(sensor);
    std::vector<GameObject*> shots;
    for (int i = 0; i < 8; ++i) {
        GameObject* shot = At("shot", Vec3(3.0f + static_cast<float>(i), 0, 0));
        Sphere(shot, 0.2f);
        shot->AddComponent<Rigidbody>()->SetIsKinematic(true);
        shots.push_back(shot);
    }
    const size_t inWorld = physics().worldColliderCount();
    auto roundTrip = [&] {
        for (GameObject* shot : shots) shot->SetActive(false);
        Steps(4);
        for (GameObject* shot : shots) {
            shot->SetActive(true);
            shot->transform().SetPosition(shot->transform().position() + Vec3(0, 0.5f, 0));
        }
        Steps(4);
    };
    roundTrip();
    roundTrip();
    const uint64_t before = PhysicsWorld::bulletAllocations();
    for (int i = 0; i < 5; ++i) roundTrip();
    EXPECT_EQ(PhysicsWorld::bulletAllocations(), before);
    EXPECT_EQ(physics().worldColliderCount(), inWorld) << "parking adds and removes nothing";
    EXPECT_EQ(physics().colliderCount(), inWorld);
}

TEST_F(ColliderLifecycleTest, LayerRulesChangedAtRestTakeEffectOnTheNextStep) {
    struct Case {
        const char* name;
        std::function<void(GameObject& walker)> change;
    } cases[] = {
        {"walker moved onto a colliding layer", [](GameObject& w) { w.SetLayer(1); }},
        {"matrix opened for the walker's layer", [](GameObject&) { Physics::SetLayerCollision(2, 3, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Physics::IgnoreLayerCollision(2, 3);
        GameObject* sensor = At("sensor", Vec3(0));
        sensor->SetLayer(2);
        Sphere(sensor, 1.0f, true);
        Probe(sensor);
        GameObject* walker = At("walker", Vec3(1, 0, 0));
        walker->SetLayer(3);
        Sphere(walker, 0.5f);
        Steps(2);
        EXPECT_EQ(Take(), Lines{});
        c.change(*walker);
        Steps(1);
        EXPECT_EQ(Take(), (Lines{"sensor enter walker"}));
    }
}

// A still collider is looked up by its layer: after it changes layer, or wakes, at rest, what moves into it
// later and the queries of its new layer must still find it, and those of its old layer no more.
TEST_F(ColliderLifecycleTest, StillColliderIsFoundUnderItsLayerAfterAChangeAtRest) {
    struct Case {
        const char* name;
        std::function<void(GameObject& post)> change;
    } cases[] = {
        {"moved to another layer", [](GameObject& post) { post.SetLayer(5); }},
        {"switched off and on again on another layer",
         [](GameObject& post) {
             post.SetActive(false);
             post.SetLayer(5);
             post.SetActive(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Physics::IgnoreLayerCollision(4, 6);
        GameObject* post = At("post", Vec3(0));
        post->SetLayer(4);
        Sphere(post, 1.0f, true);
        Probe(post);
        GameObject* walker = At("walker", Vec3(6, 0, 0));
        walker->SetLayer(6);
        Sphere(walker, 0.5f);
        Steps(2);
        c.change(*post);
        Steps(2);
        RaycastHit hit;
        EXPECT_TRUE(Physics::Raycast({Vec3(0, 5, 0), Vec3(0, -1, 0)}, hit, 10, 1 << 5,
                                     QueryTriggerInteraction::Collide));
        EXPECT_FALSE(Physics::Raycast({Vec3(0, 5, 0), Vec3(0, -1, 0)}, hit, 10, 1 << 4,
                                      QueryTriggerInteraction::Collide));
        EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 0.5f, 1 << 5, hits, QueryTriggerInteraction::Collide), 1);
        EXPECT_EQ(Take(), Lines{});
        for (int i = 0; i < 5; ++i) {
            walker->transform().SetPosition(Vec3(6.0f - static_cast<float>(i + 1), 0, 0));
            Steps(1);
        }
        EXPECT_EQ(Take(), (Lines{"post enter walker"}));
    }
}

TEST_F(ColliderLifecycleTest, QueriesSeeWhatMovedOrChangedSinceTheLastStep) {
    struct Case {
        const char* name;
        std::function<void(GameObject& parent, GameObject& child, SphereCollider& ball)> change;
        bool hitAtTen;
    } cases[] = {
        {"nothing changed", [](GameObject&, GameObject&, SphereCollider&) {}, false},
        {"the object moved",
         [](GameObject&, GameObject& child, SphereCollider&) {
             child.transform().SetPosition(Vec3(10, 0, 0));
         },
         true},
        {"its parent moved",
         [](GameObject& parent, GameObject&, SphereCollider&) {
             parent.transform().SetPosition(Vec3(10, 0, 0));
         },
         true},
        {"its radius grew", [](GameObject&, GameObject&, SphereCollider& ball) { ball.SetRadius(12.0f); },
         true},
        {"its centre moved",
         [](GameObject&, GameObject&, SphereCollider& ball) { ball.SetCenter(Vec3(10, 0, 0)); }, true},
        {"its parent was changed",
         [this](GameObject&, GameObject& child, SphereCollider&) {
             GameObject* far = At("far", Vec3(10, 0, 0));
             child.transform().SetParent(&far->transform(), false);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        GameObject* parent = At("parent", Vec3(0));
        GameObject* child = Make("child", &parent->transform());
        SphereCollider* ball = Sphere(child, 0.5f);
        Steps(1);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({Vec3(0, 5, 0), Vec3(0, -1, 0)}, hit));
        c.change(*parent, *child, *ball);
        EXPECT_EQ(Physics::Raycast({Vec3(10, 15, 0), Vec3(0, -1, 0)}, hit, 20.0f), c.hitAtTen);
    }
}

TEST_F(ColliderLifecycleTest, NearestHitOfEqualDistancesGoesToTheOlderCollider) {
    // Two equal balls in one place, the younger one made first in the world's list by a re-enable.
    GameObject* older = At("older", Vec3(0));
    SphereCollider* olderBall = Sphere(older, 0.5f);
    GameObject* younger = At("younger", Vec3(0));
    Sphere(younger, 0.5f);
    olderBall->SetEnabled(false);
    olderBall->SetEnabled(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({Vec3(0, 5, 0), Vec3(0, -1, 0)}, hit));
    EXPECT_EQ(hit.collider->name(), "older");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
}

}  // namespace
}  // namespace horde
