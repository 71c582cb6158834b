/*
 * Checks which state a human moves to in one tick, given a chosen state and chosen inputs, for
 * armed enemies and for civilians. The table test restarts the engine for each row, lets the
 * sensor settle while the human's own Update is off, forces the state, writes the inputs and runs
 * one frame. That order matters, because entering a state can overwrite the same inputs. The other
 * tests follow several ticks, where a state's entry meets a pending fall, a dead target or
 * infested that come and go.
 */
#include <gtest/gtest.h>

#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "tests/game/horde/HordeFixture.h"
#include "tests/game/opposition/OppositionTestScene.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {
namespace {

// Names a state without needing an enemy, since the case table exists before any enemy does.
// StateOf turns the name into the state object of one enemy.
enum class From {
    StayIdle,
    DelayBeforeAttack,
    AttackInfested,
    DelayAfterAttack,
    RetreatBeforeAttack,
    BeingAttacked,
    EnemyStandUp,
    EnemyDie,
    RunAway
};

// The pointer is borrowed from s, so it is good only as long as the enemy that owns these states.
IState* StateOf(const EnemyStates& s, From from) {
    switch (from) {
        case From::StayIdle:
            return s.stayIdle.get();
        case From::DelayBeforeAttack:
            return s.delayBeforeAttack.get();
        case From::AttackInfested:
            return s.attackInfested.get();
        case From::DelayAfterAttack:
            return s.delayAfterAttack.get();
        case From::RetreatBeforeAttack:
            return s.retreatBeforeAttack.get();
        case From::BeingAttacked:
            return s.beingAttacked.get();
        case From::EnemyStandUp:
            return s.enemyStandUp.get();
        case From::EnemyDie:
            return s.enemyDie.get();
        case From::RunAway:
            return s.runAway.get();
    }
    // Reached only by a value outside the enumerators. With no default in the switch, a compiler
    // can warn when a new enumerator has no case.
    return nullptr;
}

// What the predicates read when the tick comes.
struct Inputs {
    // Prepare does not set this one on the enemy but builds a scene that makes the locator report
    // it.
    bool inRange = false;
    // The locator's last close-range answer; with inRange false it is a stale one (the infested just left).
    bool closeRange = false;
    // Stays above zero through the one tick unless a row lowers it, so by default no timer row
    // fires.
    float timer = 1.0f;
    int hitPoints = 3;
    bool isAttacked = false;
    bool retreatOnce = false;
};

// One row: put a human into `from`, apply `in`, run one tick and expect the state called `after`.
struct GraphCase {
    const char* name;
    // Selects the graph. From StayIdle with an infested in range, an armed human goes to
    // DelayBeforeAttack and an unarmed one to RunAway.
    bool armed;
    From from;
    Inputs in;
    // Compared character by character with CurrentStateName, so it must be spelled exactly like
    // the state's name.
    const char* after;
};

// Inputs left out of a row keep their defaults from Inputs, and the named ones must follow its
// declaration order or the table does not compile. Rows that set two conditions at once pin the
// precedence: a delay that has run out together with a fall expects AttackInfested, so the state's
// own row is tried before the fall.
const GraphCase kGraphCases[] = {
    // The armed enemy's rows, in their order.
    {"1 idle notices an infested", true, From::StayIdle, {.inRange = true}, "DelayBeforeAttack"},
    {"1 idle with nothing in range stays", true, From::StayIdle, {}, "StayIdle"},
    {"2 the delay runs out",
     true,
     From::DelayBeforeAttack,
     {.inRange = true, .timer = -0.01f},
     "AttackInfested"},
    {"2 a timer of exactly 0 is not out",
     true,
     From::DelayBeforeAttack,
     {.inRange = true, .timer = 0.0f},
     "DelayBeforeAttack"},
    {"3 the infested are gone", true, From::AttackInfested, {}, "DelayAfterAttack"},
    {"3 keeps shooting while any is in range",
     true,
     From::AttackInfested,
     {.inRange = true},
     "AttackInfested"},
    {"4 the question runs out", true, From::DelayAfterAttack, {.timer = -0.01f}, "StayIdle"},
    {"5 gets up with hit points left",
     true,
     From::BeingAttacked,
     {.timer = -0.01f, .hitPoints = 1},
     "EnemyStandUp"},
    {"6 dies at exactly 0", true, From::BeingAttacked, {.timer = -0.01f, .hitPoints = 0}, "EnemyDie"},
    {"5/6 lies on while the timer runs",
     true,
     From::BeingAttacked,
     {.timer = 0.2f, .hitPoints = 0},
     "BeingAttacked"},
    {"7 stood up", true, From::EnemyStandUp, {.timer = -0.01f}, "StayIdle"},
    {"8 retreats once from a close infested",
     true,
     From::AttackInfested,
     {.inRange = true, .closeRange = true},
     "RetreatBeforeAttack"},
    {"8 not twice from the same target",
     true,
     From::AttackInfested,
     {.inRange = true, .closeRange = true, .retreatOnce = true},
     "AttackInfested"},
    {"3 before 8: a stale close flag with none in range",
     true,
     From::AttackInfested,
     {.closeRange = true},
     "DelayAfterAttack"},
    {"9 the retreat runs out", true, From::RetreatBeforeAttack, {.timer = -0.01f}, "StayIdle"},
    {"any: falls from any state", true, From::DelayAfterAttack, {.isAttacked = true}, "BeingAttacked"},
    {"any: falls while shooting",
     true,
     From::AttackInfested,
     {.inRange = true, .isAttacked = true},
     "BeingAttacked"},
    {"own rows first: the delay's end wins over a fall",
     true,
     From::DelayBeforeAttack,
     {.inRange = true, .timer = -0.01f, .isAttacked = true},
     "AttackInfested"},
    {"a dead enemy never falls again",
     true,
     From::EnemyDie,
     {.hitPoints = 0, .isAttacked = true},
     "EnemyDie"},
    // The civilian's rows.
    {"c1 runs from an infested", false, From::StayIdle, {.inRange = true}, "RunAway"},
    {"c2 stops when they are gone", false, From::RunAway, {}, "StayIdle"},
    {"c2 runs on while any is in range", false, From::RunAway, {.inRange = true}, "RunAway"},
    {"c3 dies at exactly 0", false, From::BeingAttacked, {.timer = -0.01f, .hitPoints = 0}, "EnemyDie"},
    {"c4 stands idle again at 1", false, From::BeingAttacked, {.timer = -0.01f, .hitPoints = 1}, "StayIdle"},
    {"c any: falls while running",
     false,
     From::RunAway,
     {.inRange = true, .isAttacked = true},
     "BeingAttacked"},
    {"c own rows first: starts running although falling",
     false,
     From::StayIdle,
     {.inRange = true, .isAttacked = true},
     "RunAway"},
};

class BehaviourGraphTest : public EngineFixture {
protected:
    BehaviourGraphTest() { PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>()); }
    // Gives each row a new engine and an empty store, so nothing spawned or saved by one row
    // reaches the next.
    void Restart() {
        RestartEngine();
        PlayerPrefs::Use(std::make_unique<MemoryPrefsStore>());
    }
    // A living infested with a body the sensors can touch, `distance` in front of the human.
    Infested* InfestedAt(InfestedPool& pool, float distance) {
        Infested* infested = pool.Take(InfestedType::Weak);
        infested->gameObject().AddComponent<SphereCollider>()->SetRadius(0.3f);
        // The distance runs along +Z from the world origin, so it is in front of the human only
        // while that one stands there unturned.
        infested->transform().SetPosition(Vec3(0, 0, distance));
        return infested;
    }
    // The human with its graph held still (its Update off) while the sensor settles.
    Enemy* Prepare(bool armed, const Inputs& in) {
        Enemy* enemy = MakeHuman({.armed = armed, .sensorRadius = 5.0f, .retreatDistance = 2.0f});
        // With Update on, the graph would react to the infested during the settling time and leave
        // the state before the case begins.
        enemy->SetEnabled(false);
        InfestedPool* pool = MakePool(2, 0);
        if (in.inRange || in.closeRange) {
            // Both distances lie inside the 5 m sensor, but only 1 m lies inside the 2 m retreat
            // distance. At 4 m the enemy sees an infested that is not close.
            Infested* infested = InfestedAt(*pool, in.closeRange ? 1.0f : 4.0f);
            Seconds(1.1);  // listed, and the once-a-second close check has run
            if (!in.inRange) {
                // Far outside the sensor, so three frames are enough to drop it from the list. The
                // close check last ran within the 1.1 s and is not due again for most of a second,
                // so its answer stays true.
                infested->transform().SetPosition(Vec3(0, 0, 50));
                Frames(3);
            }
        } else {
            Frames(2);
        }
        // Makes a wrong setup fail here and not as a puzzling transition later. EXPECT is used
        // because the ASSERT macros cannot appear in a function that returns a value.
        EXPECT_EQ(enemy->Locator()->HasInfestedInRange(), in.inRange);
        EXPECT_EQ(enemy->Locator()->HasInfestedInCloseRange(), in.closeRange);
        return enemy;
    }
};

TEST_F(BehaviourGraphTest, OneTickFromEachStateFollowsTheTable) {
    for (const GraphCase& c : kGraphCases) {
        SCOPED_TRACE(c.name);
        Restart();
        Enemy* enemy = Prepare(c.armed, c.in);
        // Entering sets what the state sets on entry; the inputs of the case come after.
        enemy->stateMachine().SetState(StateOf(enemy->states(), c.from));
        // A row with 0 stays and one with -0.01 leaves, so the tick tests for below zero before it
        // takes off the frame's time. The other order would turn 0 into about -0.017 and leave at
        // once.
        enemy->SetTimer(c.in.timer);
        enemy->SetStartHitPoints(c.in.hitPoints);
        enemy->SetIsAttacked(c.in.isAttacked);
        enemy->SetRetreatOnce(c.in.retreatOnce);
        // From here the next frame is the first tick that sees the inputs, and the only one before
        // the check.
        enemy->SetEnabled(true);
        Frames(1);
        EXPECT_STREQ(enemy->CurrentStateName(), c.after);
    }
}

// A fall in the tick where the current state's own row fires: the new state's entry sets its Timer (1.5 s for
// the retreat), and the fall follows on the next tick with that time instead of the attacker's.
TEST_F(BehaviourGraphTest, AFallDuringARetreatsEntryLiesForTheRetreatsTime) {
    Enemy* enemy = Prepare(true, {.inRange = true, .closeRange = true});
    enemy->stateMachine().SetState(enemy->states().attackInfested.get());
    enemy->SetIsAttacked(true);
    // The lying time an attacker would have set. If it survived the retreat's entry, the timer
    // would end near 0.3 and not near 1.47.
    enemy->SetTimer(0.33f);
    enemy->SetEnabled(true);
    Frames(1);
    ASSERT_STREQ(enemy->CurrentStateName(), "RetreatBeforeAttack");
    Frames(1);
    EXPECT_STREQ(enemy->CurrentStateName(), "BeingAttacked");
    // The retreat's entry writes 1.5, then each of the two ticks takes off 1/60 s, which leaves
    // about 1.467.
    EXPECT_NEAR(enemy->Timer(), 1.5f - 2.0f / 60.0f, 1e-4f);
}

// The idle row and the fall are due in the same tick and the idle row wins. Entering StayIdle also
// clears the attack flag, unlike the retreat's entry above, which leaves it set.
TEST_F(BehaviourGraphTest, AFallInTheTickThatEntersIdleIsCancelled) {
    Enemy* enemy = Prepare(true, {});
    enemy->stateMachine().SetState(enemy->states().delayAfterAttack.get());
    enemy->SetTimer(-0.01f);
    enemy->SetIsAttacked(true);
    enemy->SetEnabled(true);
    Frames(1);
    ASSERT_STREQ(enemy->CurrentStateName(), "StayIdle");
    EXPECT_FALSE(enemy->IsAttacked());
    // A second tick shows that the fall is dropped and not just put off.
    Frames(1);
    EXPECT_STREQ(enemy->CurrentStateName(), "StayIdle");
}

TEST_F(BehaviourGraphTest, TheAttackRetargetsWhenItsTargetDiesAndMayRetreatAgain) {
    Enemy* enemy = MakeHuman({.sensorRadius = 5.0f, .retreatDistance = 2.0f});
    enemy->SetEnabled(false);
    InfestedPool* pool = MakePool(2, 0);
    Infested* first = InfestedAt(*pool, 1.0f);
    Infested* second = InfestedAt(*pool, 3.0f);
    Seconds(1.1);
    enemy->stateMachine().SetState(enemy->states().attackInfested.get());
    // As if it had already retreated once, so the false read further down has to come from the
    // change of target.
    enemy->SetRetreatOnce(true);
    enemy->SetEnabled(true);
    Infested* target = enemy->states().attackInfested->Target();
    ASSERT_TRUE(target == first || target == second);
    EXPECT_TRUE(enemy->gun()->IsShooting());
    // Which of the two it aims at first is left open; the test follows whichever was chosen.
    Infested* other = target == first ? second : first;
    target->TakeDamage(100);
    Frames(1);
    EXPECT_EQ(enemy->states().attackInfested->Target(), other) << "the only one left in range";
    EXPECT_FALSE(enemy->RetreatOnce()) << "a new target may make it retreat again";
    // The last one's death empties the locator at once, so the next tick leaves the attack.
    other->TakeDamage(100);
    Frames(1);
    EXPECT_STREQ(enemy->CurrentStateName(), "DelayAfterAttack");
    EXPECT_FALSE(enemy->gun()->IsShooting()) << "leaving the attack stops the gun";
}

// The civilian's Update stays on here, so the sensor and the graph run together and three frames
// are allowed for each change.
TEST_F(BehaviourGraphTest, ACivilianRunsAgainEachTimeTheInfestedComeBack) {
    Enemy* civilian = MakeHuman({.armed = false, .sensorRadius = 5.0f});
    InfestedPool* pool = MakePool(1, 0);
    Infested* infested = InfestedAt(*pool, 3.0f);
    Frames(3);
    EXPECT_STREQ(civilian->CurrentStateName(), "RunAway");
    infested->transform().SetPosition(Vec3(0, 0, 60));
    Frames(3);
    EXPECT_STREQ(civilian->CurrentStateName(), "StayIdle");
    // Placed relative to the civilian, because running has moved it from where it started and a
    // fixed point could be out of its 5 m range.
    infested->transform().SetPosition(civilian->transform().position() + Vec3(0, 0, 2));
    Frames(3);
    EXPECT_STREQ(civilian->CurrentStateName(), "RunAway");
}

}  // namespace
}  // namespace horde::testing
