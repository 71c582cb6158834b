#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/Physics.h"
#include "tests/physics/PhysicsFixture.h"

namespace horde {
namespace {

using testing::Lines;

class TriggerTest : public testing::PhysicsFixture {
protected:
    // A static sphere trigger of radius 1 at the origin and a walker sphere of radius 0.5 moved by its
    // transform; their surfaces meet when the walker's centre is 1.5 away.
    void SetUpPair() {
        // The sensor is created first, which is why its line comes before the walker's in the
        // expected lists.
        sensorObject = At("sensor", Vec3(0));
        sensor = Sphere(sensorObject, 1.0f, true);
        Probe(sensorObject);
        // Starts 3.5 away from touching, so a test decides itself on which step the pair begins.
        // The collider goes on before the probe, an order that the tests which end pairs rely on.
        walkerObject = At("walker", Vec3(5, 0, 0));
        walker = Sphere(walkerObject, 0.5f);
        Probe(walkerObject);
    }

    // Null until SetUpPair() runs and assigned again by each call, so tests that loop over
    // Restart() must call it in every round before using them.
    GameObject* sensorObject = nullptr;
    SphereCollider* sensor = nullptr;
    GameObject* walkerObject = nullptr;
    SphereCollider* walker = nullptr;
};

TEST_F(TriggerTest, EnterOnFirstTouchingStepStayWhileTouchingExitOnFirstApartStep) {
    SetUpPair();
    Steps(2);
    EXPECT_EQ(Take(), Lines{});

    // Centres 1.4 apart against a reach of 1.5: an overlap of 0.1. Moving the transform sends
    // nothing by itself; the next step notices it.
    walkerObject->transform().SetPosition(Vec3(1.4f, 0, 0));
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"sensor enter walker", "walker enter sensor"}));
    Steps(2);
    // Two steps, so two rounds of stay, and none of them in the step that sent the enter.
    EXPECT_EQ(Take(), (Lines{"sensor stay walker", "walker stay sensor", "sensor stay walker",
                             "walker stay sensor"}));

    walkerObject->transform().SetPosition(Vec3(1.6f, 0, 0));  // 0.1 apart
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"sensor exit walker", "walker exit sensor"}));
    Steps(2);
    EXPECT_EQ(Take(), Lines{});
    // Silence alone could hide a pair that is still stored, so the count is checked as well.
    EXPECT_EQ(physics().touchingPairCount(), 0u);
}

TEST_F(TriggerTest, OneStepSendsExitsThenEntersThenStaysInColliderCreationOrder) {
    SetUpPair();
    GameObject* late = At("late", Vec3(0, 5, 0));
    Sphere(late, 0.5f);
    Probe(late);
    // Its name and its place below the sensor suggest that it comes first, but the order follows
    // creation, not name or position.
    GameObject* early = At("early", Vec3(0, -5, 0));  // created last, sorts after `late`
    Sphere(early, 0.5f);
    Probe(early);

    // Walker and late are each 1 from the sensor, but 1.41 from each other with radii that add up
    // to 1, so the sensor's pairs are the only ones.
    walkerObject->transform().SetPosition(Vec3(1, 0, 0));
    late->transform().SetPosition(Vec3(0, 1, 0));
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"sensor enter walker", "walker enter sensor", "sensor enter late",
                             "late enter sensor"}));

    // walker leaves, early arrives, late stays: exits first, then enters, then stays.
    walkerObject->transform().SetPosition(Vec3(5, 0, 0));
    early->transform().SetPosition(Vec3(0, -1, 0));
    Steps(1);
    // The kind of message counts before creation order: late was created before early, yet its
    // stay comes after early's enter.
    EXPECT_EQ(Take(), (Lines{"sensor exit walker", "walker exit sensor", "sensor enter early",
                             "early enter sensor", "sensor stay late", "late stay sensor"}));
}

// Whatever ends a touching pair outside the step tells both sides at that moment, and only once.
struct EndCase {
    const char* name;
    // Captures the fixture and not the objects, so it reads the member pointers when it is called,
    // after SetUpPair() has filled them for that round.
    std::function<void()> end;
    Lines atOnce;
};

TEST_F(TriggerTest, EndingAPairSendsExitToBothSidesAtOnceAndNothingLater) {
    // The walker's probe sits after its collider, so it is still enabled while the collider's exits go out
    // when the object is deactivated or destroyed.
    const EndCase cases[] = {
        {"walker collider disabled",
         [this] { walker->SetEnabled(false); },
         {"sensor exit walker", "walker exit sensor"}},
        {"sensor collider disabled",
         [this] { sensor->SetEnabled(false); },
         {"sensor exit walker", "walker exit sensor"}},
        {"walker object deactivated",
         [this] { walkerObject->SetActive(false); },
         {"sensor exit walker", "walker exit sensor"}},
        {"walker object destroyed at once",
         [this] { DestroyImmediate(walkerObject); },
         {"sensor exit walker", "walker exit sensor"}},
        {"walker collider destroyed at once",
         [this] { DestroyImmediate(walker); },
         {"sensor exit walker", "walker exit sensor"}},
        {"sensor parent deactivated",
         [this] {
             // Only the parent is switched off. The sensor's own flag stays on, so the exit has to
             // come from the change of state passed down the hierarchy.
             GameObject* parent = Make("parent");
             sensorObject->transform().SetParent(&parent->transform());
             parent->SetActive(false);
         },
         {"sensor exit walker", "walker exit sensor"}},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        SetUpPair();
        walkerObject->transform().SetPosition(Vec3(1, 0, 0));
        Steps(1);
        // An assertion that stops the test: without a touching pair there is nothing to end, and
        // the checks below would mean nothing.
        ASSERT_EQ(Take(), (Lines{"sensor enter walker", "walker enter sensor"}));
        c.end();
        // Read before any step, so the exits must have been sent from inside the call. The two
        // steps further down then show that the simulation does not send them a second time.
        EXPECT_EQ(Take(), c.atOnce);
        EXPECT_EQ(physics().touchingPairCount(), 0u);
        Steps(2);
        EXPECT_EQ(Take(), Lines{});
    }
}

TEST_F(TriggerTest, DeferredDestroySendsExitWhenTheObjectGoesAtTheEndOfTheFrame) {
    SetUpPair();
    walkerObject->transform().SetPosition(Vec3(1, 0, 0));
    Steps(1);
    // Drops the enter lines, so that the checks below start from an empty journal.
    Take();
    Destroy(walkerObject);
    EXPECT_EQ(Take(), Lines{});  // still there until the frame ends
    // Steps() also carries the frame to its end. The object still takes part in the physics step,
    // hence the stays, and the exits follow when the pending destruction is carried out.
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"sensor stay walker", "walker stay sensor", "sensor exit walker",
                             "walker exit sensor"}));
    Steps(1);
    EXPECT_EQ(Take(), Lines{});
}

TEST_F(TriggerTest, ReenabledColliderEntersAgainOnTheNextStep) {
    SetUpPair();
    walkerObject->transform().SetPosition(Vec3(1, 0, 0));
    Steps(1);
    // Off and on without a step in between. The pair must not be taken for one that went on
    // touching: the old one ends here, and the next step has to send an enter instead of a stay.
    walkerObject->SetActive(false);
    walkerObject->SetActive(true);
    Take();
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"sensor enter walker", "walker enter sensor"}));
}

TEST_F(TriggerTest, SecondColliderOfAnObjectIsItsOwnPair) {
    SetUpPair();
    // Pairs are kept per collider, not per object. The second sphere's centre is sqrt(1^2 + 0.2^2)
    // = 1.02 from the sensor, so both touch, and since lines name objects the same two lines
    // appear twice.
    SphereCollider* second = Sphere(walkerObject, 0.5f);
    second->SetCenter(Vec3(0, 0.2f, 0));
    walkerObject->transform().SetPosition(Vec3(1, 0, 0));
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"sensor enter walker", "walker enter sensor", "sensor enter walker",
                             "walker enter sensor"}));

    // Ends one of the two pairs. The other must carry on with a stay, so the end of a pair must
    // not be decided by object.
    second->SetEnabled(false);
    EXPECT_EQ(Take(), (Lines{"sensor exit walker", "walker exit sensor"}));
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"sensor stay walker", "walker stay sensor"}));
}

// Two separate reasons for silence: the first two spheres share an object, while left and right
// are different objects under one body. Each group pairs a trigger with a solid, which would
// otherwise report an enter even without a body.
TEST_F(TriggerTest, CollidersOfOneObjectOrOneBodyNeverTouchEachOther) {
    GameObject* o = At("one", Vec3(0));
    Sphere(o, 1.0f, true);
    Sphere(o, 1.0f);
    Probe(o);
    // Ten units away, so the two groups cannot touch each other.
    GameObject* body = At("body", Vec3(10, 0, 0));
    body->AddComponent<Rigidbody>()->SetUseGravity(false);
    GameObject* left = Make("left", &body->transform());
    GameObject* right = Make("right", &body->transform());
    Sphere(left, 1.0f, true);
    Sphere(right, 1.0f);
    Probe(left);
    Probe(right);
    Steps(2);
    EXPECT_EQ(Take(), Lines{});
}

TEST_F(TriggerTest, MessagesReachEveryEnabledComponentOfBothObjects) {
    SetUpPair();
    // The extra probes get tags of their own, since lines from two probes on one object would
    // otherwise look the same. All receivers on the sensor's side come before those on the
    // walker's, in the order they were added.
    Probe(sensorObject, "sensor2");
    Probe(walkerObject, "walker2");
    testing::ContactProbe* off = Probe(walkerObject, "walker-off");
    // Disabled before the pair begins, so it must miss the message although its object and
    // collider are active.
    off->SetEnabled(false);
    walkerObject->transform().SetPosition(Vec3(1, 0, 0));
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"sensor enter walker", "sensor2 enter walker", "walker enter sensor",
                             "walker2 enter sensor"}));
}

struct RelationCase {
    const char* name;
    // The table covers both halves of the rule: a trigger on either side is enough for enter
    // messages, while two solids need a body on at least one side to report a hit.
    bool aTrigger;
    bool bTrigger;
    int bBody;  // 0 none, 1 kinematic, 2 dynamic (no gravity)
    Lines expected;
};

TEST_F(TriggerTest, WhichPairsTalkAndHow) {
    const RelationCase cases[] = {
        {"trigger meets static solid (no body needed)", true, false, 0, {"a enter b", "b enter a"}},
        {"two static triggers", true, true, 0, {"a enter b", "b enter a"}},
        {"trigger meets a body's solid", true, false, 2, {"a enter b", "b enter a"}},
        {"two static solids say nothing", false, false, 0, {}},
        {"solid meets kinematic solid", false, false, 1, {"a hit b", "b hit a"}},
        {"solid meets dynamic solid", false, false, 2, {"a hit b", "b hit a"}},
    };
    for (const RelationCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        GameObject* a = At("a", Vec3(0));
        Sphere(a, 1.0f, c.aTrigger);
        Probe(a);
        // Radii of 1 and 1 with centres 1.5 apart overlap by 0.5, so a silent case is silent
        // because of its kinds and not because of distance.
        GameObject* b = At("b", Vec3(1.5f, 0, 0));
        Sphere(b, 1.0f, c.bTrigger);
        Probe(b);
        // The body arrives after the collider is already there, so the collider has to pick it up
        // late. Otherwise the solid cases with a body would stay as silent as two static solids.
        if (c.bBody) {
            auto* body = b->AddComponent<Rigidbody>();
            body->SetIsKinematic(c.bBody == 1);
            body->SetUseGravity(false);
        }
        Steps(1);
        EXPECT_EQ(Take(), c.expected);
    }
}

TEST_F(TriggerTest, SwitchingIsTriggerWhileTouchingEndsOneKindAndStartsTheOther) {
    GameObject* a = At("a", Vec3(0));
    SphereCollider* sa = Sphere(a, 1.0f);
    Probe(a);
    GameObject* b = At("b", Vec3(1.5f, 0, 0));
    Sphere(b, 1.0f);
    // Needed for the solid phases, as two static solids report nothing. Kinematic also keeps b in
    // place, since neither gravity nor the contact moves it.
    b->AddComponent<Rigidbody>()->SetIsKinematic(true);
    Probe(b);
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"a hit b", "b hit a"}));
    sa->SetIsTrigger(true);
    Steps(1);
    // The end of the solid contact leaves no line of its own here; only the new trigger pair
    // speaks.
    EXPECT_EQ(Take(), (Lines{"a enter b", "b enter a"}));
    sa->SetIsTrigger(false);
    Steps(1);
    // The way back does both in one step, with the trigger's exits ahead of the hits.
    EXPECT_EQ(Take(), (Lines{"a exit b", "b exit a", "a hit b", "b hit a"}));
}

TEST_F(TriggerTest, SphereRadiusAndScaleChangesTakeEffectAtTheNextStep) {
    SetUpPair();
    walkerObject->transform().SetPosition(Vec3(2, 0, 0));  // 0.5 apart
    Steps(1);
    EXPECT_EQ(Take(), Lines{});

    // Reach becomes 1.6 + 0.5 = 2.1 against a distance of 2. Nobody moves, so the new size alone
    // has to make the step find the pair.
    sensor->SetRadius(1.6f);
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"sensor enter walker", "walker enter sensor"}));
    sensor->SetRadius(1.0f);
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"sensor exit walker", "walker exit sensor"}));

    // The world radius follows the largest axis of the lossy scale: 1 x 1.7 = 1.7 reaches the walker.
    GameObject* parent = Make("parent");
    sensorObject->transform().SetParent(&parent->transform());
    // The large factor is on y, while the walker lies along x, where the factor is 1. Scaling axis
    // by axis would leave a reach of 1.5 and no contact; with the largest axis it is 1.7 + 0.5 =
    // 2.2.
    parent->transform().SetLocalScale(Vec3(1, 1.7f, 0.5f));
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"sensor enter walker", "walker enter sensor"}));
}

// Two shapes whose surfaces are `gap` apart by construction (negative: overlapping); they touch iff gap <= 0.
struct ShapePairCase {
    const char* name;
    // Both functions add the collider to an object that already has its position, and may turn or
    // scale it but must not move it.
    std::function<void(GameObject*)> first;  // at the origin, a trigger
    std::function<void(GameObject*)> second;
    std::function<Vec3(float gap)> secondAt;
};

TEST_F(TriggerTest, ShapesTouchExactlyAtTheirStatedSizes) {
    auto sphere = [this](float r) { return [this, r](GameObject* o) { Sphere(o, r, true); }; };
    auto capsule = [](float r, float h, int axis) {
        return [=](GameObject* o) {
            auto* c = o->AddComponent<CapsuleCollider>();
            c->SetRadius(r);
            c->SetHeight(h);
            c->SetDirection(axis);
            c->SetIsTrigger(true);
        };
    };
    auto box = [this](Vec3 size, float yaw = 0) {
        return [this, size, yaw](GameObject* o) {
            o->transform().SetEulerAngles(Vec3(0, yaw, 0));
            Box(o, size, true);
        };
    };
    const float halfDiagonal = std::sqrt(0.5f);
    const ShapePairCase cases[] = {
        {"sphere and box", sphere(0.5f), box(Vec3(1)), [](float g) { return Vec3(1 + g, 0, 0); }},
        {"upright capsule top and sphere", capsule(0.5f, 2, 1), sphere(0.5f),
         [](float g) { return Vec3(0, 1.5f + g, 0); }},
        {"capsule along X end and sphere", capsule(0.5f, 3, 0), sphere(0.5f),
         [](float g) { return Vec3(2 + g, 0, 0); }},
        {"capsule along Z end and box", capsule(0.5f, 3, 2), box(Vec3(1)),
         [](float g) { return Vec3(0, 0, 2 + g); }},
        {"capsule side and sphere", capsule(0.5f, 3, 1), sphere(0.5f),
         [](float g) { return Vec3(0, 0.9f, 1 + g); }},
        {"box turned 45 degrees, corner first", box(Vec3(1), 45), sphere(0.5f),
         [=](float g) { return Vec3(halfDiagonal + 0.5f + g, 0, 0); }},
        {"box and box", box(Vec3(1)), box(Vec3(1)), [](float g) { return Vec3(1 + g, 0.3f, 0); }},
        {"box tilted about X and a sphere over its face",
         [this](GameObject* o) {
             o->transform().SetEulerAngles(Vec3(30, 0, 0));
             Box(o, Vec3(1), true);
         },
         sphere(0.5f),
         [](float g) { return Vec3(0.2f, 0, 0) + math::Euler(Vec3(30, 0, 0)) * Vec3(0, 1 + g, 0); }},
        {"sphere first, then a capsule's side", sphere(0.5f), capsule(0.5f, 3, 1),
         [](float g) { return Vec3(1 + g, -0.9f, 0); }},
        {"upright capsule turned onto its side and sphere",
         [=](GameObject* o) {
             o->transform().SetEulerAngles(Vec3(0, 0, 90));
             capsule(0.5f, 3, 1)(o);
         },
         sphere(0.5f), [](float g) { return Vec3(0.3f, 1 + g, 0); }},
        {"capsule scaled by 2 and sphere",
         [=](GameObject* o) {
             o->transform().SetLocalScale(Vec3(2));
             capsule(0.25f, 1.5f, 1)(o);
         },
         sphere(0.5f), [](float g) { return Vec3(0, 0.5f, 1 + g); }},
        {"capsules crossed", capsule(0.5f, 3, 1), capsule(0.5f, 3, 0),
         [](float g) { return Vec3(0, 0.4f, 1 + g); }},
        {"capsules side by side", capsule(0.5f, 3, 1), capsule(0.3f, 2, 1),
         [](float g) { return Vec3(0.8f + g, 0.5f, 0); }},
        {"capsules end to end", capsule(0.5f, 3, 0), capsule(0.5f, 3, 0),
         [](float g) { return Vec3(3 + g, 0, 0); }},
        {"capsule turned and a capsule past its tip",
         [=](GameObject* o) {
             o->transform().SetEulerAngles(Vec3(0, 0, 45));
             capsule(0.5f, 3, 1)(o);
         },
         capsule(0.5f, 3, 2), [](float g) { return math::Euler(Vec3(0, 0, 45)) * Vec3(0, 2 + g, 0); }},
        {"box tilted about X and a capsule lying over its face",
         [this](GameObject* o) {
             o->transform().SetEulerAngles(Vec3(30, 0, 0));
             Box(o, Vec3(1), true);
         },
         capsule(0.5f, 3, 0),
         [](float g) { return Vec3(0.3f, 0, 0) + math::Euler(Vec3(30, 0, 0)) * Vec3(0, 1 + g, 0); }},
        {"box and a capsule past its corner", box(Vec3(1)), capsule(0.5f, 3, 1),
         [](float g) {
             const float d = 0.5f + g;  // the capsule's side this far from the box's upright edge
             return Vec3(0.5f + d * std::sqrt(0.5f), 0, 0.5f + d * std::sqrt(0.5f));
         }},
        {"sphere scaled by 2",
         [this](GameObject* o) {
             o->transform().SetLocalScale(Vec3(2));
             Sphere(o, 0.5f, true);
         },
         sphere(0.5f), [](float g) { return Vec3(1.5f + g, 0, 0); }},
    };
    for (const ShapePairCase& c : cases) {
        for (float gap : {0.02f, -0.02f}) {
            SCOPED_TRACE(std::string(c.name) + (gap > 0 ? ", apart" : ", overlapping"));
            Restart();
            GameObject* a = At("a", Vec3(0));
            c.first(a);
            Probe(a);
            GameObject* b = At("b", c.secondAt(gap));
            c.second(b);
            Probe(b);
            Steps(1);
            EXPECT_EQ(Take(), gap > 0 ? Lines{} : (Lines{"a enter b", "b enter a"}));
        }
    }
}

// The broadphase keeps boxes larger than the shapes and looks for new pairs only when a shape leaves its box:
// a collider that creeps up a centimetre a step must still enter on the step its surface reaches the sensor
// (centres 1.5 apart) and exit on the first step after, however long it stayed inside its box.
TEST_F(TriggerTest, ACreepingColliderEntersAndExitsOnTheStepsItsSurfaceCrosses) {
    SetUpPair();
    // The half centimetre in 1.655 keeps the steps clear of the limit: step 15 is at 1.505 and
    // step 16 at 1.495. Rounding from repeated subtraction therefore cannot shift the result by a
    // step.
    float x = 1.655f;
    walkerObject->transform().SetPosition(Vec3(x, 0, 0));
    Steps(1);
    Take();
    int enteredAt = -1;
    for (int step = 1; step <= 30 && enteredAt < 0; ++step) {
        x -= 0.01f;
        walkerObject->transform().SetPosition(Vec3(x, 0, 0));
        Steps(1);
        // Nothing else can speak before the enter, so the first line of any kind marks the step.
        // The loop ends there, leaving x at about 1.495 for the way back.
        if (!Take().empty()) enteredAt = step;
    }
    EXPECT_EQ(enteredAt, 16) << "the first step at x <= 1.5 is x = 1.495";
    int exitedAt = -1;
    for (int step = 1; step <= 30 && exitedAt < 0; ++step) {
        x += 0.01f;
        walkerObject->transform().SetPosition(Vec3(x, 0, 0));
        Steps(1);
        // Here the exit is searched for by name, because a step that still touches would put stay
        // lines in the journal.
        for (const std::string& line : Take())
            if (line == "sensor exit walker") exitedAt = step;
    }
    EXPECT_EQ(exitedAt, 1) << "x = 1.505 is apart";
}

// A switched-off collider waits where nothing meets it; switched on again, it takes part where its object
// stands then, also if the object moved while it was off.
TEST_F(TriggerTest, AColliderSwitchedOffTakesPartAgainWhereItsObjectStandsThen) {
    SetUpPair();
    walker->SetEnabled(false);
    Steps(2);
    walkerObject->transform().SetPosition(Vec3(1, 0, 0));
    Steps(2);
    EXPECT_EQ(Take(), Lines{}) << "off, it meets nothing";
    walker->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"sensor enter walker", "walker enter sensor"}));
    walker->SetEnabled(false);
    EXPECT_EQ(Take(), (Lines{"sensor exit walker", "walker exit sensor"}));
    // Moved away while off. If the collider came back at its old place, 1 from the sensor, the
    // step after switching it on would wrongly send an enter.
    walkerObject->transform().SetPosition(Vec3(5, 0, 0));
    Steps(1);
    walker->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(Take(), Lines{});
    // A last check that the collider is still followed after two rounds of off and on: 1.2 is
    // within the reach of 1.5.
    walkerObject->transform().SetPosition(Vec3(1.2f, 0, 0));
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"sensor enter walker", "walker enter sensor"}));
}

// Ends the pair from inside its own enter, as a pooled bullet that returns itself on its first hit does.
class DisableOtherOnEnter : public Component {
    HORDE_COMPONENT(DisableOtherOnEnter)
public:
    bool destroyInstead = false;
    void OnTriggerEnter(Collider& other) override {
        // The sensor also gets an enter from the bystander, which has to survive for the test to
        // see that its pair is left alone.
        if (other.name() != "walker") return;
        if (destroyInstead) {
            DestroyImmediate(&other.gameObject());
        } else {
            other.SetEnabled(false);
        }
    }
};

TEST_F(TriggerTest, HandlerThatEndsThePairDuringEnterLeavesNoStaleState) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "other object destroyed" : "other collider disabled");
        Restart();
        SetUpPair();
        // Added after the sensor's probe, so the probe has written its enter before this handler
        // ends the pair. That is why the sensor is owed an exit.
        sensorObject->AddComponent<DisableOtherOnEnter>()->destroyInstead = destroy;
        // Created after the walker, so its pair comes later in the same step, when the handler has
        // already removed the walker.
        GameObject* bystander = At("bystander", Vec3(0, 1, 0));
        Sphere(bystander, 0.5f);
        Probe(bystander);
        walkerObject->transform().SetPosition(Vec3(1, 0, 0));
        Steps(1);
        // The sensor had its enter and is owed its exit; the walker never got its enter, so it gets neither.
        // The bystander's pair is untouched.
        EXPECT_EQ(Take(), (Lines{"sensor enter walker", "sensor exit walker", "sensor enter bystander",
                                 "bystander enter sensor"}));
        EXPECT_EQ(physics().touchingPairCount(), 1u);
        Steps(1);
        // The bystander goes on with a stay, and the walker's pair is not mentioned again in
        // either variant.
        EXPECT_EQ(Take(), (Lines{"sensor stay bystander", "bystander stay sensor"}));
    }
}

class DestroySelfOnEnter : public Component {
    HORDE_COMPONENT(DestroySelfOnEnter)
public:
    // Removes the object that owns this component while its own handler is running. Nothing
    // follows the call, so no member is used after the object may have gone.
    void OnTriggerEnter(Collider&) override { DestroyImmediate(&gameObject()); }
};

TEST_F(TriggerTest, HandlerThatDestroysItsOwnObjectDuringEnterIsSafe) {
    SetUpPair();
    walkerObject->AddComponent<DestroySelfOnEnter>();
    walkerObject->transform().SetPosition(Vec3(1, 0, 0));
    Steps(1);
    // The walker's probe sits before the destroying component, so it got its enter and then its exit as the
    // object went; the sensor got both too.
    EXPECT_EQ(Take(), (Lines{"sensor enter walker", "walker enter sensor", "sensor exit walker",
                             "walker exit sensor"}));
    // Only the sensor's collider remains.
    EXPECT_EQ(physics().colliderCount(), 1u);
    Steps(2);
    EXPECT_EQ(Take(), Lines{});
}

// Destroys another object when its own object gets an exit.
class DestroyOnExit : public Component {
    HORDE_COMPONENT(DestroyOnExit)
public:
    // The object to destroy at the first exit; null means there is nothing to do.
    GameObject* victim = nullptr;
    void OnTriggerExit(Collider&) override {
        // Cleared before the destruction starts, so a further exit that reaches this handler, even
        // from within that call, finds null and does not destroy the object twice.
        if (victim) DestroyImmediate(std::exchange(victim, nullptr));
    }
};

TEST_F(TriggerTest, ExitHandlerThatDestroysTheNextPartnerOfADisabledSensorIsSafe) {
    SetUpPair();
    // On the other side of the sensor, 2 away from the walker, so it touches the sensor alone.
    // Created after the walker, so its pair is the later one to end.
    GameObject* second = At("second", Vec3(-1, 0, 0));
    Sphere(second, 0.5f);
    Probe(second);
    // Taken while the object is alive: the pointer must not be used once it is destroyed, but the
    // id can still be asked about.
    ObjectId secondId = second->Id();
    walkerObject->AddComponent<DestroyOnExit>()->victim = second;
    walkerObject->transform().SetPosition(Vec3(1, 0, 0));
    Steps(1);
    Take();
    // Ends (sensor, walker), then (sensor, second). Destroyed from inside that change, `second` leaves when
    // the change is over, so its pair still ends with both exits, and nothing is owed afterwards.
    sensor->SetEnabled(false);
    EXPECT_EQ(Take(), (Lines{"sensor exit walker", "walker exit sensor", "sensor exit second",
                             "second exit sensor"}));
    EXPECT_FALSE(Object::IsAlive(secondId));
    EXPECT_EQ(physics().touchingPairCount(), 0u);
    Steps(1);
    EXPECT_EQ(Take(), Lines{});
}

// Components that each handle some of the messages, writing "<tag> <kind> <other>" like the probe, so that a
// message that stops reaching its handler, or reaches one out of order, shows in the journal.
class Listener : public Component {
    HORDE_COMPONENT(Listener)
public:
    std::string tag;
    std::vector<std::string>* journal = nullptr;

protected:
    void Note(const char* kind, Collider& other) {
        journal->push_back(tag + " " + kind + " " + other.name());
    }
};
class EnterListener : public Listener {
    HORDE_COMPONENT(EnterListener)
public:
    void OnTriggerEnter(Collider& other) override { Note("enter", other); }
};
// Overrides what its base did not: it must hear both.
class EnterStayListener : public EnterListener {
    HORDE_COMPONENT(EnterStayListener)
public:
    void OnTriggerStay(Collider& other) override { Note("stay", other); }
};
// Inherits its only handler: the type that is added is this one, not the one that wrote the handler.
class InheritedEnterListener : public EnterListener {
    HORDE_COMPONENT(InheritedEnterListener)
};
class ExitListener : public Listener {
    HORDE_COMPONENT(ExitListener)
public:
    void OnTriggerExit(Collider& other) override { Note("exit", other); }
};
class HitListener : public Listener {
    HORDE_COMPONENT(HitListener)
public:
    void OnCollisionEnter(const Collision& c) override { Note("hit", *c.collider); }
};

class MessageHandlersTest : public TriggerTest {
protected:
    template <class T>
    T* Listen(GameObject* object, std::string tag) {
        T* l = object->AddComponent<T>();
        l->tag = std::move(tag);
        l->journal = &journal;
        return l;
    }
};

TEST_F(MessageHandlersTest, EachMessageReachesTheComponentsThatHandleItInTheirOrder) {
    GameObject* sensorObject = At("sensor", Vec3(0));
    Listen<ExitListener>(sensorObject, "s-exit");
    Listen<Listener>(sensorObject, "s-none");
    Sphere(sensorObject, 1.0f, true);
    Listen<EnterStayListener>(sensorObject, "s-enter-stay");
    Listen<InheritedEnterListener>(sensorObject, "s-inherited");
    GameObject* walkerObject = At("walker", Vec3(5, 0, 0));
    Sphere(walkerObject, 0.5f);
    Listen<EnterListener>(walkerObject, "w-enter");
    Listen<HitListener>(walkerObject, "w-hit");
    Listen<ExitListener>(walkerObject, "w-exit");

    walkerObject->transform().SetPosition(Vec3(1, 0, 0));
    Steps(1);
    EXPECT_EQ(Take(),
              (Lines{"s-enter-stay enter walker", "s-inherited enter walker", "w-enter enter sensor"}));
    Steps(1);
    EXPECT_EQ(Take(), Lines{"s-enter-stay stay walker"});
    walkerObject->transform().SetPosition(Vec3(5, 0, 0));
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"s-exit exit walker", "w-exit exit sensor"}));

    // A solid pair: only the collision handler hears it.
    GameObject* block = At("block", Vec3(6, 0, 0));
    Sphere(block, 1.0f);
    block->AddComponent<Rigidbody>()->SetUseGravity(false);
    Steps(1);
    EXPECT_EQ(Take(), Lines{"w-hit hit block"});
}

// Adds a listener to the walker, which handled no message until then, from inside the sensor's enter.
class AddListenerToOther : public Component {
    HORDE_COMPONENT(AddListenerToOther)
public:
    std::vector<std::string>* journal = nullptr;
    void OnTriggerEnter(Collider& other) override {
        auto* added = other.gameObject().AddComponent<EnterStayListener>();
        added->tag = "added";
        added->journal = journal;
    }
};

TEST_F(MessageHandlersTest, AComponentAddedDuringAMessageHearsWhatComesAfter) {
    GameObject* sensorObject = At("sensor", Vec3(0));
    Sphere(sensorObject, 1.0f, true);
    sensorObject->AddComponent<AddListenerToOther>()->journal = &journal;
    GameObject* walkerObject = At("walker", Vec3(1, 0, 0));
    Sphere(walkerObject, 0.5f);
    Steps(1);
    // The walker's side of the same enter goes out after the sensor's.
    EXPECT_EQ(Take(), Lines{"added enter sensor"});
    Steps(1);
    EXPECT_EQ(Take(), Lines{"added stay sensor"});
}

// Switches another component of its object off (or on) when it hears a stay.
class ToggleOnStay : public Component {
    HORDE_COMPONENT(ToggleOnStay)
public:
    Component* target = nullptr;
    void OnTriggerStay(Collider&) override { target->SetEnabled(!target->enabled()); }
};

TEST_F(MessageHandlersTest, AComponentDisabledWhileAMessageGoesRoundMissesIt) {
    GameObject* sensorObject = At("sensor", Vec3(0));
    Sphere(sensorObject, 1.0f, true);
    auto* toggle = sensorObject->AddComponent<ToggleOnStay>();
    toggle->target = Listen<EnterStayListener>(sensorObject, "later");
    GameObject* walkerObject = At("walker", Vec3(1, 0, 0));
    Sphere(walkerObject, 0.5f);
    Steps(1);
    EXPECT_EQ(Take(), Lines{"later enter walker"});
    Steps(3);
    // Off before it is reached, back on the next step, off again: it hears every other stay.
    EXPECT_EQ(Take(), Lines{"later stay walker"});
}

TEST_F(MessageHandlersTest, AnExitOnlyHandlerHearsAPairThatEndsDuringItsEnter) {
    GameObject* sensorObject = At("sensor", Vec3(0));
    Sphere(sensorObject, 1.0f, true);
    Listen<ExitListener>(sensorObject, "s-exit");
    sensorObject->AddComponent<DisableOtherOnEnter>();
    GameObject* walkerObject = At("walker", Vec3(1, 0, 0));
    Sphere(walkerObject, 0.5f);
    Listen<ExitListener>(walkerObject, "w-exit");
    Steps(1);
    // The sensor's side was told of the enter, so its exit handler hears the end; the walker's never was.
    EXPECT_EQ(Take(), Lines{"s-exit exit walker"});
}

TEST_F(MessageHandlersTest, AnObjectHearsThroughTheHandlersItKeepsAndThoseItGains) {
    SetUpPair();
    auto* walkerProbe = walkerObject->GetComponent<testing::ContactProbe>();
    Listen<EnterStayListener>(walkerObject, "w-kept");
    walkerObject->transform().SetPosition(Vec3(1, 0, 0));
    Steps(1);
    Take();
    DestroyImmediate(walkerProbe);
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"sensor stay walker", "w-kept stay sensor"}));
    DestroyImmediate(walkerObject->GetComponent<EnterStayListener>());
    Steps(1);
    EXPECT_EQ(Take(), Lines{"sensor stay walker"});
    Listen<EnterStayListener>(walkerObject, "w-new");
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"sensor stay walker", "w-new stay sensor"}));
}

}  // namespace
}  // namespace horde
