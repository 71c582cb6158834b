/*
 * Drives a small tree of particle systems in fixed steps of 1/60 s and checks when each system
 * plays, emits, stops and empties. A test sets rates and lifetimes, calls the parent, steps with
 * Frames and then compares particle counts and call counters with figures worked out by hand. The
 * tree is built anew before each test, so counters start from zero.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "bench/AllocationCounter.h"
#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "tests/support/EngineFixture.h"

namespace horde {
namespace {

class ParticleSystemTest : public testing::EngineFixture {
protected:
    // parent -> child -> grandchild, plus an inactive child: the trail effect of a bullet with its
    // sub-effects.
    void SetUp() override {
        GameObject* p = Make("effect");
        parent = p->AddComponent<ParticleSystem>();
        GameObject* c = Make("sparks", &p->transform());
        child = c->AddComponent<ParticleSystem>();
        grandchild = Make("smoke", &c->transform())->AddComponent<ParticleSystem>();
        GameObject* off = Make("unused", &p->transform());
        inactive = off->AddComponent<ParticleSystem>();
        off->SetActive(false);
    }
    ParticleSystem* parent = nullptr;
    ParticleSystem* child = nullptr;
    ParticleSystem* grandchild = nullptr;
    ParticleSystem* inactive = nullptr;
};

TEST_F(ParticleSystemTest, PlayAndStopReachTheChildrenOnlyWhenAsked) {
    parent->Play(false);
    EXPECT_TRUE(parent->isPlaying());
    EXPECT_FALSE(child->isPlaying());

    parent->Play();
    // The inactive child is expected to play too: a call that includes the children does not skip
    // objects that are switched off.
    for (ParticleSystem* s : {parent, child, grandchild, inactive}) EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(parent->calls().play, 2);
    // Play(false) passed the grandchild by, so it counts only the second call, while the parent
    // counts both.
    EXPECT_EQ(grandchild->calls().play, 1);
    Frames(30);
    EXPECT_GT(grandchild->particleCount(), 0);

    parent->Stop(false);
    EXPECT_FALSE(parent->isPlaying());
    EXPECT_TRUE(child->isPlaying());

    parent->Stop(true, true);
    for (ParticleSystem* s : {parent, child, grandchild}) {
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(s->particleCount(), 0);
        EXPECT_TRUE(s->isStopped());
    }
    EXPECT_EQ(child->calls().stop, 1);
    // The counter goes up on every call, even though the parent had already been stopped by
    // Stop(false).
    EXPECT_EQ(parent->calls().stop, 2);
}

TEST_F(ParticleSystemTest, TheFirstPlayAllocatesNothingForTheSlotsComeWithTheSystem) {
    // Another effect plays first: finding the systems below one learns their type once per program.
    GameObject* other = Make("other");
    other->AddComponent<ParticleSystem>();
    Make("its sparks", &other->transform())->AddComponent<ParticleSystem>();
    other->GetComponent<ParticleSystem>()->Play();
    const uint64_t before = bench::Allocations();
    parent->Play();
    EXPECT_EQ(bench::Allocations() - before, 0u);
    EXPECT_TRUE(grandchild->isPlaying());
}

TEST_F(ParticleSystemTest, StoppingWithoutClearLetsTheParticlesDieOut) {
    parent->emission().rateOverTime = 20;
    parent->main().startLifetime = 0.5f;
    parent->Play(false);
    // 60 frames are 1 s, twice the lifetime, so births and deaths balance before the count is
    // read.
    Frames(60);
    EXPECT_EQ(parent->particleCount(), 10);  // 20 per second living 0.5 s
    parent->Stop(false);
    EXPECT_FALSE(parent->isPlaying());
    // Between Stop and the death of the last particle a system is neither playing nor stopped.
    EXPECT_FALSE(parent->isStopped());
    EXPECT_TRUE(parent->IsAlive());
    Frames(15);
    EXPECT_GT(parent->particleCount(), 0);
    EXPECT_LT(parent->particleCount(), 10);
    // 15 + 16 = 31 frames, one more than the 0.5 s lifetime, so even the youngest particle has
    // died.
    Frames(16);
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_TRUE(parent->isStopped());
}

TEST_F(ParticleSystemTest, BurstsAndRateFollowTheCycle) {
    ParticleSystem& s = *parent;
    s.main().duration = 1;
    s.main().loop = false;
    s.main().startLifetime = 3;
    s.emission().rateOverTime = 10;
    s.emission().burstCount = 5;
    s.Play(false);
    Frames(1);
    EXPECT_EQ(s.particleCount(), 5);  // the burst at time 0; 1/6 particle of rate owed
    Frames(59);
    // 5 from the burst plus 10 per second over 1 s; with a lifetime of 3 s none has died yet.
    EXPECT_EQ(s.particleCount(), 15);
    EXPECT_FALSE(s.isEmitting());  // one cycle and done
    EXPECT_TRUE(s.isPlaying());    // until its particles are gone
    Frames(60 * 3);
    EXPECT_EQ(s.particleCount(), 0);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(ParticleSystemTest, TheParticleLimitHoldsAndEmitWorksWhileStopped) {
    parent->main().maxParticles = 8;
    parent->Emit(5);
    EXPECT_FALSE(parent->isPlaying());
    EXPECT_EQ(parent->particleCount(), 5);
    parent->Emit(5);
    EXPECT_EQ(parent->particleCount(), 8);
    EXPECT_EQ(parent->calls().emit, 2);
    // Counts what was asked for, 5 + 5, though only 3 of the second five fitted under the limit of
    // 8.
    EXPECT_EQ(parent->calls().emitted, 10);
    Frames(61);  // lifetime 1 s
    EXPECT_EQ(parent->particleCount(), 0);
}

TEST_F(ParticleSystemTest, ClearKeepsPlayingAndDeactivationStops) {
    parent->Play();
    Frames(30);
    parent->Clear(false);
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_GT(child->particleCount(), 0);
    EXPECT_TRUE(parent->isPlaying());
    EXPECT_EQ(parent->calls().clear, 1);
    child->gameObject().SetActive(false);
    EXPECT_FALSE(child->isPlaying());
    EXPECT_FALSE(grandchild->isPlaying());
    // Deactivating the child reaches the system below it and drops its particles at once, unlike a
    // Stop without clear.
    EXPECT_EQ(grandchild->particleCount(), 0);
}

TEST_F(ParticleSystemTest, PlayOnAwakeStartsWhenEnabled) {
    GameObject* o = Make("auto");
    // Switched off before the component is added, so that playOnAwake is already set when the
    // system is first enabled.
    o->SetActive(false);
    ParticleSystem* s = o->AddComponent<ParticleSystem>();
    s->main().playOnAwake = true;
    EXPECT_FALSE(s->isPlaying());
    o->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
}

}  // namespace
}  // namespace horde
