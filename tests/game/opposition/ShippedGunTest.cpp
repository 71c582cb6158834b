// The shots of the shipped armed humans and the shipped bullets: which way they fly and whether a bullet
// that comes back from its pool still hits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/physics/Rigidbody.h"
#include "game/opposition/Bullet.h"
#include "game/opposition/EnemyGun.h"
#include "tests/game/ShippedWorld.h"

namespace horde::testing {
namespace {

class ShippedGunTest : public ShippedWorldFixture {
protected:
    // The one bullet in flight, or nullptr.
    static Bullet* Flying() {
        Bullet* flying = nullptr;
        for (Bullet* bullet : FindObjectsOfType<Bullet>())
            if (bullet->IsFlying()) {
                EXPECT_EQ(flying, nullptr) << "one bullet at a time in these cases";
                flying = bullet;
            }
        return flying;
    }
};

// Each armed human, facing world forward, shoots an infested standing ahead, behind or beside it: the first
// bullet leaves from the muzzle and flies at its kind's speed straight at the point the humans aim at.
TEST_F(ShippedGunTest, TheFirstShotFliesFromTheMuzzleStraightAtItsTarget) {
    struct Case {
        const char* where;
        Vec3 offset;  // of the infested from the shooter
    };
    const Case cases[] = {
        {"ahead", Vec3(0, 0, 7)},
        {"behind", Vec3(0, 0, -7)},
        {"to the right", Vec3(7, 0, 0)},
        {"behind on the left", Vec3(-5, 0, -5)},
    };
    for (const char* armed : {"Enemy_Police", "Enemy_SWAT", "Enemy_Military", "Enemy_Tutorial"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(armed) + ", target " + c.where);
            RestartEngine();
            BuildWorld();
            Enemy* shooter = MakeHuman(armed, Vec3(0, 0, 5));
            ASSERT_NE(shooter->gun(), nullptr);
            Infested* target = TakeInfested(shooter->transform().position() + c.offset);
            ASSERT_TRUE(FramesUntil([&] { return shooter->gun()->ShotsFired() > 0; }, 120))
                << "it never fired";
            Bullet* bullet = Flying();
            ASSERT_NE(bullet, nullptr);
            const Vec3 aim = target->ShootTarget()->position();
            const Vec3 from = bullet->transform().position();
            const Vec3 toTarget = glm::normalize(aim - from);
            const float speed = bullet->Settings()->Speed;

            // Velocity is imposed at the next physics step; read it after one.
            Seconds(0.05);
            const Vec3 velocity = bullet->GetComponent<Rigidbody>()->velocity();
            EXPECT_NEAR(glm::length(velocity), speed, 1e-3f);
            EXPECT_GT(glm::dot(glm::normalize(velocity), toTarget), 0.999f) << "flies toward its target";
            EXPECT_GT(glm::dot(bullet->transform().forward(), toTarget), 0.999f) << "and points that way";
            const float closed = glm::length(aim - from) - glm::length(aim - bullet->transform().position());
            EXPECT_GT(closed, speed * 0.02f) << "it came closer";
        }
}

// A pool of one bullet fired twice at an infested: the bullet that came back from the pool hits as the first
// shot did (its collider is switched off while it shrinks back and must be on again for the next flight).
TEST_F(ShippedGunTest, ABulletReusedFromAPoolOfOneHitsASecondTime) {
    auto record = std::make_shared<BulletSettings>(*content().Record<BulletSettings>("Bullet_Police"));
    record->AmountInPool = 1;
    BulletPool* one = MakeBulletPool({record});
    Infested* target = TakeInfested(Vec3(0, 0, 0));
    GameObject* muzzle = Make("Muzzle");
    muzzle->transform().SetPosition(Vec3(0, 1.1f, -5));
    const int hitPoints = target->CurrentHitPoints();
    Bullet* first = nullptr;
    for (int shot = 1; shot <= 2; ++shot) {
        SCOPED_TRACE(shot);
        Bullet* bullet = one->Take(BulletType::Police);
        ASSERT_NE(bullet, nullptr);
        if (!first) first = bullet;
        EXPECT_EQ(bullet, first) << "the same bullet again";
        bullet->Shoot(muzzle->transform(), Vec3(0, 0, 1));
        Seconds(0.5);  // 5 units at 20 per second, then the start of its shrink
        EXPECT_EQ(target->CurrentHitPoints(), hitPoints - shot * record->Damage) << "hit";
        Seconds(0.5);
        EXPECT_EQ(one->FreeCount(BulletType::Police), 1u) << "back in the pool";
    }
    EXPECT_EQ(one->MadeCount(BulletType::Police), 1u);
}

}  // namespace
}  // namespace horde::testing
