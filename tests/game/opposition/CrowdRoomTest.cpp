#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "bench/AllocationCounter.h"
#include "engine/physics/CapsuleCollider.h"
#include "game/horde/EnemyLocator.h"
#include "game/opposition/InfestedLocator.h"
#include "game/views/HpBarView.h"
#include "tests/game/ShippedWorld.h"

namespace horde::testing {
namespace {

// Shipped humans and shipped infested on a field: the pool makes the room for the crowd at its first update,
// so what one infested meets for the first time in play (a hit, a human's sensor, the human it leaps on)
// allocates nothing. What the whole level shares (the tween and routine pools) grows with the first of the
// crowd, so each case is played once on another infested to warm it, then measured on a fresh one.
class CrowdRoomTest : public ShippedWorldFixture {
protected:
    CrowdRoomTest() {
        police = MakeHuman("Enemy_Police", Vec3(0, 0, 12), Vec3(0, 0, -1));
        civilian = MakeHuman("Civilian_Red", Vec3(4, 0, 12), Vec3(0, 0, -1));
        Frames(1);
    }

    // Heap allocations made by `step`.
    static uint64_t Allocated(const std::function<void()>& step) {
        const uint64_t before = bench::Allocations();
        step();
        return bench::Allocations() - before;
    }

    Enemy* police = nullptr;
    Enemy* civilian = nullptr;
};

struct FirstContactCase {
    const char* name;
    // What happens to `infested` for the first time; frames that follow it are part of the case.
    void (*meet)(CrowdRoomTest& test, Enemy& police, Enemy& civilian, Infested& infested);
};

void Hit(CrowdRoomTest& test, Enemy&, Enemy&, Infested& infested) {
    infested.TakeDamage(1);
    // The flash and the hit bar run to their end (the bar hides 3.5 s after the hit), so that the warming
    // hit leaves the routine queues as long as the measured one needs them.
    test.Frames(static_cast<int>((HpBarView::kHideSeconds + 0.5f) * 60));
    EXPECT_FALSE(infested.hpBarView()->IsShown());
}

void SeenByBoth(CrowdRoomTest&, Enemy& police, Enemy& civilian, Infested& infested) {
    auto* body = infested.GetComponent<CapsuleCollider>();
    ASSERT_NE(body, nullptr);
    police.Locator()->OnTriggerStay(*body);
    civilian.Locator()->OnTriggerStay(*body);
    ASSERT_EQ(police.Locator()->DetectedInfesteds().back().Get(), &infested);
}

void SeesBoth(CrowdRoomTest&, Enemy& police, Enemy& civilian, Infested& infested) {
    EnemyLocator* sensor = infested.EnemyLocator();
    ASSERT_NE(sensor, nullptr);
    sensor->EnemyEntered(police);
    sensor->EnemyEntered(civilian);
    ASSERT_EQ(sensor->DetectedCount(), 2u);
}

void LeapsOn(CrowdRoomTest&, Enemy& police, Enemy&, Infested& infested) {
    police.TryInfestMe(infested);
    ASSERT_EQ(police.JumpedInfesteds().back(), &infested);
}

const FirstContactCase kFirstContacts[] = {
    {"its first hit", &Hit},
    {"the humans' sensors list it", &SeenByBoth},
    {"its sensor lists the humans", &SeesBoth},
    {"it leaps onto a human", &LeapsOn},
};

TEST_F(CrowdRoomTest, AnInfestedsFirstContactsAllocateNothingOnceTheLevelHasStarted) {
    for (const FirstContactCase& c : kFirstContacts) {
        SCOPED_TRACE(c.name);
        Infested* warm = TakeInfested(Vec3(-4, 0, 0));
        Infested* fresh = TakeInfested(Vec3(4, 0, 0));
        ASSERT_NE(warm, nullptr);
        ASSERT_NE(fresh, nullptr);
        Frames(1);
        c.meet(*this, *police, *civilian, *warm);
        EXPECT_EQ(Allocated([&] { c.meet(*this, *police, *civilian, *fresh); }), 0u);
    }
}

TEST_F(CrowdRoomTest, AnInfestedThePoolMakesAfterTheStartGetsItsRoomToo) {
    // The pool's Strong records are all handed out first: the next one is made in play.
    std::vector<Infested*> taken;
    while (pool->Pool(InfestedType::Strong)->FreeCount() > 0)
        taken.push_back(TakeInfested(Vec3(-4, 0, 0), InfestedType::Strong));
    ASSERT_GE(taken.size(), 1u);
    Infested* made = TakeInfested(Vec3(4, 0, 0), InfestedType::Strong);
    ASSERT_NE(made, nullptr);
    Frames(1);
    SeesBoth(*this, *police, *civilian, *taken.front());
    EXPECT_EQ(Allocated([&] { SeesBoth(*this, *police, *civilian, *made); }), 0u);
}

}  // namespace
}  // namespace horde::testing
