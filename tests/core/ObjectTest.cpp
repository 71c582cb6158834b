/*
 * Checks how object references, lookup and destruction behave on a live engine, plus the seeded
 * random generator. The object tests make their objects through the fixture, take references or
 * raw pointers to them, then destroy, lease or deactivate the objects, stepping frames where
 * destruction is deferred. A reference is expected to go empty by itself, so it may be read after
 * its target is gone, while raw pointers are not followed past that point. The random test needs
 * no engine and stands apart from the fixture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

// Carries no data: it serves as something to look up, and as a base class for OnlySecond below.
class Marker : public Component {
    HORDE_COMPONENT(Marker)
};

class ObjectTest : public testing::EngineFixture {};

TEST_F(ObjectTest, RefReadsEmptyOnceItsObjectIsDestroyed) {
    struct Case {
        const char* name;
        void (*destroy)(GameObject*);
        // The 0.5 s delay over 30 frames works out at 1/60 s a frame, so this count depends on the
        // fixture's frame step.
        int framesUntilGone;  // -1: gone at once
    };
    const Case cases[] = {
        {"immediately", [](GameObject* o) { DestroyImmediate(o); }, -1},
        {"end of frame", [](GameObject* o) { Destroy(o); }, 1},
        {"after 0.5 s", [](GameObject* o) { Destroy(o, 0.5f); }, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* o = Make("o");
        GameObject* child = Make("child", &o->transform());
        Ref<GameObject> ref = o;
        Ref<Marker> marker = child->AddComponent<Marker>();
        Ref<Transform> transform = &child->transform();
        // Only the parent is destroyed; the child, its Marker and its Transform must go with it.
        c.destroy(o);
        if (c.framesUntilGone > 0) {
            // Stops one frame short to pin the exact frame: for 30, the references still hold
            // after 29 frames and are empty after the 30th. For 1 this runs no frames, so they are
            // checked straight after Destroy.
            Frames(c.framesUntilGone - 1);
            EXPECT_TRUE(ref);
            EXPECT_TRUE(marker);
            Frames(1);
        }
        EXPECT_FALSE(ref);
        EXPECT_FALSE(marker);
        EXPECT_FALSE(transform);
        EXPECT_EQ(ref.Get(), nullptr);
    }
}

TEST_F(ObjectTest, RefToReusedSlotStaysEmpty) {
    GameObject* first = Make("first");
    Ref<GameObject> ref = first;
    DestroyImmediate(first);
    // The next object may take the same slot; the old reference must not see it.
    for (int i = 0; i < 4; ++i) Make("other");
    EXPECT_FALSE(ref);
}

// A reference from a lease must read empty for every later object of its slot too, leased or not, and its id
// must never equal a live object's.
TEST_F(ObjectTest, ALeasedRefStaysEmptyThroughItsObjectsReleaseAndTheSlotsNextObjects) {
    GameObject* pooled = Make("pooled");
    Ref<GameObject> wiring = pooled;
    pooled->BeginLease();
    Ref<GameObject> leased = pooled;
    EXPECT_EQ(leased.Id(), pooled->Id());
    pooled->BeginLease();
    EXPECT_FALSE(leased) << "handed out again";
    EXPECT_NE(leased.Id(), pooled->Id());
    EXPECT_EQ(wiring.Get(), pooled) << "taken before the first lease";
    Ref<GameObject> second = pooled;
    DestroyImmediate(pooled);
    EXPECT_FALSE(second);
    EXPECT_FALSE(wiring);
    for (int i = 0; i < 4; ++i) {
        GameObject* next = Make("next");
        // Leasing the newcomers moves their ids on as well, which gives a stale id more chances to
        // match a live one.
        next->BeginLease();
        EXPECT_FALSE(leased);
        EXPECT_FALSE(second);
        EXPECT_NE(second.Id(), next->Id());
    }
}

TEST_F(ObjectTest, DestroyAtEndOfFrameLeavesObjectFoundUntilThen) {
    GameObject* o = Make("o");
    o->AddComponent<Marker>();
    Destroy(o);
    EXPECT_TRUE(o->IsMarkedForDestroy());
    EXPECT_EQ(FindObjectsOfType<Marker>().size(), 1u);
    Frames(1);
    EXPECT_TRUE(FindObjectsOfType<Marker>().empty());
}

TEST_F(ObjectTest, FindObjectsOfTypeSeesActiveOnesInCreationOrder) {
    GameObject* a = Make("a");
    GameObject* parent = Make("p");
    GameObject* b = Make("b", &parent->transform());
    GameObject* c = Make("c");
    Marker* mc = c->AddComponent<Marker>();
    Marker* mb = b->AddComponent<Marker>();
    Marker* ma = a->AddComponent<Marker>();
    parent->SetActive(false);
    // The order is that in which the components were added (c, b, a), not that of their objects
    // (a, b, c). The inactive parent hides mb, which later returns to its middle place instead of
    // going to the end.
    EXPECT_EQ(FindObjectsOfType<Marker>(), (std::vector<Marker*>{mc, ma}));
    parent->SetActive(true);
    EXPECT_EQ(FindObjectsOfType<Marker>(), (std::vector<Marker*>{mc, mb, ma}));
}

TEST_F(ObjectTest, DestroyingAComponentLeavesTheObject) {
    GameObject* o = Make("o");
    Ref<Marker> m = o->AddComponent<Marker>();
    Destroy(m.Get());
    Frames(1);
    EXPECT_FALSE(m);
    EXPECT_EQ(o->GetComponent<Marker>(), nullptr);
    EXPECT_NE(o->GetComponent<Transform>(), nullptr);
}

// GetComponent remembers each cast per concrete type: asked again and again, and for interfaces that sit at
// an offset inside the component, it must keep finding the same part, and nothing where there is none.
struct IFirst {
    virtual ~IFirst() = default;
    int first = 1;
};
struct ISecond {
    virtual ~ISecond() = default;
    int second = 2;
};
class Both : public Component, public IFirst, public ISecond {
    HORDE_COMPONENT(Both)
};
class OnlySecond : public Marker, public ISecond {
    HORDE_COMPONENT(OnlySecond)
};

TEST_F(ObjectTest, GetComponentFindsBasesAndInterfacesAtTheirOffsetsEveryTime) {
    GameObject* both = Make("both");
    auto* b = both->AddComponent<Both>();
    GameObject* second = Make("second");
    auto* s = second->AddComponent<OnlySecond>();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The cast shifts the pointer to the ISecond part, so returning the component's own start
        // address would not pass.
        EXPECT_EQ(both->GetComponent<ISecond>(), static_cast<ISecond*>(b));
        EXPECT_EQ(both->GetComponent<IFirst>(), static_cast<IFirst*>(b));
        EXPECT_EQ(both->GetComponent<ISecond>()->second, 2);
        EXPECT_EQ(both->GetComponent<Marker>(), nullptr);
        EXPECT_EQ(second->GetComponent<ISecond>(), static_cast<ISecond*>(s));
        EXPECT_EQ(second->GetComponent<Marker>(), static_cast<Marker*>(s));
        EXPECT_EQ(second->GetComponent<IFirst>(), nullptr);
        EXPECT_EQ(second->GetComponent<Both>(), nullptr);
    }
    std::vector<ISecond*> all;
    Make("holder")->AddComponent<Both>()->gameObject().GetComponents<ISecond>(all);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->second, 2);
}

TEST_F(ObjectTest, RefEqualityAgreesWithWhatTheRefReads) {
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    Ref<GameObject> ra = a, ra2 = a, rb = b, empty;
    EXPECT_TRUE(ra == ra2);
    EXPECT_FALSE(ra == rb);
    EXPECT_FALSE(ra == empty);
    DestroyImmediate(a);
    EXPECT_FALSE(ra);
    EXPECT_TRUE(ra == empty) << "a destroyed reference reads empty, so it equals an empty one";
    EXPECT_TRUE(ra == nullptr);
    EXPECT_FALSE(rb == empty);
}

TEST(RandomTest, SameSeedSameSequenceAndRangesHoldTheirBounds) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        int va = a.Range(0, 7);
        EXPECT_EQ(va, b.Range(0, 7));
        // Two seeds may agree on a single draw from seven values, so one difference in 1000 rounds
        // is enough.
        differs |= va != c.Range(0, 7);
        EXPECT_GE(va, 0);
        EXPECT_LT(va, 7);
        float f = a.Range(2.0f, 3.0f);
        // The results are dropped, but the draws keep b and c level with a; otherwise the next
        // round would compare different points of the sequences.
        b.Range(2.0f, 3.0f);
        c.Range(2.0f, 3.0f);
        EXPECT_GE(f, 2.0f);
        // The float range may return its upper bound, whereas the int range above stops at 6.
        EXPECT_LE(f, 3.0f);
    }
    EXPECT_TRUE(differs);
    // An int range with equal bounds has no value below its upper one, yet must still give 5.
    EXPECT_EQ(a.Range(5, 5), 5);
}

}  // namespace
}  // namespace horde
