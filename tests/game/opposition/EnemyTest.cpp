/*
 * Checks what becomes of an enemy from the first leap to its death or recovery, in simulated time.
 * Tests make a human, let FakeInfested attackers leap through TryInfestMe, advance the clock with
 * Seconds and read the state name, hit points, money and the fakes' own records. Damage counts at
 * the leap, the fall follows 0.65 s later, and lying lasts the first attacker's attack time less
 * 0.67 s. With an attack time of 1 s the outcome therefore comes about 0.98 s after the leap, and
 * many of the waits below are chosen to land just before or just after such a moment.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/common/ResourceHandler.h"
#include "tests/game/opposition/OppositionTestScene.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {
namespace {

class EnemyTest : public EngineFixture {
protected:
    EnemyTest() { PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>()); }
    // For tests that loop over cases. The store is replaced as well, so money paid in one case
    // does not carry into the next. Pointers to objects made before the call must not be used
    // after it.
    void Restart() {
        RestartEngine();
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
    }
    // Only places the attacker; the leap itself is the test's call to TryInfestMe. The position
    // matters because the enemy turns to face its first attacker.
    FakeInfested* Attacker(int damage, InfestedType type = InfestedType::Weak, float attackTime = 1.0f,
                           Vec3 position = Vec3(0, 0, -2)) {
        GameObject* o = Make("Attacker");
        o->transform().SetPosition(position);
        auto* a = o->AddComponent<FakeInfested>();
        a->damage = damage;
        a->type = type;
        a->attackTime = attackTime;
        return a;
    }
    // The running total, so tests compare it with the amount read before the attack.
    int Money() const { return ResourceHandler::GetResourceCount(Enums::ResourceType::Money); }
};

struct HitPointCase {
    const char* name;
    bool armed;
    int damage;  // of one attacker, on 3 hit points
    bool raised;
    const char* after;  // state once the lying time is over
    bool attackerKilled;
    int spawns;
    int moneyPaid;
};
// The sign of what is left decides: 3 - 3 = 0 and 3 - 5 = -2 both die, and the excess changes
// neither the pay nor the spawn. With 1 left, being armed only decides whether the enemy is
// standing up or already idle.
const HitPointCase kHitPointCases[] = {
    {"armed, exactly 0: dies and turns", true, 3, true, "EnemyDie", false, 1, 10},
    {"armed, 1 left: gets up, the attacker dies", true, 2, false, "EnemyStandUp", true, 0, 0},
    {"armed, below 0: dies", true, 5, true, "EnemyDie", false, 1, 10},
    {"civilian, exactly 0: dies", false, 3, true, "EnemyDie", false, 1, 10},
    {"civilian, 1 left: stands idle, the attacker dies", false, 2, false, "StayIdle", true, 0, 0},
};

TEST_F(EnemyTest, HitPointsDecideBetweenDyingAndGettingUp) {
    for (const HitPointCase& c : kHitPointCases) {
        SCOPED_TRACE(c.name);
        Restart();
        Enemy* enemy = MakeHuman({.armed = c.armed, .hitPoints = 3, .money = 10});
        int raised = 0;
        enemy->OnLooseAllHp.Subscribe([&](IEnemy*) { ++raised; });
        const int moneyBefore = Money();
        FakeInfested* attacker = Attacker(c.damage);
        enemy->TryInfestMe(*attacker);
        EXPECT_EQ(enemy->HitPoints(), 3 - c.damage) << "damage counts at the leap";
        // Compared with zero and not with a count, because the event can be raised again by
        // another leap on an enemy that is still lying.
        EXPECT_EQ(raised > 0, c.raised);
        Seconds(0.6);
        EXPECT_STRNE(enemy->CurrentStateName(), "BeingAttacked") << "the fall waits 0.65 s";
        Seconds(0.1);
        EXPECT_STREQ(enemy->CurrentStateName(), "BeingAttacked");
        // Lying for the attack time less 0.67 s.
        Seconds(0.25);
        // Now 0.95 s after the leap. The fall at 0.65 s plus 1.0 - 0.67 = 0.33 s of lying ends at
        // 0.98 s, so the next check, at 1.10 s, sees the outcome.
        EXPECT_STREQ(enemy->CurrentStateName(), "BeingAttacked");
        Seconds(0.15);
        EXPECT_STREQ(enemy->CurrentStateName(), c.after);
        EXPECT_EQ(attacker->killed, c.attackerKilled);
        EXPECT_EQ(attacker->spawns, c.spawns);
        EXPECT_EQ(Money() - moneyBefore, c.moneyPaid);
        EXPECT_TRUE(enemy->JumpedInfesteds().empty()) << "the attack is resolved";
    }
}

TEST_F(EnemyTest, DeathShowsTheMoneyLabelShrinksTheBodyAndDestroysTheObjectLater) {
    Enemy* enemy = MakeHuman({.hitPoints = 1, .money = 25});
    // The reference turns false when the object is destroyed, which a raw pointer could not show.
    // `enemy` itself must not be used after that.
    Ref<GameObject> object = &enemy->gameObject();
    enemy->TryInfestMe(*Attacker(1));
    Seconds(1.05);
    ASSERT_STREQ(enemy->CurrentStateName(), "EnemyDie");
    ASSERT_NE(enemy->moneyView(), nullptr);
    EXPECT_TRUE(enemy->moneyView()->enabled());
    EXPECT_EQ(enemy->moneyView()->text(), "+ $25");
    EXPECT_EQ(enemy->TransformToScale()->localScale(), Vec3(0));
    // This reaches 2.45 s after the leap. Death at about 0.98 s plus 1.5 s gives 2.48 s, so the
    // object is still there now and gone at 2.65 s.
    Seconds(1.4);
    EXPECT_TRUE(object) << "destroyed 1.5 s after the death";
    Seconds(0.2);
    EXPECT_FALSE(object);
}

TEST_F(EnemyTest, ThreeQuickAttackersMakeOneFallTimedByTheFirst) {
    Enemy* enemy = MakeHuman({.hitPoints = 10});
    FakeInfested* first = Attacker(1, InfestedType::Weak, 1.0f);
    FakeInfested* second = Attacker(2, InfestedType::Weak, 3.0f);
    FakeInfested* third = Attacker(3, InfestedType::Weak, 3.0f);
    enemy->TryInfestMe(*first);
    Seconds(0.2);
    enemy->TryInfestMe(*second);
    Seconds(0.2);
    enemy->TryInfestMe(*third);
    // 10 - 1 - 2 - 3 = 4.
    EXPECT_EQ(enemy->HitPoints(), 4) << "all three damages count";
    Seconds(0.3);
    ASSERT_TRUE(enemy->IsAttacked());
    // Only 0.7 s have passed since the first leap. A wait started by the second leap would last
    // until 0.85 s, and one by the third until 1.05 s.
    EXPECT_FALSE(enemy->IsWaitingBeforeFall()) << "the later leaps started no wait of their own";
    // The first attacker's 1.0 s gives 0.33 s of lying; the others' 3.0 s would give 2.33 s.
    Seconds(0.4);
    EXPECT_STREQ(enemy->CurrentStateName(), "EnemyStandUp");
    // Getting up kills everyone who leaped during this attack, not just the one who set its time.
    EXPECT_TRUE(first->killed && second->killed && third->killed);
}

TEST_F(EnemyTest, ALeapWhileLyingStartsAWaitThatChangesNothing) {
    Enemy* enemy = MakeHuman({.hitPoints = 10});
    enemy->TryInfestMe(*Attacker(1, InfestedType::Weak, 2.0f));
    Seconds(0.7);
    ASSERT_STREQ(enemy->CurrentStateName(), "BeingAttacked");
    // About 1.28 s remain here: 1.33 s of lying, less the 0.05 s since the fall. The late
    // attacker's 5.0 s would set 4.33 s if its wait restarted the fall.
    const float timer = enemy->Timer();
    FakeInfested* late = Attacker(1, InfestedType::Weak, 5.0f);
    enemy->TryInfestMe(*late);
    EXPECT_TRUE(enemy->IsWaitingBeforeFall());
    Seconds(0.7);
    EXPECT_FALSE(enemy->IsWaitingBeforeFall());
    EXPECT_NEAR(enemy->Timer(), timer - 0.7f, 0.05f) << "the running fall keeps its time";
    // The late leap leaves the timing alone, but its damage still counts: 10 - 1 - 1.
    EXPECT_EQ(enemy->HitPoints(), 8);
}

TEST_F(EnemyTest, TheNewInfestedComesThroughTheFirstOfTheWeakestAttackers) {
    // Three attackers of damage 1 bring the 3 hit points to exactly 0. The place away from the
    // origin would expose a spawn point taken in local instead of world coordinates.
    Enemy* enemy = MakeHuman({.hitPoints = 3, .position = Vec3(2, 0, 5)});
    FakeInfested* strong = Attacker(1, InfestedType::Strong);
    FakeInfested* weak1 = Attacker(1, InfestedType::Weak);
    FakeInfested* weak2 = Attacker(1, InfestedType::Weak);
    enemy->TryInfestMe(*strong);
    enemy->TryInfestMe(*weak1);
    enemy->TryInfestMe(*weak2);
    Seconds(1.1);
    ASSERT_STREQ(enemy->CurrentStateName(), "EnemyDie");
    // The strong one leaped first and is still passed over: the weakest type comes first, and the
    // order of leaping only settles the tie between the two weak ones.
    EXPECT_EQ(strong->spawns, 0);
    EXPECT_EQ(weak1->spawns, 1);
    EXPECT_EQ(weak2->spawns, 0);
    // At the spawn point, half a metre in front of the enemy, which turned to its first attacker.
    const Vec3 spawnPoint = enemy->transform().TransformPoint(Vec3(0, 0, 0.5f));
    EXPECT_NEAR(glm::length(weak1->spawnedAt - spawnPoint), 0.0f, 1e-4f);
}

// Without the guard, a wait started before the death sets IsAttacked after it and the enemy dies again.
TEST_F(EnemyTest, ADeadEnemyIgnoresFurtherAttacksPaysOnceAndSpawnsOnce) {
    Enemy* enemy = MakeHuman({.hitPoints = 1, .money = 10});
    int raised = 0;
    enemy->OnLooseAllHp.Subscribe([&](IEnemy*) { ++raised; });
    const int moneyBefore = Money();
    FakeInfested* first = Attacker(1, InfestedType::Weak, 1.0f);
    enemy->TryInfestMe(*first);
    Seconds(0.8);
    ASSERT_STREQ(enemy->CurrentStateName(), "BeingAttacked");
    FakeInfested* whileLying = Attacker(1, InfestedType::Weak, 1.0f);
    // This starts a wait that ends at 0.8 + 0.65 = 1.45 s, well after the death at about 0.98 s.
    enemy->TryInfestMe(*whileLying);
    EXPECT_EQ(raised, 2) << "still lying at or below 0: raised again";
    Seconds(0.3);
    ASSERT_STREQ(enemy->CurrentStateName(), "EnemyDie");
    FakeInfested* afterDeath = Attacker(1);
    enemy->TryInfestMe(*afterDeath);
    EXPECT_EQ(raised, 2);
    // 1 - 1 - 1 = -1: the leap after death took nothing.
    EXPECT_EQ(enemy->HitPoints(), -1);
    // At 1.9 s both late waits would be over, the second at 1.1 + 0.65 = 1.75 s, while the object
    // still exists until about 2.48 s.
    Seconds(0.8);
    EXPECT_STREQ(enemy->CurrentStateName(), "EnemyDie");
    EXPECT_EQ(Money() - moneyBefore, 10);
    EXPECT_EQ(first->spawns + whileLying->spawns + afterDeath->spawns, 1);
}

// The list of jumped infested used to keep earlier attacks: getting up a second time dealt lethal damage
// again to the first attack's infested, which by then may have been reused by the pool.
TEST_F(EnemyTest, AttackersOfAnEarlierAttackAreForgotten) {
    // The small sensor keeps the attackers, placed 3 units away, out of its reach, so that the
    // enemy can settle in StayIdle between the two attacks.
    Enemy* enemy = MakeHuman({.hitPoints = 10, .sensorRadius = 0.1f});
    FakeInfested* earlier = Attacker(1, InfestedType::Weak, 1.0f, Vec3(0, 0, -3));
    enemy->TryInfestMe(*earlier);
    Seconds(2.5);
    ASSERT_STREQ(enemy->CurrentStateName(), "StayIdle");
    ASSERT_EQ(earlier->lethalHits, 1);
    earlier->killed = false;  // reused by the pool meanwhile

    // At a right angle to the earlier one, so the direction faced tells which of the two the enemy
    // turned to.
    FakeInfested* later = Attacker(1, InfestedType::Weak, 1.0f, Vec3(3, 0, 0));
    enemy->TryInfestMe(*later);
    EXPECT_EQ(enemy->JumpedInfesteds().size(), 1u);
    Seconds(0.7);
    const Vec3 forward = enemy->transform().forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-3f) << "faces the later attack's infested";
    Seconds(0.4);
    EXPECT_EQ(later->lethalHits, 1);
    EXPECT_EQ(earlier->lethalHits, 1);
}

TEST_F(EnemyTest, LookAtAttakerWithoutAttackersKeepsTheRotation) {
    Enemy* enemy = MakeHuman({});
    const Quat before = enemy->transform().rotation();
    enemy->LookAtAttaker();
    EXPECT_EQ(enemy->transform().rotation(), before);
}

TEST_F(EnemyTest, RotateTowardsLandsOnTheTargetAfterItsTime) {
    // The turns to 90 go both ways round: up by 80 degrees, down by 80, and from -120 across the
    // wrap at 180, where the short way is 150.
    for (float startYaw : {10.0f, 170.0f, -120.0f}) {
        SCOPED_TRACE(startYaw);
        Restart();
        Enemy* enemy = MakeHuman({});
        enemy->transform().SetRotation(math::Euler(Vec3(0, startYaw, 0)));
        const Quat target = math::Euler(Vec3(0, 90, 0));
        enemy->RotateTowards(0.25f, target);
        Seconds(0.1);
        // The absolute value is needed because q and -q are the same rotation. The dot product is
        // the cosine of half the angle between them, so below 0.9999 means more than about 1.6
        // degrees short.
        EXPECT_LT(std::abs(glm::dot(enemy->transform().rotation(), target)), 0.9999f) << "not there yet";
        Seconds(0.17);
        EXPECT_NEAR(std::abs(glm::dot(enemy->transform().rotation(), target)), 1.0f, 1e-5f);
    }
}

TEST_F(EnemyTest, EachEnemyDrawsItsOwnDelayOnce) {
    Enemy* a = MakeHuman({});
    Enemy* b = MakeHuman({.position = Vec3(2, 0, 0)});
    const float da = a->states().delayBeforeAttack->Delay();
    const float db = b->states().delayBeforeAttack->Delay();
    EXPECT_NE(da, db);
    for (float d : {da, db}) {
        EXPECT_GE(d, 0.25f);
        EXPECT_LE(d, 0.75f);
    }
    // Entering the state loads the timer with this enemy's own delay. Going through stayIdle makes
    // the second entry a real one, where a fresh draw would show as a different time.
    a->stateMachine().SetState(a->states().delayBeforeAttack.get());
    EXPECT_FLOAT_EQ(a->Timer(), da);
    a->stateMachine().SetState(a->states().stayIdle.get());
    a->stateMachine().SetState(a->states().delayBeforeAttack.get());
    EXPECT_FLOAT_EQ(a->Timer(), da) << "kept for every attack cycle";
}

}  // namespace
}  // namespace horde::testing
