/*
 * Tests a trigger zone that keeps one occupied flag, and a rescaler that reacts to that zone's
 * events. Movers are moved between z = -20 and z = 10, and after each move a few frames run so
 * that physics can raise the enter and exit. The fixture counts both events, and the rescaler
 * tests build on the same zone, so its two subscriptions are already present there.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/opposition/PlayerTriggerZone.h"
#include "game/opposition/Rescaler.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {
namespace {

// A zone of radius 2 at z = 10 and movers that start far away.
class TriggerZoneTest : public EngineFixture {
protected:
    TriggerZoneTest() {
        GameObject* z = Make("Zone");
        z->transform().SetPosition(Vec3(0, 0, 10));
        auto* sphere = z->AddComponent<SphereCollider>();
        sphere->SetIsTrigger(true);
        sphere->SetRadius(2.0f);
        zone = z->AddComponent<PlayerTriggerZone>();
        zone->OnEnter.Subscribe([this] { ++entered; });
        zone->OnExit.Subscribe([this] { ++exited; });
    }
    // Kinematic, so that it stays where the test puts it. Callers use x = -1, 0 and 1: with radius
    // 0.3 the bodies keep a gap of 0.4 and lie within the zone's radius of 2.
    GameObject* Mover(float x) {
        GameObject* o = Make("Mover");
        o->transform().SetPosition(Vec3(x, 0, -20));
        o->AddComponent<Rigidbody>()->SetIsKinematic(true);
        o->AddComponent<SphereCollider>()->SetRadius(0.3f);
        return o;
    }
    // Changes z and keeps x, so several movers can be inside together without touching.
    void In(GameObject* o) {
        o->transform().SetPosition(Vec3(o->transform().position().x, 0, 10));
        Frames(3);
    }
    void Out(GameObject* o) {
        o->transform().SetPosition(Vec3(o->transform().position().x, 0, -20));
        Frames(3);
    }

    PlayerTriggerZone* zone = nullptr;
    int entered = 0;
    int exited = 0;
};

TEST_F(TriggerZoneTest, OccupancyFollowsTheFirstEntryAndAnyExit) {
    GameObject* a = Mover(-1);
    GameObject* b = Mover(1);
    GameObject* c = Mover(0);
    In(a);
    In(b);
    EXPECT_EQ(entered, 1) << "the second entry into an occupied zone raises nothing";
    EXPECT_TRUE(zone->IsOccupied());
    Out(a);
    EXPECT_EQ(exited, 1);
    EXPECT_FALSE(zone->IsOccupied()) << "free, although the second is still inside";
    // The zone counts as free although b is still inside, so this entry raises OnEnter again and
    // entered goes from 1 to 2.
    In(c);
    EXPECT_EQ(entered, 2);
}

TEST_F(TriggerZoneTest, ADisabledZoneRaisesNothingAndEnableFreesIt) {
    GameObject* a = Mover(-1);
    GameObject* b = Mover(1);
    In(a);
    ASSERT_EQ(entered, 1);
    zone->Disable();
    In(b);
    // Entering and leaving both happen while the zone is disabled, so the counters must stand
    // still for both events.
    Out(b);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(exited, 0);
    zone->Enable();
    EXPECT_FALSE(zone->IsOccupied()) << "enabling frees it although `a` is inside";
    // The flag was cleared by Enable, so b's entry counts as a first one even with `a` still
    // inside.
    In(b);
    EXPECT_EQ(entered, 2);
}

class RescalerTest : public TriggerZoneTest {
protected:
    void SetUpRescaler() {
        GameObject* obj = Make("Sign");
        obj->transform().SetLocalScale(Vec3(2));
        GameObject* holder = Make("Rescaler");
        // Kept inactive while it is filled in, so the rescaler is first enabled with its trigger
        // and object set. It takes the sign's scale of 2 as the start scale and then hides the
        // sign by scaling it to 0.
        holder->SetActive(false);
        rescaler = holder->AddComponent<Rescaler>();
        rescaler->SetTrigger(zone);
        rescaler->SetObjToRescale(&obj->transform());
        holder->SetActive(true);
        sign = &obj->transform();
    }
    Rescaler* rescaler = nullptr;
    Transform* sign = nullptr;
};

TEST_F(RescalerTest, EnablingHidesTheObjectAndNothingPopsUntilDoRescaleIsSet) {
    SetUpRescaler();
    EXPECT_FLOAT_EQ(rescaler->StartScale(), 2.0f);
    EXPECT_FLOAT_EQ(sign->localScale().x, 0.0f);
    GameObject* a = Mover(0);
    In(a);
    Seconds(0.3);
    EXPECT_FLOAT_EQ(sign->localScale().x, 0.0f);
    Out(a);

    rescaler->DoRescale = true;
    In(a);
    Seconds(0.3);
    // While the zone is occupied the sign settles above its start scale: 2 times 1.16 is 2.32.
    EXPECT_NEAR(sign->localScale().x, 2.0f * 1.16f, 1e-4f);
    Out(a);
    Seconds(0.3);
    // Leaving brings it back to the start scale of 2, not to the hidden scale of 0 it had before
    // the first pop.
    EXPECT_NEAR(sign->localScale().x, 2.0f, 1e-4f);
}

TEST_F(RescalerTest, EnablingAgainDoesNotPopTwice) {
    SetUpRescaler();
    rescaler->SetEnabled(false);
    rescaler->SetEnabled(true);
    // A count of 3 would mean that the handler from the first enabling was left in place, and one
    // entry would then pop the sign twice.
    EXPECT_EQ(zone->OnEnter.SubscriberCount(), 2u) << "the test's own handler and the rescaler's";
}

}  // namespace
}  // namespace horde::testing
