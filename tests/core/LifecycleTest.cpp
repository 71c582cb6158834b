#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

std::vector<std::string> gCalls;

class Recorder : public Component {
    HORDE_COMPONENT(Recorder)
public:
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
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.FixedUpdate", "r.Update", "r.LateUpdate"}));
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
    EXPECT_EQ(Take(), (std::vector<std::string>{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivatingParentDisablesChildrenAndReactivationDoesNotStartAgain) {
    GameObject* parent = Make("p");
    GameObject* child = Make("c", &parent->transform());
    child->AddComponent<Recorder>();
    Frames(1);
    Take();
    parent->SetActive(false);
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
                                   auto* r = o.AddComponent<Recorder>();
                                   r->tag = "pool";
                                   return r;
                               },
                               nullptr});
    Prefab::Node user;
    user.name = "User";
    user.components.push_back(
        {"Pointer", CreateComponent<Pointer>, [](Component& c, const PrefabInstance& inst) {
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
    EXPECT_EQ(pa->target.Get(), &a->transform().Find("Pool")->gameObject());
    EXPECT_EQ(pb->target.Get(), &b->transform().Find("Pool")->gameObject());
    EXPECT_EQ(a->name(), "Level");
}

}  // namespace
}  // namespace horde
