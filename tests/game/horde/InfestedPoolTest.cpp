/*
 * Checks how the infested pool lends out its objects and takes them back: stack order, growth when
 * empty, repeated returns, references that expire, and the way from a killing blow back to the
 * stack. Each test builds its own small pool with MakePool, and the counts given there decide
 * which Take reuses a body and which one has to create it. The proof is mostly pointer identity
 * and free counts, so the order of takes and returns matters.
 */
#include <gtest/gtest.h>

#include "tests/game/horde/HordeFixture.h"

namespace horde::testing {
namespace {

class InfestedPoolTest : public EngineFixture {};

TEST_F(InfestedPoolTest, HandsOutTheLastReturnedFirstThenGrows) {
    InfestedPool* pool = MakePool(2, 1);
    const ComponentPool<Infested>* weak = pool->Pool(InfestedType::Weak);
    ASSERT_NE(weak, nullptr);
    ASSERT_EQ(weak->FreeCount(), 2u);
    // Read before any Take, since FreeAt sees only what is still on the stack; index 1 is the top
    // and leaves first.
    Infested* first = weak->FreeAt(0);
    Infested* second = weak->FreeAt(1);
    EXPECT_FALSE(first->gameObject().activeSelf());

    Infested* a = pool->Take(InfestedType::Weak);
    Infested* b = pool->Take(InfestedType::Weak);
    Infested* c = pool->Take(InfestedType::Weak);
    EXPECT_EQ(a, second);
    EXPECT_EQ(b, first);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_TRUE(a->gameObject().activeSelf());
    EXPECT_EQ(weak->FreeCount(), 0u);
    EXPECT_EQ(c->Type(), InfestedType::Weak);
    EXPECT_EQ(c->MaxHitPoints(), 3);

    // Returned as a, c, b, so the next takes must give b, then c; an order unlike the first takes
    // shows that the latest return decides.
    a->ReturnToPool();
    c->ReturnToPool();
    b->ReturnToPool();
    EXPECT_EQ(weak->FreeCount(), 3u);
    EXPECT_FALSE(c->gameObject().activeSelf());
    EXPECT_EQ(pool->Take(InfestedType::Weak), b);
    EXPECT_EQ(pool->Take(InfestedType::Weak), c);
}

TEST_F(InfestedPoolTest, AnObjectReturnedTwiceIsStackedOnce) {
    InfestedPool* pool = MakePool(1, 0);
    Infested* a = pool->Take(InfestedType::Weak);
    a->ReturnToPool();
    a->ReturnToPool();
    EXPECT_EQ(pool->Pool(InfestedType::Weak)->FreeCount(), 1u);
    EXPECT_EQ(pool->Take(InfestedType::Weak), a);
    // A second entry for the same object would hand it to two holders at once; here the stack is
    // empty again and the pool grows.
    EXPECT_NE(pool->Take(InfestedType::Weak), a);
}

// A holder that kept its reference past the infested's death would otherwise read the same body again in its
// next use (a new member of another horde, a turned human), as if it were the one it lost.
TEST_F(InfestedPoolTest, AReferenceFromAnEarlierLeaseReadsEmptyOnceTheInfestedIsOutAgain) {
    InfestedPool* pool = MakePool(1, 0);
    Ref<Infested> wiring = pool->Pool(InfestedType::Weak)->FreeAt(0);  // before any lease, like its own parts
    for (const bool grown : {false, true}) {
        SCOPED_TRACE(grown ? "an infested the pool grew by" : "an infested made in advance");
        Infested* taken = pool->Take(InfestedType::Weak);
        if (grown) {
            // The first Take's infested stays out, so this one is alone on the stack once returned
            // and the next Take must give it back.
            taken = pool->Take(InfestedType::Weak);  // the stack is empty: a new one
            ASSERT_NE(taken, wiring.Get());
        }
        const Ref<Infested> held = taken;
        EXPECT_EQ(held.Get(), taken);
        taken->ReturnToPool();
        EXPECT_EQ(held.Get(), taken) << "back in the pool, not yet out again";
        ASSERT_EQ(pool->Take(InfestedType::Weak), taken);
        EXPECT_EQ(held.Get(), nullptr);
        EXPECT_EQ(Ref<Infested>(taken).Get(), taken) << "a reference of the new lease reads it";
        taken->ReturnToPool();
    }
    EXPECT_NE(wiring.Get(), nullptr) << "references made before the first lease follow the object";
}

TEST_F(InfestedPoolTest, ATypeWithoutARecordGivesNothing) {
    InfestedPool* pool = MakePool(1, 1);
    // MakePool sets records for Weak and Strong only.
    EXPECT_EQ(pool->Take(InfestedType::Super), nullptr);
}

TEST_F(InfestedPoolTest, DamageKillsOnceAndTheBodyGoesBackToItsPool) {
    InfestedPool* pool = MakePool(1, 0);
    Infested* a = pool->Take(InfestedType::Weak);
    int deaths = 0;
    a->OnDeath.Subscribe([&](Infested*) { ++deaths; });
    a->SetIsInvulnerable(true);
    a->TakeDamage(5);
    EXPECT_EQ(a->CurrentHitPoints(), 3);
    a->SetIsInvulnerable(false);
    a->TakeDamage(5);
    // Hit points are not clamped at zero: 3 - 5 = -2.
    EXPECT_EQ(a->CurrentHitPoints(), -2);
    EXPECT_FALSE(a->IsAlive());
    EXPECT_EQ(deaths, 1);
    a->RemoveBody();
    // The body returns only after its shrink has run; the extra 0.1 s lets the last frame pass.
    Seconds(Infested::kDeathShrinkSeconds + 0.1);
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_EQ(pool->Pool(InfestedType::Weak)->FreeCount(), 1u);
}

}  // namespace
}  // namespace horde::testing
