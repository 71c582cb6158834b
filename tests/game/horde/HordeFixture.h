#pragma once

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/fx/MeshRenderer.h"
#include "game/horde/EnemyLocator.h"
#include "game/horde/Infested.h"
#include "game/horde/InfestedSettings.h"
#include "game/merge/InfestedPool.h"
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

}  // namespace horde::testing
