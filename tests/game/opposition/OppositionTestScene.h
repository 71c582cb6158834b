#pragma once

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/horde/IDamageable.h"
#include "game/opposition/Bullet.h"
#include "game/opposition/BulletPool.h"
#include "game/opposition/BulletSettings.h"

namespace horde::testing {

// Something bullets can hurt: a trigger sphere with hit points.
class DamageDummy : public Component, public IDamageable {
    HORDE_COMPONENT(DamageDummy)
public:
    bool IsAlive() const override { return hitPoints > 0; }
    void TakeDamage(int damage) override {
        hitPoints -= damage;
        ++hits;
    }
    int hitPoints = 100;
    int hits = 0;
};

// A bullet template as content builds it: a gravity-free rigid body, a solid sphere, trail particles.
// Bullets fly on their own layer, which does not collide with itself (as in content/build.json).
inline constexpr int kBulletLayer = 11;

inline std::shared_ptr<Prefab> BulletTemplate(const char* name = "Bullet") {
    Physics::IgnoreLayerCollision(kBulletLayer, kBulletLayer);
    return Prefab::FromBuilder(name, [](GameObject& root) {
        root.SetLayer(kBulletLayer);
        root.AddComponent<Rigidbody>()->SetUseGravity(false);
        auto* sphere = root.AddComponent<SphereCollider>();
        sphere->SetRadius(0.1f);
        GameObject* trail = GameObject::Create("Trail", &root.transform());
        auto* particles = trail->AddComponent<ParticleSystem>();
        root.AddComponent<Bullet>()->SetParts(particles, sphere);
    });
}

inline std::shared_ptr<BulletSettings> BulletRecord(BulletType type, int amountInPool, float cooldown = 0.5f,
                                                    float speed = 10.0f, float flyTime = 1.0f,
                                                    int damage = 3) {
    auto record = std::make_shared<BulletSettings>();
    record->Prefab = BulletTemplate();
    record->Type = type;
    record->Damage = damage;
    record->Cooldown = cooldown;
    record->Speed = speed;
    record->FlyTime = flyTime;
    record->AmountInPool = amountInPool;
    return record;
}

// A bullet pool on a new object under `parent`, created (woken) with these records.
inline BulletPool* MakeBulletPool(std::vector<std::shared_ptr<const BulletSettings>> records,
                                  Transform* parent = nullptr) {
    // The records must be in place before Awake, as content sets them.
    World& world = Engine::Current().world();
    world.BeginBatch();
    GameObject* object = GameObject::Create("BulletPool", parent);
    auto* pool = object->AddComponent<BulletPool>();
    pool->SetAllBulletSettings(std::move(records));
    world.EndBatch();
    return pool;
}

}  // namespace horde::testing
