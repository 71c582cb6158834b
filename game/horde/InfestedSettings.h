#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Prefab.h"
#include "game/horde/InfestedType.h"

namespace horde {

// The numbers of one infested type (a settings record, content/settings/Infested_<Type>.json). The infested
// pool makes CountInPool copies of Prefab in advance and configures each once from this record. Every number
// is designer-set: those left at 0 here would give an unusable infested, so a file must set them.
struct InfestedSettings {
    // The infested template the pool copies; empty until the template is named.
    std::shared_ptr<::horde::Prefab> Prefab;
    InfestedType Type = InfestedType::Weak;
    // World units: the sphere in which the infested notices enemies.
    float AttackRadius = 0.0f;
    // Seconds one attack lasts.
    float AttackTime = 0.0f;
    // Hit points one attack takes from an enemy.
    int Damage = 0;
    int HitPoints = 0;
    int CountInPool = 0;
    // How fast it closes in on its follow point; one type's Speed is also the anchor's, in world units per
    // second. An integer as designers set it; the infested reads it as a float.
    int Speed = 0;
    // Seconds it stands still after an attack.
    float WaitAfterAttackTime = 0.0f;

    static void Describe(Fields<InfestedSettings>& f);
    // Refuses a record that leaves a required number at its unusable default.
    static std::optional<std::string> Validate(const InfestedSettings& settings);
};

}  // namespace horde
