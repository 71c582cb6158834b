/*
 * Drives one infested through its state graph, first as a table of single ticks from a forced
 * state, then as timed scenes of standing up, leaping, falling behind and waiting for a point. A
 * label names a state in the table, StateOf turns it into the object owned by one infested, and
 * NameOf turns the current state back into text for the assertions. Enemies are put into the
 * sensor and taken out of it by direct calls, so no scene depends on a collision. Each scene
 * builds its unit first, then adds members, and then lets frames pass.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/opposition/Enemy.h"
#include "tests/game/horde/HordeFixture.h"

namespace horde::testing {
namespace {

// Labels exist apart from the state objects because every infested owns its own set of states: a
// table row has to name a state before its infested is made.
enum class S { WaitSpawn, CatchUp, Idle, Follow, Attack, IdleAfterAttack, Die };

// The scenes below compare these strings as text, so a changed name has to be changed in their
// assertions too.
const char* NameOf(S s) {
    switch (s) {
        case S::WaitSpawn:
            return "WaitSpawnAnimation";
        case S::CatchUp:
            return "CatchUpUnit";
        case S::Idle:
            return "Idle";
        case S::Follow:
            return "FollowTargetInUnit";
        case S::Attack:
            return "AttackEnemy";
        case S::IdleAfterAttack:
            return "IdleAfterAttack";
        case S::Die:
            return "Die";
    }
    // The switch has no default, which lets a compiler that checks enum switches point at a label
    // added without a name. This return serves a value outside the labels.
    return "?";
}

// The returned pointer belongs to this infested's own states. It can be compared with the
// CurrentState() of the same infested, not with that of another one.
IState* StateOf(const Infested& infested, S s) {
    const InfestedStates& states = infested.states();
    switch (s) {
        case S::WaitSpawn:
            return states.waitSpawnAnimation.get();
        case S::CatchUp:
            return states.catchUpUnit.get();
        case S::Idle:
            return states.idle.get();
        case S::Follow:
            return states.followTargetInUnit.get();
        case S::Attack:
            return states.attackEnemy.get();
        case S::IdleAfterAttack:
            return states.idleAfterAttack.get();
        case S::Die:
            return states.die.get();
    }
    return nullptr;
}

// Finds the label by pointer identity, trying the states one after another. The result is "none"
// when the current state is not one of them, so a failed assertion prints a readable word instead
// of an address.
std::string NameOf(const Infested& infested) {
    for (S s : {S::WaitSpawn, S::CatchUp, S::Idle, S::Follow, S::Attack, S::IdleAfterAttack, S::Die})
        if (infested.CurrentState() == StateOf(infested, s)) return NameOf(s);
    return "none";
}

// A missing flash component gives -1 instead of 0, so a test that expects no flashes still fails
// when the component is not there at all.
int FlashCount(const Infested& infested) {
    const auto* flash = infested.gameObject().GetComponentInChildren<EmissionChangeView>();
    return flash ? flash->FlashCount() : -1;
}

// Adds the pieces the scenes share: an enemy that takes damage but does not act, a single seated
// member, and a way to set the distance that the graph's rows compare.
class InfestedBehaviourTest : public HordeFixture {
protected:
    // A living enemy of `hitPoints` at `position`.
    Enemy* MakeEnemy(Vec3 position, int hitPoints = 5) {
        GameObject* human = Make("Human");
        human->transform().SetPosition(position);
        Enemy* enemy = human->AddComponent<Enemy>();
        enemy->SetStartHitPoints(hitPoints);
        // Held still: its own graph would get up after the leap and kill its attackers.
        enemy->SetEnabled(false);
        // The disabled component still counts damage: in the leap scene it goes from 5 hit points
        // to 4.
        return enemy;
    }
    // One member of a fresh unit of four points, standing at the origin.
    Infested* OneMember() {
        // One member on four points takes point 0 and leaves three free, so a point is there when
        // it comes back from an attack.
        MakeUnit(4);
        Infested* infested = Take(1, InfestedType::Weak, Vec3(0))[0];
        unit->AddSquad({infested});
        return infested;
    }
    // Puts the member's follow point `distance` units from it along x.
    void PointAt(Infested& infested, float distance) {
        // Moves the follow point and leaves the body where it is. The member must have a follow
        // target, because the pointer is dereferenced; a member waiting without a point has a null
        // one, as the last test shows.
        infested.FollowTarget()->SetPosition(infested.transform().position() + Vec3(distance, 0, 0));
    }
};

// One tick of the graph from a state under given conditions: the rows in their order, then the dead
// any-transition.
TEST_F(InfestedBehaviourTest, TheTransitionTable) {
    // One row: the forced state, the conditions set on the infested, and the state expected after
    // a single Update.
    struct Case {
        const char* what;
        S from;
        float distance;  // to the follow point
        bool enemy;      // a living enemy in the sensor
        // An empty value leaves the timer as it is. -0.01 stands for a time that has just run out,
        // and 0.5 for one that a single tick cannot use up.
        std::optional<float> timer;
        bool noEnemies;
        bool dead;
        S expected;
    };
    // Two things are fixed here besides the single rows. Between 1.5 and 2.5 units both CatchUp
    // and Follow hold, so a member hovering at 2 does not flip between them. Where two conditions
    // are true, the earlier row wins: at distance 1 with an enemy near, CatchUp goes to Follow,
    // and at 26 with an enemy near it goes to Die.
    const Case cases[] = {
        {"spawn animation over", S::WaitSpawn, 1, false, -0.01f, false, false, S::CatchUp},
        {"spawn animation running", S::WaitSpawn, 1, false, 0.5f, false, false, S::WaitSpawn},
        {"attack over", S::Attack, 1, true, -0.01f, false, false, S::IdleAfterAttack},
        {"attack found nobody", S::Attack, 1, true, 0.5f, true, false, S::IdleAfterAttack},
        {"attack running", S::Attack, 1, true, 0.5f, false, false, S::Attack},
        {"pause over", S::IdleAfterAttack, 1, false, -0.01f, false, false, S::CatchUp},
        {"pause running", S::IdleAfterAttack, 1, false, 0.2f, false, false, S::IdleAfterAttack},
        {"caught up under 1.5", S::CatchUp, 1.4f, false, {}, false, false, S::Follow},
        {"catching up at 2", S::CatchUp, 2, false, {}, false, false, S::CatchUp},
        {"following at 2", S::Follow, 2, false, {}, false, false, S::Follow},
        {"fell behind over 2.5", S::Follow, 2.6f, false, {}, false, false, S::CatchUp},
        {"lost over 25", S::CatchUp, 26, false, {}, false, false, S::Die},
        {"lost over 25 beats an enemy", S::CatchUp, 26, true, {}, false, false, S::Die},
        {"enemy while catching up", S::CatchUp, 2, true, {}, false, false, S::Attack},
        {"reaching the point beats an enemy", S::CatchUp, 1, true, {}, false, false, S::Follow},
        {"enemy while following", S::Follow, 1, true, {}, false, false, S::Attack},
        {"falling behind beats an enemy", S::Follow, 3, true, {}, false, false, S::CatchUp},
        {"dead while catching up, enemy near", S::CatchUp, 2, true, {}, false, true, S::Die},
        {"dead while following", S::Follow, 1, false, {}, false, true, S::Die},
        {"dead while standing up", S::WaitSpawn, 1, false, 0.5f, false, true, S::Die},
        {"dead while attacking", S::Attack, 1, true, 0.5f, false, true, S::Die},
        {"dead as the pause ends: own row first", S::IdleAfterAttack, 1, false, -0.01f, false, true,
         S::CatchUp},
        {"dead on the grid", S::Idle, 1, false, {}, false, true, S::Die},
        {"enemy near the grid", S::Idle, 1, true, {}, false, false, S::Idle},
        {"dead stays dead", S::Die, 1, true, {}, false, true, S::Die},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row gets a new engine and world, so an enemy, a timer or a taken point of one row
        // cannot influence the next.
        RestartEngine();
        BuildWorld();
        Infested* infested = OneMember();
        PointAt(*infested, c.distance);
        if (c.enemy) infested->EnemyLocator()->EnemyEntered(*MakeEnemy(Vec3(0, 0, 1)));
        // The forced entry comes before the timer, the flag and the damage are set, so that
        // nothing done on entering the state can overwrite the row's conditions.
        infested->SetState(StateOf(*infested, c.from));
        ASSERT_EQ(NameOf(*infested), NameOf(c.from));
        if (c.timer) infested->SetTimer(*c.timer);
        if (c.noEnemies) infested->SetNoEnemiesAround(true);
        // The row "dead while attacking" expects Die, although the leap scene below shows
        // TakeDamage ignored during an attack. Lethal damage therefore has to count where ordinary
        // damage does not.
        if (c.dead) infested->TakeLethalDamage();
        // Repeats the distance after the forced entry, so the row's value holds at the tick
        // whatever the entry did to the body or its target.
        if (c.from == S::Attack || c.from == S::WaitSpawn) PointAt(*infested, c.distance);
        // Called directly instead of running a frame: the graph gets exactly one tick, and the
        // rest of the world stands still.
        infested->Update();
        EXPECT_EQ(NameOf(*infested), NameOf(c.expected));
    }
}

TEST_F(InfestedBehaviourTest, ANewInfestedCannotBeHurtWhileItStandsUp) {
    MakeUnit(4);
    unit->AddSquad(Take(1));
    ASSERT_TRUE(unit->TryAddNewInfested(InfestedType::Weak, Vec3(2, 0, 2), math::Identity()));
    // TryAddNewInfested reports success but not the infested itself. The newcomer is appended to
    // the members, so it is the last one.
    Infested* fresh = unit->Members().back().Get();
    Seconds(0.5);
    fresh->TakeDamage(1);
    EXPECT_EQ(fresh->CurrentHitPoints(), 3);
    EXPECT_EQ(FlashCount(*fresh), 0) << "no flash either";
    // 0.5 + 0.75 = 1.25 s, just past the time of standing up. The same hit that left 3 hit points
    // before now leaves 2.
    Seconds(0.75);
    EXPECT_FALSE(fresh->IsInvulnerable()) << "about 1.2 s";
    // Checks what the state is not, because by now the infested may be catching up or already
    // following.
    EXPECT_NE(NameOf(*fresh), "WaitSpawnAnimation");
    fresh->TakeDamage(1);
    EXPECT_EQ(fresh->CurrentHitPoints(), 2);
    EXPECT_EQ(FlashCount(*fresh), 1);
}

// The checks follow one attack on a running clock: in the air at 0.4 s, landed at 0.8 s, in the
// pause at 1.05 s, and catching up again at 1.6 s.
TEST_F(InfestedBehaviourTest, AnAttackerLeapsDealsItsDamageAndCannotBeHurtUntilItsAttackEnds) {
    Infested* infested = OneMember();
    // Half a unit is under the 1.5 that ends catching up, so one frame is enough to reach
    // FollowTargetInUnit.
    PointAt(*infested, 0.5f);
    Frames(1);
    ASSERT_EQ(NameOf(*infested), "FollowTargetInUnit");
    Enemy* enemy = MakeEnemy(Vec3(0, 0, 2.5f), 5);
    infested->EnemyLocator()->EnemyEntered(*enemy);
    Frames(1);
    ASSERT_EQ(NameOf(*infested), "AttackEnemy");
    EXPECT_EQ(enemy->HitPoints(), 4) << "its damage counts at once";
    EXPECT_EQ(unit->SlotOf(*infested), -1) << "it left its point";
    EXPECT_TRUE(infested->IsInvulnerable());
    Seconds(0.4);
    EXPECT_GT(infested->transform().position().y, 1.0f) << "in the air";
    infested->TakeDamage(2);
    EXPECT_EQ(infested->CurrentHitPoints(), 3);
    Seconds(0.4);
    EXPECT_NEAR(infested->transform().position().z, 2.5f, 0.05f) << "landed on the enemy after 0.75 s";
    Seconds(0.25);
    EXPECT_EQ(NameOf(*infested), "IdleAfterAttack");
    EXPECT_FALSE(infested->IsInvulnerable());
    // The pause gives no protection: 3 - 2 = 1, while the same hit in the air changed nothing.
    infested->TakeDamage(2);
    EXPECT_EQ(infested->CurrentHitPoints(), 1);
    // The enemy was attacked once and stays in the sensor: the pause ends, the infested takes a point again.
    infested->EnemyLocator()->RemoveFromList(enemy);
    Seconds(0.55);
    EXPECT_EQ(NameOf(*infested), "CatchUpUnit");
    // Nobody took the point in the meantime, so the returning attacker gets the first free one,
    // which is its old one.
    EXPECT_EQ(unit->SlotOf(*infested), 0);
}

TEST_F(InfestedBehaviourTest, FallingFarBehindKillsAMemberAtFullHealthWithoutADeathEvent) {
    Infested* infested = OneMember();
    int deaths = 0;
    infested->OnDeath.Subscribe([&](Infested*) { ++deaths; });
    Frames(1);
    ASSERT_EQ(NameOf(*infested), "CatchUpUnit");
    // A wall between it and the horde, in effect: the anchor is far away at once.
    unit->transform().SetPosition(Vec3(0, 0, 40));
    // The anchor is now about 40 units away, over the limit of 25. The graph goes to Die by
    // distance, with no damage dealt: the hit points stay at 3 and OnDeath is not raised, yet the
    // infested leaves the members and its body goes back to the pool.
    Frames(3);
    EXPECT_EQ(NameOf(*infested), "Die");
    EXPECT_EQ(infested->CurrentHitPoints(), 3);
    EXPECT_EQ(deaths, 0);
    EXPECT_FALSE(unit->IsMember(*infested));
    Seconds(0.9);
    EXPECT_FALSE(infested->gameObject().activeSelf()) << "shrunk and back in its pool";
    EXPECT_TRUE(pool->Pool(InfestedType::Weak)->Contains(*infested));
}

TEST_F(InfestedBehaviourTest, AReturningAttackerWithoutAFreePointWaitsNearTheAnchorUntilOneFrees) {
    // With a single point, whoever stands on it keeps everyone else waiting.
    MakeUnit(1);
    Infested* attacker = Take(1, InfestedType::Weak, Vec3(0))[0];
    unit->AddSquad({attacker});
    Enemy* enemy = MakeEnemy(Vec3(0, 0, 2), 50);
    attacker->EnemyLocator()->EnemyEntered(*enemy);
    Frames(2);  // reaches its point (1 unit away), then attacks
    ASSERT_EQ(NameOf(*attacker), "AttackEnemy");
    attacker->EnemyLocator()->RemoveFromList(enemy);
    // Meanwhile another human turns and takes the only point.
    ASSERT_TRUE(unit->TryAddNewInfested(InfestedType::Weak, Vec3(1, 0, 0), math::Identity()));
    // Joining succeeds although the attacker is still a member: what counts is a free point, and
    // the attacker gave up its own when it leapt.
    Infested* seated = unit->Members().back().Get();
    Seconds(1.6);  // attack time 1, pause 0.5
    EXPECT_EQ(NameOf(*attacker), "CatchUpUnit");
    EXPECT_EQ(attacker->FollowTarget(), nullptr);
    EXPECT_EQ(attacker->DestinationTransform(), &unit->transform()) << "it runs after the anchor";
    Seconds(1);
    EXPECT_EQ(NameOf(*attacker), "CatchUpUnit")
        << "and does not settle without a point " << NameOf(*seated) << " slot " << unit->SlotOf(*seated)
        << " att " << unit->SlotOf(*attacker) << " hp " << seated->CurrentHitPoints();
    // The leap took it to the enemy 2 units away, so a smaller distance shows that it did run back
    // towards the anchor.
    EXPECT_LT(math::Distance(attacker->transform().position(), unit->transform().position()), 2.0f);

    // The seated one dies: the waiting one gets its point within a repath period.
    seated->TakeLethalDamage();
    // The frame lets the death take effect and free the point. The 0.2 s after it gives the
    // waiting one time to ask again.
    Frames(1);
    Seconds(0.2);
    EXPECT_EQ(unit->SlotOf(*attacker), 0);
    EXPECT_EQ(attacker->FollowTarget(), &unit->FollowPointAt(0)->transform());
    Seconds(1);
    EXPECT_EQ(NameOf(*attacker), "FollowTargetInUnit");
}

}  // namespace
}  // namespace horde::testing
