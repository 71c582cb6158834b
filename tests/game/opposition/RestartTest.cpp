/*
 * Checks that a level built in the very frame that destroys the old one binds to its own pool,
 * enemies and infested. The swap runs inside a component's Update, where Destroy leaves the old
 * root alive for the moment, so a search made too early could find objects of both levels. The
 * test first proves that the old enemy was attacking with the old pool, then swaps, lets time pass
 * and compares pointers kept in two TestLevel values.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "tests/game/horde/HordeFixture.h"
#include "tests/game/opposition/OppositionTestScene.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {
namespace {

// Runs a callable from its Update once, as the restart button's handler does.
class RunInUpdate : public Component {
    HORDE_COMPONENT(RunInUpdate)
public:
    std::function<void()> call;
    void Update() override {
        // The exchange clears call before the callable runs, so later frames do nothing, and a
        // callable that stores a new one in call would not have it wiped afterwards.
        if (call) std::exchange(call, nullptr)();
    }
};

// Records what a component of the new level finds when it starts.
class StartProbe : public Component {
    HORDE_COMPONENT(StartProbe)
public:
    // The count is taken in Start, the moment under test. It includes civilians, which derive from
    // Enemy, so one level gives 2 and two levels side by side would give 4.
    void Start() override { enemiesAtStart = FindObjectsOfType<Enemy>().size(); }
    size_t enemiesAtStart = 0;
};

// Holds plain pointers and owns nothing: once root is destroyed, the other pointers of that level
// must not be followed.
struct TestLevel {
    GameObject* root = nullptr;
    BulletPool* pool = nullptr;
    Enemy* enemy = nullptr;
    Enemy* civilian = nullptr;
    InfestedPool* infestedPool = nullptr;
    Infested* infested = nullptr;
};

// A level as the templates lay it out: its pools, an armed enemy, a civilian and an infested in their range
// (harmless bullets, so that it stays there).
TestLevel MakeLevel() {
    TestLevel level;
    level.root = GameObject::Create("Level");
    level.pool =
        MakeBulletPool({BulletRecord(BulletType::Police, 2, 0.5f, 10.0f, 1.0f, 0)}, &level.root->transform());
    level.enemy = MakeHuman({.sensorRadius = 6.0f}, &level.root->transform());
    level.civilian = MakeHuman({.armed = false, .sensorRadius = 6.0f, .position = Vec3(3, 0, 0)},
                               &level.root->transform());
    level.infestedPool = MakePool(1, 0);
    // Parented afterwards so that destroying the level's root takes this pool along with the rest.
    level.infestedPool->transform().SetParent(&level.root->transform());
    level.infested = level.infestedPool->Take(InfestedType::Weak);
    level.infested->gameObject().AddComponent<SphereCollider>()->SetRadius(0.3f);
    // About 3.2 from the enemy at the origin and 3.6 from the civilian at (3, 0, 0): inside both
    // sensor radii of 6 and outside the default retreat distance of 2.
    level.infested->transform().SetPosition(Vec3(1, 0, 3));
    return level;
}

class RestartTest : public EngineFixture {
protected:
    // Keeps preferences in memory, so a run neither reads nor leaves saved values.
    RestartTest() { PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>()); }
};

TEST_F(RestartTest, TheNewLevelTakesNothingOfTheOldOneThatIsDestroyedAtTheEndOfTheFrame) {
    TestLevel old = MakeLevel();
    Seconds(1.5);
    ASSERT_TRUE(old.enemy->Locator()->HasInfestedInRange());
    ASSERT_STREQ(old.enemy->CurrentStateName(), "AttackInfested");
    ASSERT_EQ(old.enemy->gun()->bulletPool(), old.pool);

    TestLevel fresh;
    StartProbe* probe = nullptr;
    bool oldStillThere = false;
    auto* runner = Make("RestartButton")->AddComponent<RunInUpdate>();
    // Captures locals by reference, which holds because the Frames call below runs the callable
    // while they are still in scope.
    runner->call = [&] {
        Destroy(old.root);
        fresh = MakeLevel();
        probe = fresh.root->AddComponent<StartProbe>();
        oldStillThere = Object::IsAlive(old.root->Id());
    };
    Frames(1);
    EXPECT_TRUE(oldStillThere) << "both levels exist side by side in the restart frame";
    Frames(1);
    Seconds(1.5);
    EXPECT_EQ(fresh.enemy->gun()->bulletPool(), fresh.pool);
    EXPECT_EQ(probe->enemiesAtStart, 2u) << "the new level's enemy search sees its own enemies only";
    for (Enemy* human : {fresh.enemy, fresh.civilian}) {
        ASSERT_EQ(human->Locator()->DetectedInfesteds().size(), 1u);
        EXPECT_EQ(human->Locator()->DetectedInfesteds().front().Get(), fresh.infested);
    }
    EXPECT_GT(fresh.enemy->gun()->ShotsFired(), 0);
    // The pool starts with 2 bullets and may make at most one more for each shot: after 3 shots
    // the limit is 5.
    EXPECT_LE(fresh.pool->MadeCount(BulletType::Police),
              2u + static_cast<size_t>(fresh.enemy->gun()->ShotsFired()));
}

}  // namespace
}  // namespace horde::testing
