#pragma once

#include <memory>
#include <vector>

#include "engine/camera/FramingTransposer.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuildInput.h"
#include "game/horde/EnemyLocator.h"
#include "game/horde/Infested.h"
#include "game/horde/InfestedPool.h"
#include "game/horde/InfestedSettings.h"
#include "game/horde/TouchInput.h"
#include "game/horde/Unit.h"
#include "game/horde/UnitMovement.h"
#include "game/views/EmissionChangeView.h"
#include "game/views/HpBarView.h"
#include "tests/support/EngineFixture.h"

namespace horde::testing {

// A code-built infested template with every part the content template has (bar, flash, sensor, outline,
// effects), and records for it.
inline std::shared_ptr<Prefab> MakeInfestedTemplate() {
    return Prefab::FromBuilder("Infested", [](GameObject& root) {
        root.AddComponent<NavMeshAgent>();
        Animator* animator = root.AddComponent<Animator>();
        GameObject* body = GameObject::Create("Body", &root.transform());
        Outline* outline = body->AddComponent<Outline>();
        outline->SetEnabled(false);
        MeshRenderer* mesh = body->AddComponent<MeshRenderer>();
        EmissionChangeView* flash = body->AddComponent<EmissionChangeView>();
        flash->SetReferences(mesh, Color(1, 0, 0, 1), 0.1f);
        GameObject* sensor = GameObject::Create("Sensor", &root.transform());
        SphereCollider* trigger = sensor->AddComponent<SphereCollider>();
        trigger->SetIsTrigger(true);
        EnemyLocator* locator = sensor->AddComponent<EnemyLocator>();
        GameObject* bar = GameObject::Create("HpBar", &root.transform());
        HpBarView* barView = bar->AddComponent<HpBarView>();
        GameObject* barBase = GameObject::Create("Base", &bar->transform());
        Image* fill = barBase->AddComponent<Image>();
        barView->SetReferences(fill, barBase);
        GameObject* hideIcon = GameObject::Create("HideIcon", &root.transform());
        hideIcon->SetActive(false);
        GameObject* spawn = GameObject::Create("Spawn", &root.transform());
        ParticleSystem* spawnParticle = spawn->AddComponent<ParticleSystem>();
        GameObject* death = GameObject::Create("Death", &root.transform());
        ParticleSystem* deathParticles = death->AddComponent<ParticleSystem>();
        GameObject* shoot = GameObject::Create("ShootTarget", &root.transform());
        Infested* infested = root.AddComponent<Infested>();
        Infested::Parts parts;
        parts.spawnParticle = spawnParticle;
        parts.hpBarView = barView;
        parts.emissionChangeView = flash;
        parts.animator = animator;
        parts.triggerOfEnemyLocator = trigger;
        parts.deathParticles = deathParticles;
        parts.hideIcon = hideIcon;
        parts.outline = outline;
        parts.transformToRescale = &body->transform();
        parts.shootTarget = &shoot->transform();
        parts.enemyLocator = locator;
        infested->SetParts(parts);
    });
}

inline std::shared_ptr<const InfestedSettings> MakeSettings(InfestedType type, int hitPoints, int countInPool,
                                                            std::shared_ptr<Prefab> prefab) {
    auto s = std::make_shared<InfestedSettings>();
    s->Prefab = std::move(prefab);
    s->Type = type;
    s->AttackRadius = 3;
    s->AttackTime = 1;
    s->Damage = 1 + static_cast<int>(type);
    s->HitPoints = hitPoints;
    s->CountInPool = countInPool;
    s->Speed = 5;
    s->WaitAfterAttackTime = 0.5f;
    return s;
}

// An infested pool with a Weak and a Strong pool, made in advance.
inline InfestedPool* MakePool(int weakCount = 2, int strongCount = 1) {
    auto prefab = MakeInfestedTemplate();
    // Built through a template so that the records are set before the pool wakes.
    auto poolTemplate = Prefab::FromBuilder("InfestedPool", [&](GameObject& root) {
        root.AddComponent<InfestedPool>()->SetSettings(
            {MakeSettings(InfestedType::Weak, 3, weakCount, prefab),
             MakeSettings(InfestedType::Strong, 12, strongCount, prefab)});
    });
    return poolTemplate->Instantiate()->GetComponent<InfestedPool>();
}

// A walkable field (30 wide, 60 long from z = -10), the level's touch reader, an infested pool (8 Weak,
// 2 Strong) and, on demand, a unit with its camera.
class HordeFixture : public EngineFixture {
protected:
    HordeFixture() { BuildWorld(); }

    // The field, the touch reader and the pool in the current engine (again after RestartEngine).
    void BuildWorld() {
        NavMeshBuildInput ground;
        ground.groundBoxes.push_back(NavMeshBox{Vec3(0, -0.5f, 20), Vec3(30, 1, 60), math::Identity()});
        EXPECT_TRUE(engine->Service<NavMesh>().Build(ground));
        input = Make("TouchInput")->AddComponent<TouchInput>();
        pool = MakePool(8, 2);
    }

    // A unit at the origin with `points` follow points in a row behind it (point i at x = i - points / 2,
    // z = -1), its camera at `startCameraDistance`; its mover's first update has run.
    Unit* MakeUnit(int points, float startCameraDistance = 10, float maxCameraDistance = 20,
                   float maxInfestedsDistance = 8) {
        GameObject* cameraObject = Make("UnitCamera");
        framing = cameraObject->AddComponent<FramingTransposer>();
        framing->SetCameraDistance(startCameraDistance);
        VirtualCamera* camera = cameraObject->AddComponent<VirtualCamera>();
        auto speed = std::make_shared<InfestedSettings>(*MakeSettings(InfestedType::Weak, 3, 0, nullptr));
        speed->Speed = 5;
        auto unitTemplate = Prefab::FromBuilder("Unit", [&](GameObject& root) {
            root.AddComponent<NavMeshAgent>();
            root.AddComponent<UnitMovement>()->SetSettings(speed);
            std::vector<Ref<Transform>> slots;
            for (int i = 0; i < points; ++i) {
                GameObject* slot = GameObject::Create("Slot", &root.transform());
                slot->transform().SetLocalPosition(Vec3(static_cast<float>(i - points / 2), 0, -1));
                slots.emplace_back(&slot->transform());
            }
            root.AddComponent<Unit>()->SetReferences(pool, camera, maxCameraDistance, maxInfestedsDistance,
                                                     std::move(slots));
        });
        unit = unitTemplate->Instantiate()->GetComponent<Unit>();
        movement = unit->unitMovement();
        Frames(1);
        return unit;
    }

    // `count` infested of `type` taken from the pool, standing at `where`.
    std::vector<Infested*> Take(int count, InfestedType type = InfestedType::Weak,
                                Vec3 where = Vec3(0, 0, -2)) {
        std::vector<Infested*> out;
        for (int i = 0; i < count; ++i) {
            Infested* infested = pool->Take(type);
            infested->SetByMerge(where, false);
            out.push_back(infested);
        }
        return out;
    }

    TouchInput* input = nullptr;
    InfestedPool* pool = nullptr;
    Unit* unit = nullptr;
    UnitMovement* movement = nullptr;
    FramingTransposer* framing = nullptr;
};

}  // namespace horde::testing
