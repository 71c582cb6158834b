/*
 * Checks when the engine calls a component's hooks, from waking to destruction, and in what order
 * engine systems run. Test components append "tag.Hook" strings to the global gCalls; a test
 * builds objects, runs whole frames and compares the drained list with the exact sequence
 * expected. Frames last 1/60 s and physics steps 0.02 s, so whether a frame holds a FixedUpdate
 * depends on how many frames ran before it. Adding or removing a Frames call can therefore change
 * the lists expected after it. Engine systems report through a second list, gSystemCalls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

// Global, so it outlives a single test; the LifecycleTest constructor empties it before a test
// body runs.
std::vector<std::string> gCalls;

class Recorder : public Component {
    HORDE_COMPONENT(Recorder)
public:
    // Read when a hook runs. On an active object AddComponent has already logged "r.Awake" and
    // "r.OnEnable" before its caller can set another tag.
    std::string tag = "r";
    void Awake() override { gCalls.push_back(tag + ".Awake"); }
    void OnEnable() override { gCalls.push_back(tag + ".OnEnable"); }
    void Start() override { gCalls.push_back(tag + ".Start"); }
    void Update() override { gCalls.push_back(tag + ".Update"); }
    void LateUpdate() override { gCalls.push_back(tag + ".LateUpdate"); }
    void FixedUpdate() override { gCalls.push_back(tag + ".FixedUpdate"); }
    void OnDisable() override { gCalls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(tag + ".OnDestroy"); }
};

class Early : public Recorder {
    HORDE_COMPONENT(Early)
public:
    int ExecutionOrder() const override { return -100; }
};

// Creates a Recorder on its first Update, to show when a component born mid-frame starts.
class Spawner : public Component {
    HORDE_COMPONENT(Spawner)
public:
    void Update() override {
        // Update comes again in the next frame; without the flag it would create one more child
        // per frame.
        if (spawned) return;
        spawned = true;
        auto* r = GameObject::Create("child")->AddComponent<Recorder>();
        r->tag = "late";
    }
    bool spawned = false;
};

class Pointer : public Component {
    HORDE_COMPONENT(Pointer)
public:
    Ref<GameObject> target;
    // The target's name as Awake saw it, or empty if the reference was not set by then. Looking at
    // target afterwards could not show that difference.
    std::string seenAtAwake;
    void Awake() override {
        gCalls.push_back("pointer.Awake");
        seenAtAwake = target ? target->name() : "";
    }
};

class LifecycleTest : public testing::EngineFixture {
protected:
    LifecycleTest() { gCalls.clear(); }
    std::vector<std::string> Take() { return std::exchange(gCalls, {}); }
};

TEST_F(LifecycleTest, CreationWakesAtOnceAndFirstFrameRunsStartBeforeUpdate) {
    auto* r = Make("a")->AddComponent<Recorder>();
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    Frames(1);
    // 1/60 s is below one physics step, so no FixedUpdate in the first frame.
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate"}));
    Frames(1);
    // The second frame ends at 0.033 s, past the physics step due at 0.02 s, so FixedUpdate
    // appears once, ahead of Update.
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.FixedUpdate", "r.Update", "r.LateUpdate"}));
    // Deactivating brings OnDisable, and the destruction that follows must add OnDestroy alone,
    // without a second OnDisable. The step due at 0.04 s falls in this frame but does not reach
    // the inactive component.
    r->gameObject().SetActive(false);
    Destroy(&r->gameObject());
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}));
}

TEST_F(LifecycleTest, ExecutionOrderKeyRunsBeforeCreationOrder) {
    auto* a = Make("a")->AddComponent<Recorder>();
    a->tag = "a";
    auto* e = Make("e")->AddComponent<Early>();
    e->tag = "e";
    Take();
    Frames(1);
    // The component a was created first, yet e leads in each hook. One hook finishes for both
    // components before the next begins, so e's three calls do not come in a row.
    EXPECT_EQ(Take(), (std::vector<std::string>{"e.Start", "a.Start", "e.Update", "a.Update", "e.LateUpdate",
                                                "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentCreatedDuringUpdateStartsNextFrameBeforeItsFirstUpdate) {
    Make("s")->AddComponent<Spawner>();
    Frames(1);
    // The tag is set after creation, so the wake-up calls carry the default one.
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    Frames(1);
    std::vector<std::string> calls = Take();
    // Calling front() on an empty vector is undefined, so the test has to stop here if nothing was
    // logged.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "late.Start");
}

TEST_F(LifecycleTest, InactiveObjectWakesButNeitherEnablesNorStartsUntilActivated) {
    GameObject* o = Make("o");
    o->SetActive(false);
    o->AddComponent<Recorder>();
    Frames(2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.Awake"}));
    o->SetActive(true);
    Frames(1);
    // This third frame holds the physics step due at 0.04 s, but no FixedUpdate is expected,
    // because the component has not had its Start when the step runs.
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivatingParentDisablesChildrenAndReactivationDoesNotStartAgain) {
    GameObject* parent = Make("p");
    GameObject* child = Make("c", &parent->transform());
    child->AddComponent<Recorder>();
    Frames(1);
    Take();
    parent->SetActive(false);
    // The child's own switch stays on while its parent's is off. That is why reactivating the
    // parent alone is enough to bring the child back.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnDisable"}));
    parent->SetActive(true);
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnEnable", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, DisabledComponentSkipsUpdatesButOthersOnTheObjectRun) {
    GameObject* o = Make("o");
    auto* a = o->AddComponent<Recorder>();
    a->tag = "a";
    auto* b = o->AddComponent<Recorder>();
    b->tag = "b";
    Frames(1);
    Take();
    a->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnDisable", "b.FixedUpdate", "b.Update", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, FiftyPhysicsStepsPerSecondOnSixtyFrames) {
    auto* r = Make("o")->AddComponent<Recorder>();
    (void)r;
    // Sixty frames make 1 s, which holds 1 / 0.02 = 50 steps. In each group of six frames (0.1 s)
    // the first has no step and the other five have one each. The last step is due exactly at 1.0
    // s, so rounding in the clock must not lose it.
    Frames(60);
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "r.FixedUpdate"), 50);
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "r.Update"), 60);
}

TEST_F(LifecycleTest, TemplateCopiesWakeInListedOrderAfterReferencesAreSet) {
    Prefab::Node root;
    root.name = "Level";
    Prefab::Node pool;
    pool.name = "Pool";
    pool.components.push_back({"Recorder",
                               [](GameObject& o) {
                                   // Waking is held back while a copy is being built: the log
                                   // shows "pool.Awake", so the tag set here is in place first,
                                   // unlike after a plain AddComponent.
                                   auto* r = o.AddComponent<Recorder>();
                                   r->tag = "pool";
                                   return r;
                               },
                               nullptr});
    Prefab::Node user;
    user.name = "User";
    user.components.push_back(
        {"Pointer", CreateComponent<Pointer>, [](Component& c, const PrefabInstance& inst) {
             // Runs for each copy with that copy's own objects. Index 1 is Pool, the root's first
             // child.
             static_cast<Pointer&>(c).target = inst.ObjectAt(1);
         }});
    root.children = {pool, user};
    Prefab prefab(root);

    GameObject* a = prefab.Instantiate();
    GameObject* b = prefab.Instantiate();
    EXPECT_EQ(Take(), (std::vector<std::string>{"pool.Awake", "pool.OnEnable", "pointer.Awake", "pool.Awake",
                                                "pool.OnEnable", "pointer.Awake"}));
    auto* pa = a->transform().Find("User")->GetComponent<Pointer>();
    auto* pb = b->transform().Find("User")->GetComponent<Pointer>();
    EXPECT_EQ(pa->seenAtAwake, "Pool");
    // Both copies contain an object named Pool, so addresses are compared to show that a reference
    // stays inside its own copy.
    EXPECT_EQ(pa->target.Get(), &a->transform().Find("Pool")->gameObject());
    EXPECT_EQ(pb->target.Get(), &b->transform().Find("Pool")->gameObject());
    EXPECT_EQ(a->name(), "Level");
}

// Records the world pose its object has when it wakes.
class PoseAtWake : public Component {
    HORDE_COMPONENT(PoseAtWake)
public:
    // The starting values cannot pass the test's checks, so a hook that never ran is noticed: (-1,
    // -1, -1) is far from (3, 4, 5), and the zero quaternion gives a dot product of 0 where 1 is
    // expected.
    Vec3 atAwake{-1}, atEnable{-1};
    Quat turnAtEnable{0, 0, 0, 0};
    void Awake() override { atAwake = transform().position(); }
    void OnEnable() override {
        atEnable = transform().position();
        turnAtEnable = transform().rotation();
    }
};

TEST_F(LifecycleTest, InstantiateAtAPosePlacesTheRootBeforeAnythingWakes) {
    Prefab::Node node;
    node.name = "Node";
    node.position = Vec3(1, 0, 0);
    node.components.push_back({"PoseAtWake", CreateComponent<PoseAtWake>, nullptr});
    Prefab fromNodes(node);
    auto fromCode = Prefab::FromBuilder("Code", [](GameObject& root) { root.AddComponent<PoseAtWake>(); });
    GameObject* parent = Make("parent");
    // With the parent 10 above the origin, a pose taken as local would end up at (3, 14, 5); the
    // checks expect world space.
    parent->transform().SetPosition(Vec3(0, 10, 0));
    const Vec3 where(3, 4, 5);
    const Quat turn = math::Euler(Vec3(0, 90, 0));
    for (const Prefab* prefab : {&fromNodes, fromCode.get()}) {
        SCOPED_TRACE(prefab->name());
        GameObject* copy = prefab->Instantiate(&parent->transform(), where, turn);
        auto* probe = copy->GetComponent<PoseAtWake>();
        EXPECT_NEAR(glm::distance(probe->atAwake, where), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::distance(probe->atEnable, where), 0.0f, 1e-5f);
        // A quaternion and its negative describe the same rotation, so the sign of the dot product
        // is ignored.
        EXPECT_NEAR(std::abs(glm::dot(probe->turnAtEnable, turn)), 1.0f, 1e-5f);
        EXPECT_EQ(copy->parent(), parent);
    }
}

std::vector<std::string> gSystemCalls;

// Taking the phase as a template argument gives a separate type per phase, so the engine can hold
// one service of each. The hook logs the phase's numeric value.
template <SystemPhase P>
class PhaseSystem : public EngineSystem {
public:
    SystemPhase Phase() const override { return P; }
    void OnInput() override { gSystemCalls.push_back(std::to_string(static_cast<int>(P))); }
};

// Creates a service of an earlier phase from inside its own hook.
class LateCreator : public EngineSystem {
public:
    SystemPhase Phase() const override { return SystemPhase::Render; }
    void OnInput() override {
        gSystemCalls.push_back("creator");
        Engine::Current().Service<PhaseSystem<SystemPhase::Interface>>();
    }
};

TEST_F(LifecycleTest, EngineSystemsRunInPhaseOrderWhateverOrderTheyWereCreatedIn) {
    gSystemCalls.clear();
    engine->Service<PhaseSystem<SystemPhase::Render>>();
    engine->Service<PhaseSystem<SystemPhase::Input>>();
    engine->Service<PhaseSystem<SystemPhase::Physics>>();
    Frames(1);
    EXPECT_EQ(gSystemCalls, (std::vector<std::string>{"100", "300", "800"}));

    gSystemCalls.clear();
    // Shares the Render phase with a system that already exists; within a phase the one created
    // first runs first, so "creator" follows "800".
    engine->Service<LateCreator>();
    Frames(1);
    // The service made during the hooks joins at its place from the next frame; nobody runs twice.
    EXPECT_EQ(gSystemCalls, (std::vector<std::string>{"100", "300", "800", "creator"}));
    gSystemCalls.clear();
    Frames(1);
    EXPECT_EQ(gSystemCalls, (std::vector<std::string>{"100", "200", "300", "800", "creator"}));
}

}  // namespace
}  // namespace horde
