#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/content/Fields.h"
#include "engine/core/Prefab.h"
#include "game/opposition/BulletTrailSettings.h"
#include "game/opposition/BulletType.h"

namespace horde {

// The numbers of one kind of bullet (a settings record, content/settings/Bullet_<Type>.json). The bullet pool
// keeps one pool per record, keyed by Type, with AmountInPool copies of Prefab made in advance.
// Cooldown, Speed and FlyTime left at 0 here would give a gun that cannot hurt anything, so a file must set
// them.
struct BulletSettings {
    // The bullet template the pool copies; empty until the template is named.
    std::shared_ptr<::horde::Prefab> Prefab;
    BulletType Type = BulletType::Police;
    // Hit points taken from what the bullet hits; 0 makes a harmless kind.
    int Damage = 0;
    // Seconds between two shots of a gun firing this kind, before the gun's random extra.
    float Cooldown = 0.0f;
    // World units per second.
    float Speed = 0.0f;
    // Seconds of flight before the bullet goes back to its pool.
    float FlyTime = 0.0f;
    int AmountInPool = 0;
    // The look of the kind's trail, for designers; nothing in the game reads it.
    std::shared_ptr<const BulletTrailSettings> TrailSettings;

    static void Describe(Fields<BulletSettings>& f);
    // Refuses a record that leaves a required number at its unusable default.
    static std::optional<std::string> Validate(const BulletSettings& settings);
};

}  // namespace horde
