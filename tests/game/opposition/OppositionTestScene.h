/*
 * Builds the objects that opposition tests act on, without loading shipped content. BulletTemplate
 * supplies the prefab for BulletRecord, and records made that way are handed to MakeBulletPool;
 * MakeHuman assembles an armed Enemy or an unarmed Civilian from HumanOptions. DamageDummy and
 * FakeInfested sit at the receiving end and count what is done to them, so a test can read the
 * outcome from their public fields. Both Make functions work inside a world batch, because their
 * components must find their settings when they wake.
 */
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Text.h"
#include "game/horde/IDamageable.h"
#include "game/horde/IInfested.h"
#include "game/opposition/Bullet.h"
#include "game/opposition/BulletPool.h"
#include "game/opposition/BulletSettings.h"
#include "game/opposition/Civilian.h"
#include "game/opposition/Enemy.h"
#include "game/opposition/EnemyGun.h"
#include "game/opposition/InfestedLocator.h"

namespace horde::testing {

// Something bullets can hurt: a trigger sphere with hit points.
class DamageDummy : public Component, public IDamageable {
    HORDE_COMPONENT(DamageDummy)
public:
    // Hit points are not clamped, so they can go below zero. With damage 3, the dummy still lives
    // after 33 hits (100 - 99 = 1) and is dead after the 34th, at -2.
    bool IsAlive() const override { return hitPoints > 0; }
    void TakeDamage(int damage) override {
        hitPoints -= damage;
        // Counts hits on a dead dummy too, so a test can tell a second hit from a single one.
        ++hits;
    }
    int hitPoints = 100;
    int hits = 0;
};

// A bullet template as content builds it: a gravity-free rigid body, a solid sphere, trail particles.
// Bullets fly on their own layer, which does not collide with itself (as in content/build.json).
inline constexpr int kBulletLayer = 11;

inline std::shared_ptr<Prefab> BulletTemplate(const char* name = "Bullet") {
    // Runs on every call, so a test that makes a template needs no layer set-up of its own.
    Physics::IgnoreLayerCollision(kBulletLayer, kBulletLayer);
    return Prefab::FromBuilder(name, [](GameObject& root) {
        root.SetLayer(kBulletLayer);
        root.AddComponent<Rigidbody>()->SetUseGravity(false);
        auto* sphere = root.AddComponent<SphereCollider>();
        sphere->SetRadius(0.1f);
        GameObject* trail = GameObject::Create("Trail", &root.transform());
        auto* particles = trail->AddComponent<ParticleSystem>();
        // Added last because it is handed pointers to the trail particles and the sphere, which
        // must exist by then.
        root.AddComponent<Bullet>()->SetParts(particles, sphere);
    });
}

// Each call builds a template of its own, so two records never share a prefab. The pool size has
// no default: every caller has to choose it.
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
    // The pool wakes here, with its records already set, so the caller gets one that is ready to
    // use.
    world.EndBatch();
    return pool;
}

// An attacker as the enemy sees it: records what the enemy does to it.
class FakeInfested : public Component, public IInfested {
    HORDE_COMPONENT(FakeInfested)
public:
    // Nothing in this class raises either event; they only give the enemy something to subscribe
    // to.
    EventView<MergeCell*> MergeCellEnter() override { return _enter; }
    EventView<MergeCell*> MergeCellExit() override { return _exit; }
    bool IsAlive() const override { return !killed; }
    int Damage() const override { return damage; }
    float AttackTime() const override { return attackTime; }
    InfestedType Type() const override { return type; }
    // Creates nothing. Only the latest position is kept and the rotation is dropped, so check the
    // count as well when more than one spawn is possible.
    void SpawnNewInfested(const Vec3& position, const Quat&) override {
        ++spawns;
        spawnedAt = position;
    }
    void TakeLethalDamage() override {
        killed = true;
        // The flag looks the same after one kill or two; this count tells them apart.
        ++lethalHits;
    }
    void SetByMerge(const Vec3&, bool) override {}
    Transform& GetTransform() override { return transform(); }

    int damage = 1;
    float attackTime = 1.0f;
    InfestedType type = InfestedType::Weak;
    bool killed = false;
    int lethalHits = 0;
    int spawns = 0;
    Vec3 spawnedAt{0};

private:
    Event<MergeCell*> _enter;
    Event<MergeCell*> _exit;
};

// The bullet type matters only for an armed human, since an unarmed one gets no gun. The sensor
// and retreat settings apply to both kinds.
struct HumanOptions {
    bool armed = true;
    int hitPoints = 3;
    int money = 10;
    float sensorRadius = 6.0f;
    float retreatDistance = 2.0f;
    bool runNearZombies = true;
    BulletType bulletType = BulletType::Police;
    Vec3 position{0};
};

// A human built as its content template is: locator sphere, spawn point, agent, animator, money label, body
// and, when armed, a gun with its muzzle. Woken only once every part is in place.
inline Enemy* MakeHuman(const HumanOptions& o, Transform* parent = nullptr) {
    World& world = Engine::Current().world();
    world.BeginBatch();
    GameObject* root = GameObject::Create(o.armed ? "Enemy" : "Civilian", parent);
    root->transform().SetPosition(o.position);
    auto* agent = root->AddComponent<NavMeshAgent>();
    auto* animator = root->AddComponent<Animator>();
    GameObject* sensor = GameObject::Create("Sensor", &root->transform());
    auto* sphere = sensor->AddComponent<SphereCollider>();
    sphere->SetIsTrigger(true);
    sphere->SetRadius(o.sensorRadius);
    auto* locator = sensor->AddComponent<InfestedLocator>();
    locator->SetRetreatDistance(o.retreatDistance);
    locator->SetIsRunNearZombies(o.runNearZombies);
    GameObject* spawn = GameObject::Create("SpawnPoint", &root->transform());
    spawn->transform().SetLocalPosition(Vec3(0, 0, 0.5f));
    GameObject* canvas = GameObject::Create("MoneyCanvas", &root->transform());
    canvas->transform().SetLocalPosition(Vec3(0, 2.5f, 0));
    auto* label = canvas->AddComponent<Text>();
    GameObject* body = GameObject::Create("Body", &root->transform());
    if (o.armed) {
        // The muzzle hangs under the body, the transform that is handed over for scaling, so it
        // follows the body's scale. The sensor, spawn point and canvas are siblings of the body
        // and keep their own size.
        GameObject* muzzle = GameObject::Create("Muzzle", &body->transform());
        muzzle->transform().SetLocalPosition(Vec3(0, 1, 0.5f));
        auto* gun = root->AddComponent<EnemyGun>();
        gun->SetBulletType(o.bulletType);
        gun->SetMuzzle(&muzzle->transform());
    }
    Enemy* enemy = o.armed ? root->AddComponent<Enemy>() : root->AddComponent<Civilian>();
    if (!o.armed) {
        GameObject* fear = GameObject::Create("Fear", &root->transform());
        // The cast holds because this branch runs only when the line above created a Civilian.
        static_cast<Civilian*>(enemy)->SetFearParticles(fear->AddComponent<ParticleSystem>());
    }
    Enemy::Parts parts;
    parts.animator = animator;
    parts.locator = locator;
    parts.infestedSpawnPoint = &spawn->transform();
    parts.agent = agent;
    parts.moneyView = label;
    parts.moneyCanvas = &canvas->transform();
    parts.transformToScale = &body->transform();
    enemy->SetParts(parts);
    enemy->SetStartHitPoints(o.hitPoints);
    enemy->SetMoneyForEnemyElimination(o.money);
    // Waking any earlier would let the components start before SetParts and the hit point and
    // money settings have been applied.
    world.EndBatch();
    return enemy;
}

}  // namespace horde::testing
