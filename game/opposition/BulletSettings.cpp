#include "game/opposition/BulletSettings.h"

#include <fmt/format.h>

namespace horde {

void BulletSettings::Describe(Fields<BulletSettings>& f) {
    // A cooldown of 0 would fire every frame; a speed or flight time of 0 leaves the bullet at the muzzle.
    // Every pooled bullet is made when the level loads, and a pool grows on demand: a first stock past 100
    // only slows the load and, far larger, exhausts memory.
    f.Field("Prefab", &BulletSettings::Prefab, FieldOptions::CopiedAtRunTime())
        .Field("Type", &BulletSettings::Type)
        .Field("Damage", &BulletSettings::Damage, FieldOptions::AtLeast(0))
        .Field("Cooldown", &BulletSettings::Cooldown, FieldOptions::Above(0))
        .Field("Speed", &BulletSettings::Speed, FieldOptions::Above(0))
        .Field("FlyTime", &BulletSettings::FlyTime, FieldOptions::Above(0))
        .Field("AmountInPool", &BulletSettings::AmountInPool, FieldOptions::Between(0, 100))
        .Field("TrailSettings", &BulletSettings::TrailSettings);
}

// The field bounds refuse bad values a file gives; this catches the required ones a file leaves out.
std::optional<std::string> BulletSettings::Validate(const BulletSettings& settings) {
    if (!(settings.Cooldown > 0)) return fmt::format("expected Cooldown > 0, got {}", settings.Cooldown);
    if (!(settings.Speed > 0)) return fmt::format("expected Speed > 0, got {}", settings.Speed);
    if (!(settings.FlyTime > 0)) return fmt::format("expected FlyTime > 0, got {}", settings.FlyTime);
    return std::nullopt;
}

}  // namespace horde
