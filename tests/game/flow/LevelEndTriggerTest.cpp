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

// A finish line with a capsule trigger volume at z = 20, and things that move into it from 40 units away
// through the physics step.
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

    LevelEndTrigger* trigger = nullptr;
    int reached = 0;
};

TEST_F(LevelEndTriggerTest, EveryEntryOfTheHordeIsAnnouncedAndNothingElse) {
    struct Case {
        const char* name;
        bool withUnit;
        bool colliderOnChild;
        int entries;
        int announced;
    };
    const Case cases[] = {
        {"the horde's own collider", true, false, 1, 1},
        {"a collider on a child of the horde's body, through its rigid body", true, true, 1, 1},
        {"a body without a Unit", false, false, 1, 0},
        // The level, not the trigger, ignores endings after the first.
        {"the horde entering twice", true, false, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reached = 0;
        GameObject* body = Mover("Mover", c.withUnit, c.colliderOnChild);
        for (int i = 0; i < c.entries; ++i) {
            body->transform().SetPosition(Vec3(0, 0, -20));
            Frames(3);
            body->transform().SetPosition(Vec3(0, 0, 20));
            Frames(3);
        }
        EXPECT_EQ(reached, c.announced);
        DestroyImmediate(body);
        Frames(1);
    }
}

}  // namespace
}  // namespace horde::testing
