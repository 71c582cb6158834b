/*
 * Fires pooled bullets at dummies, walls and empty space, and drives an enemy's gun from its Shoot
 * call to its shots. A bullet is taken from the pool, flies from the muzzle until it hits
 * something or its flight time ends, then shrinks for 0.35 s and returns, so the tests wait out
 * both times before they count free bullets. The gun tests reuse that scene and add an enemy, its
 * muzzle and a target. The last two check which pool a gun finds while an old level is being
 * destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "game/opposition/EnemyGun.h"
#include "tests/game/opposition/OppositionTestScene.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LogCapture.h"

namespace horde::testing {
namespace {

class BulletTest : public EngineFixture {
protected:
    // A muzzle at the origin, 1 m up, looking along +Z.
    BulletTest() {
        muzzle = Make("Muzzle");
        muzzle->transform().SetPosition(Vec3(0, 1, 0));
    }
    // Takes a bullet and shoots it at once. The bullet belongs to the pool, which hands it out
    // again after its return, so the pointer stands for this shot only until then.
    Bullet* Fire(BulletPool& pool, const Vec3& direction, BulletType type = BulletType::Police) {
        Bullet* bullet = pool.Take(type);
        EXPECT_NE(bullet, nullptr);
        // EXPECT_NE records a failure but carries on, so a null bullet must be kept from being
        // used.
        if (bullet) bullet->Shoot(muzzle->transform(), direction);
        return bullet;
    }
    // The sphere has a radius of 0.5, so its near side is half a metre before the given position.
    // With trigger false it becomes a solid body.
    DamageDummy* Dummy(const Vec3& position, bool trigger = true) {
        GameObject* o = Make("Dummy");
        o->transform().SetPosition(position);
        auto* sphere = o->AddComponent<SphereCollider>();
        sphere->SetRadius(0.5f);
        sphere->SetIsTrigger(trigger);
        return o->AddComponent<DamageDummy>();
    }
    GameObject* muzzle = nullptr;
};

TEST_F(BulletTest, PoolGrowsForAThirdBulletInFlightAndKeepsItAfterwards) {
    // The record holds the kind, the number made in advance, the gun's cooldown, the speed in m/s
    // and the flight time in seconds. A further argument, where given, is the damage.
    BulletPool* pool = MakeBulletPool({BulletRecord(BulletType::Police, 2, 0.5f, 10.0f, 0.2f)});
    EXPECT_EQ(pool->FreeCount(BulletType::Police), 2u);
    Bullet* a = Fire(*pool, Vec3(0, 0, 1));
    Bullet* b = Fire(*pool, Vec3(1, 0, 0));
    Bullet* c = Fire(*pool, Vec3(-1, 0, 0));
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(pool->MadeCount(BulletType::Police), 3u) << "the third shot makes a new bullet";
    EXPECT_EQ(pool->FreeCount(BulletType::Police), 0u);
    // 0.2 s of flight and 0.35 s of shrinking are over at about 0.55 s.
    Seconds(1.0);
    EXPECT_EQ(pool->FreeCount(BulletType::Police), 3u) << "the new bullet joins the pool when it returns";
    EXPECT_FALSE(c->gameObject().activeSelf());
    // The free bullets work as a stack. The three return in the order they were fired, which
    // leaves c on top.
    EXPECT_EQ(pool->Take(BulletType::Police), c) << "last returned, first out";
}

TEST_F(BulletTest, FliesStraightAtConstantSpeedForItsFlightTime) {
    BulletPool* pool = MakeBulletPool({BulletRecord(BulletType::Police, 1, 0.5f, 10.0f, 0.5f)});
    Bullet* bullet = Fire(*pool, Vec3(0, 0, 1));
    Seconds(0.3);
    const Vec3 p = bullet->transform().position();
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.y, 1.0f, 1e-4f);
    // 10 m/s, within one physics step of the elapsed time.
    EXPECT_NEAR(p.z, 3.0f, 10.0f * Time::fixedDeltaTime() + 1e-3f);
    EXPECT_TRUE(bullet->IsFlying());
    // At 0.49 s the bullet is just short of its 0.5 s and 4.9 m out.
    Seconds(0.19);
    EXPECT_NEAR(bullet->transform().position().z, 4.9f, 10.0f * Time::fixedDeltaTime() + 1e-3f);
    Seconds(0.11);
    EXPECT_FALSE(bullet->IsFlying()) << "0.5 s of flight is over";
    // The bullet stays active while it shrinks and reaches the pool only at about 0.85 s.
    EXPECT_TRUE(bullet->IsReturning());
    Seconds(0.4);
    EXPECT_FALSE(bullet->gameObject().activeSelf()) << "back in the pool after the 0.35 s shrink";
}

TEST_F(BulletTest, ZeroDirectionStaysAtTheMuzzleAndReturnsAfterItsFlightTime) {
    BulletPool* pool = MakeBulletPool({BulletRecord(BulletType::Police, 1, 0.5f, 10.0f, 0.5f)});
    Bullet* bullet = Fire(*pool, Vec3(0));
    Seconds(0.45);
    EXPECT_TRUE(bullet->IsFlying());
    // A zero vector has no direction to normalise. If that produced NaN, this check would fail
    // too, since no comparison with NaN holds.
    EXPECT_NEAR(glm::length(bullet->transform().position() - Vec3(0, 1, 0)), 0.0f, 1e-5f);
    Seconds(0.1);
    EXPECT_FALSE(bullet->IsFlying());
    Seconds(0.4);
    EXPECT_EQ(pool->FreeCount(BulletType::Police), 1u);
}

TEST_F(BulletTest, HurtsTheFirstDamageableTriggerOnceAndPassesThroughOtherTriggers) {
    // 2 s at 10 m/s would carry the bullet 20 m, so if it stops before 5 m, a hit stopped it. The
    // last argument is the damage of 3.
    BulletPool* pool = MakeBulletPool({BulletRecord(BulletType::Police, 2, 0.5f, 10.0f, 2.0f, 3)});
    // A sensor in the way (a trigger without anything damageable), then two dummies in a row.
    GameObject* sensor = Make("Sensor");
    sensor->transform().SetPosition(Vec3(0, 1, 2));
    auto* sphere = sensor->AddComponent<SphereCollider>();
    sphere->SetIsTrigger(true);
    sphere->SetRadius(0.5f);
    DamageDummy* first = Dummy(Vec3(0, 1, 5));
    // The spheres span 4.5 to 5.5 m and 5.7 to 6.7 m, so a bullet that survived the first hit
    // would reach the second within the second of waiting.
    DamageDummy* second = Dummy(Vec3(0, 1, 6.2f));
    Bullet* bullet = Fire(*pool, Vec3(0, 0, 1));
    Seconds(1.0);
    EXPECT_EQ(first->hits, 1);
    EXPECT_EQ(first->hitPoints, 97);
    EXPECT_EQ(second->hits, 0) << "the bullet is used up by the first";
    // The bullet has already gone back to the pool, but it is only deactivated, so its last
    // position can still be read.
    EXPECT_LT(bullet->transform().position().z, 5.0f);
    EXPECT_GT(bullet->transform().position().z, 3.0f) << "it went on through the sensor";
}

TEST_F(BulletTest, ASolidDamageableBodyIsHurtToo) {
    BulletPool* pool = MakeBulletPool({BulletRecord(BulletType::Police, 1, 0.5f, 10.0f, 2.0f, 3)});
    DamageDummy* dummy = Dummy(Vec3(0, 1, 3), false);
    Bullet* bullet = Fire(*pool, Vec3(0, 0, 1));
    Seconds(1.0);
    EXPECT_EQ(dummy->hits, 1);
    EXPECT_LT(bullet->transform().position().z, 3.0f);
}

// Both bullets leave the same point in the same frame and travel together, so they reach the dummy
// in one physics step. The first hit must not use up the contact of the second.
TEST_F(BulletTest, TwoBulletsHittingOneTargetInOneStepEachDealDamage) {
    BulletPool* pool = MakeBulletPool({BulletRecord(BulletType::Police, 2, 0.5f, 10.0f, 2.0f, 3)});
    DamageDummy* dummy = Dummy(Vec3(0, 1, 3));
    Fire(*pool, Vec3(0, 0, 1));
    Fire(*pool, Vec3(0, 0, 1));
    Seconds(1.0);
    EXPECT_EQ(dummy->hits, 2);
    EXPECT_EQ(pool->FreeCount(BulletType::Police), 2u);
}

TEST_F(BulletTest, StopsAtASolidCollider) {
    BulletPool* pool = MakeBulletPool({BulletRecord(BulletType::Police, 1, 0.5f, 10.0f, 2.0f)});
    GameObject* wall = Make("Wall");
    wall->transform().SetPosition(Vec3(0, 1, 4));
    wall->AddComponent<BoxCollider>()->SetSize(Vec3(4, 4, 0.2f));
    // Stands where a bullet that passed through the wall would arrive at about 0.55 s.
    DamageDummy* behind = Dummy(Vec3(0, 1, 6));
    Bullet* bullet = Fire(*pool, Vec3(0, 0, 1));
    // The wall's face is at 3.9 m, reached at about 0.39 s. At 0.6 s the flight is over, long
    // before its 2 s limit.
    Seconds(0.6);
    EXPECT_FALSE(bullet->IsFlying());
    EXPECT_LT(bullet->transform().position().z, 4.0f);
    Seconds(1.0);
    EXPECT_EQ(behind->hits, 0);
    EXPECT_EQ(pool->FreeCount(BulletType::Police), 1u);
}

TEST_F(BulletTest, AReturnedBulletIsNotStackedTwice) {
    BulletPool* pool = MakeBulletPool({BulletRecord(BulletType::Police, 1, 0.5f, 10.0f, 2.0f)});
    Bullet* bullet = Fire(*pool, Vec3(0, 0, 1));
    int raised = 0;
    bullet->OnReturnToPool.Subscribe([&](Bullet*) { ++raised; });
    bullet->ReturnToPool();
    // This call comes while the bullet is still shrinking from the first. If both were counted,
    // the same bullet would be free twice and two later shots would share it.
    bullet->ReturnToPool();
    Seconds(0.5);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(pool->FreeCount(BulletType::Police), 1u);
}

TEST_F(BulletTest, AKindWithoutARecordCannotBeTaken) {
    BulletPool* pool = MakeBulletPool({BulletRecord(BulletType::Police, 1)});
    // Take gives null for a kind that has no record, so a caller has to check, as Fire does.
    EXPECT_EQ(pool->Take(BulletType::SWAT), nullptr);
}

// A gun on an enemy at the origin, aiming at a target 10 m ahead.
class EnemyGunTest : public BulletTest {
protected:
    // The pool is made before the closing frame, because the gun looks for it in Start. Without a
    // pool, that search is what a test wants to see fail.
    void SetUpGun(float cooldown = 0.5f, bool withPool = true) {
        if (withPool) pool = MakeBulletPool({BulletRecord(BulletType::SWAT, 4, cooldown, 40.0f, 0.1f)});
        GameObject* enemy = Make("Enemy");
        enemy->transform().SetPosition(Vec3(1, 0, 0));
        // As a child of the enemy, the muzzle turns with it. It sits at (1, 1, 0.5) in the world,
        // level with the target at (1, 1, 10).
        GameObject* gunMuzzle = Make("Muzzle", &enemy->transform());
        gunMuzzle->transform().SetLocalPosition(Vec3(0, 1, 0.5f));
        gun = enemy->AddComponent<EnemyGun>();
        gun->SetBulletType(BulletType::SWAT);
        gun->SetMuzzle(&gunMuzzle->transform());
        target = Make("Target");
        target->transform().SetPosition(Vec3(1, 1, 10));
        Frames(1);  // Start finds the pool
    }
    int Shots() const { return gun->ShotsFired(); }

    BulletPool* pool = nullptr;
    EnemyGun* gun = nullptr;
    GameObject* target = nullptr;
};

TEST_F(EnemyGunTest, FirstShotLeavesOneFrameAfterShoot) {
    SetUpGun();
    gun->Shoot(&target->transform());
    // Nothing leaves within the call itself, because the turn toward the target takes a frame
    // first.
    EXPECT_EQ(Shots(), 0);
    Frames(1);
    EXPECT_EQ(Shots(), 1);
}

TEST_F(EnemyGunTest, ShootAfterStopShootFiresOneFrameLaterWithoutWaitingOutTheCooldown) {
    // With a cooldown of 2 s, a second shot one frame after the restart cannot come from waiting
    // it out.
    SetUpGun(2.0f);
    gun->Shoot(&target->transform());
    Frames(1);
    ASSERT_EQ(Shots(), 1);
    gun->StopShoot();
    EXPECT_FALSE(gun->IsShooting());
    gun->Shoot(&target->transform());
    Frames(1);
    EXPECT_EQ(Shots(), 2);
}

TEST_F(EnemyGunTest, ShotsFollowEveryCooldownPlusUpToAnEighthOfASecond) {
    SetUpGun(0.3f);
    std::vector<double> shotTimes;
    gun->Shoot(&target->transform());
    int last = Shots();
    // 240 frames are 4 s. Even with the longest allowed gap of about 0.453 s there is room for
    // eight shots, so asking for five leaves a margin.
    for (int frame = 0; frame < 240; ++frame) {
        Frames(1);
        // One time per frame is enough, as the 0.3 s cooldown spans 18 frames and keeps two shots
        // from sharing one.
        if (Shots() > last) shotTimes.push_back(Time::time());
        last = Shots();
    }
    ASSERT_GE(shotTimes.size(), 5u);
    for (size_t i = 1; i < shotTimes.size(); ++i) {
        const double gap = shotTimes[i] - shotTimes[i - 1];
        SCOPED_TRACE(i);
        // The wait ends on the first frame past it, and the turn before each shot takes one frame.
        EXPECT_GE(gap, 0.3 - 1e-6);
        EXPECT_LE(gap, 0.3 + 0.12 + 2.0 / 60.0 + 1e-6);
    }
}

TEST_F(EnemyGunTest, TheGunTurnsItsEnemyTowardTheTargetOnTheGround) {
    SetUpGun();
    // The target lies along +X and 1 m above the enemy's origin. Aiming at its height would tilt
    // the forward vector by about 0.1 in y.
    target->transform().SetPosition(Vec3(11, 1, 0));
    gun->Shoot(&target->transform());
    Seconds(0.5);
    const Vec3 forward = gun->transform().forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-3f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-3f);
}

TEST_F(EnemyGunTest, WithoutAPoolTheGunLogsAndCannotFire) {
    // The capture has to exist before SetUpGun, since the message is written during the frame that
    // runs Start.
    LogCapture log;
    SetUpGun(0.5f, false);
    EXPECT_TRUE(log.Contains("No BulletsPool On Scene!"));
    // Shooting without a pool must get through these frames without using the null pool.
    gun->Shoot(&target->transform());
    Frames(5);
    EXPECT_EQ(gun->bulletPool(), nullptr);
}

TEST_F(EnemyGunTest, ANewLevelsGunTakesItsOwnPoolWhileTheOldLevelStillExists) {
    GameObject* oldLevel = Make("OldLevel");
    BulletPool* oldPool = MakeBulletPool({BulletRecord(BulletType::SWAT, 1)}, &oldLevel->transform());
    Frames(1);
    // The restart: the old level goes at the end of this frame, the new one is created now.
    Destroy(oldLevel);
    GameObject* newLevel = Make("NewLevel");
    GameObject* enemy = Make("Enemy", &newLevel->transform());
    // Added before its level has a pool, which works because the search waits for Start in the
    // next frame.
    auto* newGun = enemy->AddComponent<EnemyGun>();
    newGun->SetBulletType(BulletType::SWAT);
    BulletPool* newPool = MakeBulletPool({BulletRecord(BulletType::SWAT, 1)}, &newLevel->transform());
    ASSERT_NE(oldPool, newPool);
    // The new gun's Start runs in this frame. A search over the whole scene could have met the old
    // pool first; the gun has to prefer the one under its own level.
    Frames(1);
    EXPECT_EQ(newGun->bulletPool(), newPool);
}

TEST_F(EnemyGunTest, AGunWithoutAPoolInItsLevelSkipsOneThatIsGoingAway) {
    GameObject* oldLevel = Make("OldLevel");
    MakeBulletPool({BulletRecord(BulletType::SWAT, 1)}, &oldLevel->transform());
    Frames(1);
    // The pool still exists until the frame ends. A gun that took it would be left holding a pool
    // that is gone.
    Destroy(oldLevel);
    GameObject* enemy = Make("Enemy");
    auto* newGun = enemy->AddComponent<EnemyGun>();
    LogCapture log;
    Frames(1);
    EXPECT_EQ(newGun->bulletPool(), nullptr);
    EXPECT_TRUE(log.Contains("No BulletsPool On Scene!"));
}

}  // namespace
}  // namespace horde::testing
