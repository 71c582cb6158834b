// Changes of the scene tree made from inside the callbacks those changes cause: pools that park objects in
// OnDisable, windows that fade their children in OnEnable, objects that destroy themselves on the way out.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

// Shared by all hooks in a test, so the order of its entries is the order of callbacks across
// objects, not just within one. It outlives the engine and the tests: whoever needs a clean start
// has to empty it.
std::vector<std::string> gCalls;

// Records its callbacks and runs an optional action from each of them.
class Hook : public Component {
    HORDE_COMPONENT(Hook)
public:
    // Prefix of this hook's entries in gCalls. HookOn sets it only after AddComponent, so anything
    // recorded while the component is being added still carries the default.
    std::string tag = "h";
    // An empty function means no action; a set one gets the hook itself, so it can reach the
    // object without capturing it.
    std::function<void(Hook&)> onEnable, onDisable, onDestroy;
    int updates = 0;
    // The entry is written before the action runs. Callbacks that the action causes are therefore
    // listed after the one that caused them, and the tests rely on that order. The other two
    // callbacks do the same.
    void OnEnable() override {
        gCalls.push_back(tag + ".OnEnable");
        if (onEnable) onEnable(*this);
    }
    void OnDisable() override {
        gCalls.push_back(tag + ".OnDisable");
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        gCalls.push_back(tag + ".OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
    void Update() override { ++updates; }
};

class TreeChangeTest : public testing::EngineFixture {
protected:
    // The previous test's hooks may have recorded calls during its teardown, after its last Take.
    TreeChangeTest() { gCalls.clear(); }
    Hook* HookOn(GameObject* o, std::string tag) {
        auto* h = o->AddComponent<Hook>();
        h->tag = std::move(tag);
        return h;
    }
    // Hands over the calls so far and leaves the log empty, so the next check sees only what came
    // later. A bare Take() throws away the calls of the set-up.
    std::vector<std::string> Take() { return std::exchange(gCalls, {}); }
    static int Count(const std::vector<std::string>& calls, const std::string& call) {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};

// The pool pattern: a child that, as its parent goes inactive, moves itself out to the scene root.
TEST_F(TreeChangeTest, ChildLeavingInItsOnDisableDoesNotMakeItsNextSiblingMissTheDeactivation) {
    // The leaver is made before the sibling on purpose. A plain index walk over {leaver, sibling}
    // would lose the sibling here: once the leaver moves out of slot 0 the sibling slides into it,
    // while the walk goes on to slot 1.
    GameObject* parent = Make("parent");
    GameObject* leaver = Make("leaver", &parent->transform());
    GameObject* sibling = Make("sibling", &parent->transform());
    HookOn(leaver, "leaver")->onDisable = [](Hook& h) { h.transform().SetParent(nullptr); };
    Hook* stays = HookOn(sibling, "sibling");
    // One frame with everything active, then the log is emptied and the update count noted, so the
    // checks below measure the deactivation alone.
    Frames(1);
    Take();
    int updatesBefore = stays->updates;

    parent->SetActive(false);

    EXPECT_FALSE(sibling->activeInHierarchy());
    EXPECT_FALSE(stays->isActiveAndEnabled());
    // Exactly one: zero would mean the sibling was skipped, two that it was visited again after
    // the list changed.
    EXPECT_EQ(Count(Take(), "sibling.OnDisable"), 1);
    // The leaver is at the root now, its own flag on: active again.
    EXPECT_EQ(leaver->parent(), nullptr);
    EXPECT_TRUE(leaver->activeInHierarchy());
    EXPECT_TRUE(leaver->GetComponent<Hook>()->isActiveAndEnabled());
    Frames(3);
    // Three more frames added no update, so the sibling is out of the update loop and not merely
    // flagged as inactive.
    EXPECT_EQ(stays->updates, updatesBefore);
}

TEST_F(TreeChangeTest, ReactivatingItselfInItsOwnOnDisableLeavesAConsistentTree) {
    GameObject* object = Make("object");
    GameObject* child = Make("child", &object->transform());
    GameObject* grandchild = Make("grandchild", &child->transform());
    // Owned by the hook: it runs again when the engine tears the tree down, after this body's locals are
    // gone.
    auto once = std::make_shared<bool>(true);
    // std::exchange returns true on the first call and false from then on, so only the first
    // OnDisable switches the object back on. The nested SetActive(true) runs while the outer
    // SetActive(false) is still in progress.
    HookOn(object, "object")->onDisable = [once](Hook& h) {
        if (std::exchange(*once, false)) h.gameObject().SetActive(true);
    };
    Hook* childHook = HookOn(child, "child");
    Hook* grandchildHook = HookOn(grandchild, "grandchild");
    Take();

    object->SetActive(false);

    // The inner call came last, so its value stands after the outer call returns.
    EXPECT_TRUE(object->activeSelf());
    for (GameObject* o : {object, child, grandchild}) {
        SCOPED_TRACE(o->name());
        EXPECT_TRUE(o->activeInHierarchy());
    }
    EXPECT_TRUE(childHook->isActiveAndEnabled());
    EXPECT_TRUE(grandchildHook->isActiveAndEnabled());
    // The children never saw a change: it was undone before their turn came.
    EXPECT_EQ(Take(), (std::vector<std::string>{"object.OnDisable", "object.OnEnable"}));
}

class Fader : public Component {
    HORDE_COMPONENT(Fader)
public:
    int frames = 0;
    // Counts a step before each wait: frames is 1 at the first suspension and 3 at the last, and
    // one more resumption ends the loop.
    Routine FadeIn() {
        for (int i = 0; i < 3; ++i) {
            ++frames;
            co_await NextFrame{};
        }
    }
};

// A window that fades its children in when it is shown.
TEST_F(TreeChangeTest, DuringAParentsOnEnableItsActiveChildrenReadAsActive) {
    GameObject* window = Make("window");
    GameObject* label = Make("label", &window->transform());
    GameObject* hidden = Make("hidden", &window->transform());
    hidden->SetActive(false);
    label->AddComponent<Fader>();
    hidden->AddComponent<Fader>();
    // The window has to be inactive before the hook is added, so that the SetActive(true) below is
    // a real change and fires the armed OnEnable.
    window->SetActive(false);
    std::vector<Fader*> found;
    bool childActive = false;
    RoutineHandle fade;
    HookOn(window, "window")->onEnable = [&](Hook& h) {
        found.clear();
        // This search runs inside the parent's callback. It would come back empty if the
        // children's active state were brought up to date only after the parent's OnEnable.
        h.gameObject().GetComponentsInChildren<Fader>(found);
        childActive = label->activeInHierarchy();
        if (!found.empty()) fade = found.front()->StartRoutine(found.front()->FadeIn());
    };

    window->SetActive(true);

    EXPECT_TRUE(childActive);
    ASSERT_EQ(found.size(), 1u);  // the child whose own flag is off stays out
    EXPECT_EQ(found.front(), label->GetComponent<Fader>());
    EXPECT_TRUE(fade.IsRunning());
    // More frames than the fade needs, so a count of 3 shows that it ran to its end and stopped
    // there.
    Frames(5);
    EXPECT_EQ(label->GetComponent<Fader>()->frames, 3);
    EXPECT_FALSE(hidden->activeInHierarchy());
}

struct DestroyCase {
    const char* name;
    // Sets the hooks on the object (and its child) that destroy from inside the pass.
    std::function<void(GameObject& object, GameObject& child)> arm;
};

TEST_F(TreeChangeTest, DestroyImmediateFromInsideADestroyIsSafeAndOnDestroyComesOnce) {
    // Each case arms one hook, which then calls DestroyImmediate while the outer
    // DestroyImmediate(object) is still working.
    const DestroyCase cases[] = {
        {"the object itself in its OnDisable",
         [](GameObject& object, GameObject&) {
             object.GetComponent<Hook>()->onDisable = [](Hook& h) { DestroyImmediate(&h.gameObject()); };
         }},
        {"a child in the parent's OnDestroy",
         [](GameObject& object, GameObject& child) {
             // Capturing the reference parameter binds to the child object itself, so the capture
             // stays good after arm has returned.
             object.GetComponent<Hook>()->onDestroy = [&child](Hook&) { DestroyImmediate(&child); };
         }},
        {"the object itself in its OnDestroy",
         [](GameObject& object, GameObject&) {
             object.GetComponent<Hook>()->onDestroy = [](Hook& h) { DestroyImmediate(&h.gameObject()); };
         }},
        {"the child's own component in its OnDisable",
         [](GameObject&, GameObject& child) {
             child.GetComponent<Hook>()->onDisable = [](Hook& h) { DestroyImmediate(&h); };
         }},
    };
    for (const DestroyCase& c : cases) {
        SCOPED_TRACE(c.name);
        RestartEngine();
        // Cleared after the restart, so calls from the previous case's objects do not leak into
        // this one.
        gCalls.clear();
        GameObject* object = Make("object");
        GameObject* child = Make("child", &object->transform());
        HookOn(object, "object");
        HookOn(child, "child");
        // The hooks must be in place first: arm finds them with GetComponent.
        c.arm(*object, *child);
        // A Ref turns false once its object is destroyed, which a raw pointer cannot show.
        Ref<GameObject> objectRef = object, childRef = child;
        Take();

        DestroyImmediate(object);

        std::vector<std::string> calls = Take();
        // The same four calls in every case: both OnDisable before either OnDestroy, parent before
        // child. The nested request adds no call and changes no place.
        EXPECT_EQ(calls, (std::vector<std::string>{"object.OnDisable", "child.OnDisable", "object.OnDestroy",
                                                   "child.OnDestroy"}));
        EXPECT_FALSE(objectRef);
        EXPECT_FALSE(childRef);
        Frames(2);
        EXPECT_EQ(Take(), std::vector<std::string>{});
    }
}

TEST_F(TreeChangeTest, DestroyImmediateInsideAPassTakesEffectWhenThePassEnds) {
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    HookOn(b, "b");
    bool bAliveInside = false;
    HookOn(a, "a")->onDisable = [&](Hook&) {
        DestroyImmediate(b);
        // b can still be read right after DestroyImmediate(b) because the running pass delays the
        // destruction; until then it is alive but marked.
        bAliveInside = Object::IsAlive(b->Id()) && b->IsMarkedForDestroy();
    };
    Ref<GameObject> bRef = b;
    Take();
    a->SetActive(false);
    EXPECT_TRUE(bAliveInside);
    EXPECT_FALSE(bRef);
    // b's callbacks follow a's instead of being nested in it, and they have all run by the time
    // SetActive returns.
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.OnDisable", "b.OnDisable", "b.OnDestroy"}));
}

// Outside the component because the test reads it after the component is gone. 1 means the routine
// went on past the destroy, -1 that it was wrongly resumed later.
int gLinesAfterDestroy = 0;

class SelfDestroyer : public Component {
    HORDE_COMPONENT(SelfDestroyer)
public:
    int lines = 0;
    Routine DestroyNow() {
        DestroyImmediate(&gameObject());
        ++lines;  // still this component's memory: it is kept until the routine suspends
        gLinesAfterDestroy = lines;
        co_await NextFrame{};
        gLinesAfterDestroy = -1;  // never resumed
    }
    // Suspends once first, so the destroy happens in a segment that the frame loop resumes, not in
    // the one StartRoutine begins.
    Routine DestroyLater() {
        co_await NextFrame{};
        DestroyImmediate(&gameObject());
        ++lines;
        gLinesAfterDestroy = lines;
        co_await NextFrame{};
        gLinesAfterDestroy = -1;
    }
};

TEST_F(TreeChangeTest, RoutineThatDestroysItsOwnObjectRunsOnLiveMemoryAndNeverResumes) {
    struct Case {
        const char* name;
        Routine (SelfDestroyer::*routine)();
    } cases[] = {{"in its first segment, outside a frame", &SelfDestroyer::DestroyNow},
                 {"resumed by the frame", &SelfDestroyer::DestroyLater}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartEngine();
        gLinesAfterDestroy = 0;
        auto* s = Make("s")->AddComponent<SelfDestroyer>();
        Ref<SelfDestroyer> ref = s;
        s->StartRoutine((s->*c.routine)());
        // Enough frames for either routine to reach its -1 line if it were still scheduled.
        Frames(4);
        EXPECT_FALSE(ref);
        EXPECT_EQ(gLinesAfterDestroy, 1);
        EXPECT_EQ(engine->scheduler().RunningCount(), 0u);
    }
}

}  // namespace
}  // namespace horde
