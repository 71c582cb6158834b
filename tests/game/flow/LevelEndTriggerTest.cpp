#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/flow/LevelEndTrigger.h"
#include "game/horde/Unit.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {
namespace {

// A finish line with a capsule trigger volume at z = 20, and things that move into it through the physics
// step.
class LevelEndTriggerTest : public EngineFixture {
protected:
    LevelEndTriggerTest() {
        GameObject* end = Make("LevelEnd");
        end->transform().SetPosition(Vec3(0, 0, 20));
        auto* capsule = end->AddComponent<CapsuleCollider>();
        capsule->SetIsTrigger(true);
        capsule->SetRadius(2.0f);
        trigger = end->AddComponent<LevelEndTrigger>();
        trigger->OnUnitReachLevelEnd.Subscribe([this] { ++reached; });
    }
    // A moving body: a kinematic rigid body with a sphere collider, on `object` or on a child of it.
    GameObject* Mover(const char* name, bool withUnit, bool colliderOnChild) {
        GameObject* body = Make(name);
        if (withUnit) body->AddComponent<Unit>();
        body->AddComponent<Rigidbody>()->SetIsKinematic(true);
        GameObject* holder = colliderOnChild ? Make("Member", &body->transform()) : body;
        holder->AddComponent<SphereCollider>()->SetRadius(0.5f);
        return body;
    }
    void MoveInto(GameObject* body) {
        Frames(3);
        body->transform().SetPosition(Vec3(0, 0, 20));
        Frames(3);
    }

    LevelEndTrigger* trigger = nullptr;
    int reached = 0;
};

TEST_F(LevelEndTriggerTest, TheHordeEnteringTheTriggerVolumeIsAnnounced) {
    MoveInto(Mover("Horde", true, false));
    EXPECT_EQ(reached, 1);
}

TEST_F(LevelEndTriggerTest, AColliderOfTheHordeBodyCountsThroughItsRigidBody) {
    MoveInto(Mover("Horde", true, true));
    EXPECT_EQ(reached, 1);
}

TEST_F(LevelEndTriggerTest, AnythingElseIsIgnored) {
    MoveInto(Mover("Civilian", false, false));
    EXPECT_EQ(reached, 0);
}

TEST_F(LevelEndTriggerTest, EveryEntryIsAnnounced) {
    GameObject* horde = Mover("Horde", true, false);
    MoveInto(horde);
    horde->transform().SetPosition(Vec3(0, 0, -20));
    Frames(3);
    MoveInto(horde);
    EXPECT_EQ(reached, 2) << "the level, not the trigger, ignores endings after the first";
}

}  // namespace
}  // namespace horde::testing
