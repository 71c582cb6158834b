/*
 * Checks the list of enemies that a trigger sphere keeps around a horde unit and the choice of the
 * nearest one. Most tests call EnemyEntered and EnemyLeft directly, which gives exact control over
 * the order, and the last one lets physics contacts do it. An enemy leaves the list when it goes
 * out of range or when an attack takes its last hit points, which the locator hears through
 * OnLooseAllHp. Subscriber counts on that event show whether the handlers come and go with the
 * entries.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "game/horde/EnemyLocator.h"
#include "game/horde/IInfested.h"
#include "game/opposition/Enemy.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {
namespace {

// An attacker that only deals damage, for taking an enemy's hit points down.
class Hitter : public IInfested {
public:
    explicit Hitter(int damage) : _damage(damage) {}
    // Enter and exit can share one event because nothing in these tests raises it. It is there
    // only to satisfy the interface.
    EventView<MergeCell*> MergeCellEnter() override { return _cells; }
    EventView<MergeCell*> MergeCellExit() override { return _cells; }
    bool IsAlive() const override { return true; }
    int Damage() const override { return _damage; }
    float AttackTime() const override { return 1; }
    InfestedType Type() const override { return InfestedType::Weak; }
    void SpawnNewInfested(const Vec3&, const Quat&) override {}
    void TakeLethalDamage() override {}
    void SetByMerge(const Vec3&, bool) override {}
    Transform& GetTransform() override { return *_transform; }

private:
    int _damage;
    Event<MergeCell*> _cells;
    Transform* _transform = nullptr;
};

class EnemyLocatorTest : public EngineFixture {
protected:
    EnemyLocatorTest() {
        GameObject* sensor = Make("Sensor");
        SphereCollider* sphere = sensor->AddComponent<SphereCollider>();
        sphere->SetIsTrigger(true);
        // The radius decides the contact test below: an enemy at distance 2 is inside the sphere
        // and one at 10 is outside.
        sphere->SetRadius(3);
        locator = sensor->AddComponent<EnemyLocator>();
    }
    // Without a collider physics cannot report the enemy, so the list changes only through the
    // direct calls of the test, wherever the enemy stands.
    Enemy* MakeEnemy(Vec3 position, int hitPoints, bool withCollider = false) {
        GameObject* human = Make("Human");
        human->transform().SetPosition(position);
        Enemy* enemy = human->AddComponent<Enemy>();
        enemy->SetStartHitPoints(hitPoints);
        if (withCollider) human->AddComponent<BoxCollider>();
        return enemy;
    }
    // Each lookup also checks that the returned flag and the pointer agree. The pointer starts as
    // null, so a lookup that finds nothing may leave it untouched.
    IEnemy* Nearest() const {
        IEnemy* out = nullptr;
        const bool found = locator->TryGetNearestEnemy(out);
        EXPECT_EQ(found, out != nullptr);
        return out;
    }

    EnemyLocator* locator = nullptr;
};

TEST_F(EnemyLocatorTest, ListsLivingEnemiesOnceAndDropsThemWhenTheyLoseAllHitPoints) {
    EXPECT_FALSE(locator->EnemyInRange());
    EXPECT_EQ(Nearest(), nullptr);

    locator->EnemyEntered(*MakeEnemy(Vec3(1, 0, 0), 0));
    EXPECT_FALSE(locator->EnemyInRange()) << "an enemy at 0 hit points is not listed";

    Enemy* enemy = MakeEnemy(Vec3(2, 0, 0), 2);
    locator->EnemyEntered(*enemy);
    locator->EnemyEntered(*enemy);  // a second collider, or enter-leave-enter
    EXPECT_EQ(locator->DetectedCount(), 1u);
    locator->EnemyLeft(*enemy);
    locator->EnemyEntered(*enemy);
    EXPECT_EQ(locator->DetectedCount(), 1u);

    // Damage 2 against 2 hit points leaves 0, which raises the event that makes the locator drop
    // the enemy.
    Hitter hit(2);
    enemy->TryInfestMe(hit);
    EXPECT_FALSE(locator->EnemyInRange()) << "dropped at once though it is still in the sphere";
    // The handler must go together with the entry, or a later entry of the same enemy would leave
    // two of them.
    EXPECT_EQ(enemy->OnLooseAllHp.SubscriberCount(), 0u);
}

TEST_F(EnemyLocatorTest, TheNearestLivingEnemyWinsAndTheFirstToEnterBreaksATie) {
    Enemy* farther = MakeEnemy(Vec3(0, 0, 2.5f), 5);
    Enemy* first = MakeEnemy(Vec3(1.5f, 0, 0), 5);
    Enemy* second = MakeEnemy(Vec3(-1.5f, 0, 0), 5);
    // The farthest enemy enters first, so entry order alone cannot give the right answer. The
    // other two are both 1.5 away, and there the earlier entry decides.
    locator->EnemyEntered(*farther);
    locator->EnemyEntered(*first);
    locator->EnemyEntered(*second);
    EXPECT_EQ(Nearest(), first);
    Hitter tickle(1);
    // One point of damage takes 5 down to 4, so no loss is reported and the entry stays.
    first->TryInfestMe(tickle);
    EXPECT_EQ(Nearest(), first) << "still alive, still nearest";
}

TEST_F(EnemyLocatorTest, AListOfFallenEnemiesIsInRangeButHasNoNearest) {
    Enemy* enemy = MakeEnemy(Vec3(1, 0, 0), 3);
    locator->EnemyEntered(*enemy);
    // Hit points that fall without an attack (no OnLooseAllHp): the list keeps it.
    enemy->SetStartHitPoints(0);
    // EnemyInRange looks only at the list, while the nearest lookup skips enemies without hit
    // points. A caller must therefore be ready for no target even when this is true.
    EXPECT_TRUE(locator->EnemyInRange());
    EXPECT_EQ(Nearest(), nullptr);
    // A destroyed enemy counts as none.
    enemy->SetStartHitPoints(3);
    // The hit points were restored first, so only the destruction can explain that no enemy is
    // found.
    DestroyImmediate(&enemy->gameObject());
    EXPECT_EQ(Nearest(), nullptr);
}

// Each listed enemy holds one handler of the locator, kept beside its entry: dropping one from the middle of
// the list must take that enemy's handler, and the rest must still drop the right enemy when they fall.
TEST_F(EnemyLocatorTest, EveryListedEnemyKeepsItsOwnHandlerWhileOthersComeAndGo) {
    Enemy* a = MakeEnemy(Vec3(1, 0, 0), 2);
    Enemy* b = MakeEnemy(Vec3(2, 0, 0), 2);
    Enemy* c = MakeEnemy(Vec3(-1, 0, 0), 2);
    locator->EnemyEntered(*a);
    locator->EnemyEntered(*b);
    locator->EnemyEntered(*c);
    // The list goes from a, b, c to a, c. If handlers and entries got out of step here, the fall
    // of c below would drop the wrong enemy or leave its handler behind.
    locator->EnemyLeft(*b);
    EXPECT_EQ(b->OnLooseAllHp.SubscriberCount(), 0u);
    Hitter hit(2);
    c->TryInfestMe(hit);
    ASSERT_EQ(locator->DetectedCount(), 1u);
    EXPECT_EQ(locator->DetectedAt(0), a);
    EXPECT_EQ(c->OnLooseAllHp.SubscriberCount(), 0u);
    EXPECT_EQ(a->OnLooseAllHp.SubscriberCount(), 1u);
    // b enters again behind a, so when a falls b moves up to position 0.
    locator->EnemyEntered(*b);
    a->TryInfestMe(hit);
    ASSERT_EQ(locator->DetectedCount(), 1u);
    EXPECT_EQ(locator->DetectedAt(0), b);

    // A locator that goes while it lists an enemy leaves no handler behind.
    DestroyImmediate(&locator->gameObject());
    EXPECT_EQ(b->OnLooseAllHp.SubscriberCount(), 0u);
    // Raises the event once more with the locator gone. A handler left behind would now run on a
    // destroyed object.
    b->TryInfestMe(hit);
}

TEST_F(EnemyLocatorTest, TriggerContactsFillAndEmptyTheList) {
    Enemy* enemy = MakeEnemy(Vec3(10, 0, 0), 3, /*withCollider=*/true);
    // The wait lets physics steps run, since contacts are reported by them and not by moving the
    // transform.
    Seconds(0.1);
    EXPECT_FALSE(locator->EnemyInRange());
    enemy->transform().SetPosition(Vec3(2, 0, 0));
    Seconds(0.1);
    EXPECT_TRUE(locator->EnemyInRange());
    enemy->transform().SetPosition(Vec3(10, 0, 0));
    Seconds(0.1);
    EXPECT_FALSE(locator->EnemyInRange());
}

}  // namespace
}  // namespace horde::testing
