#include "game/horde/InfestedSettings.h"

#include <fmt/format.h>

namespace horde {

namespace {

// Below these an infested is unusable: dead on arrival, harmless, blind or unable to follow its slot.
constexpr double kMinAttackRadius = 0.0;  // exclusive
constexpr int kMinDamage = 1;
constexpr int kMinHitPoints = 1;
constexpr int kMinSpeed = 1;
// Every pooled infested is made when the level loads, and a pool grows on demand: a larger first stock only
// slows the load and, far larger, exhausts memory.
constexpr int kMaxCountInPool = 100;

}  // namespace

void InfestedSettings::Describe(Fields<InfestedSettings>& f) {
    f.Field("Prefab", &InfestedSettings::Prefab, FieldOptions::CopiedAtRunTime())
        .Field("Type", &InfestedSettings::Type)
        .Field("AttackRadius", &InfestedSettings::AttackRadius, FieldOptions::Above(kMinAttackRadius))
        .Field("AttackTime", &InfestedSettings::AttackTime, FieldOptions::AtLeast(0))
        .Field("Damage", &InfestedSettings::Damage, FieldOptions::AtLeast(kMinDamage))
        .Field("HitPoints", &InfestedSettings::HitPoints, FieldOptions::AtLeast(kMinHitPoints))
        .Field("CountInPool", &InfestedSettings::CountInPool, FieldOptions::Between(0, kMaxCountInPool))
        .Field("Speed", &InfestedSettings::Speed, FieldOptions::AtLeast(kMinSpeed))
        .Field("WaitAfterAttackTime", &InfestedSettings::WaitAfterAttackTime, FieldOptions::AtLeast(0));
}

// The field bounds refuse bad values a file gives; this catches the required ones a file leaves out.
std::optional<std::string> InfestedSettings::Validate(const InfestedSettings& settings) {
    if (!(settings.AttackRadius > kMinAttackRadius))
        return fmt::format("expected AttackRadius > {}, got {}", kMinAttackRadius, settings.AttackRadius);
    if (settings.Damage < kMinDamage)
        return fmt::format("expected Damage >= {}, got {}", kMinDamage, settings.Damage);
    if (settings.HitPoints < kMinHitPoints)
        return fmt::format("expected HitPoints >= {}, got {}", kMinHitPoints, settings.HitPoints);
    if (settings.Speed < kMinSpeed)
        return fmt::format("expected Speed >= {}, got {}", kMinSpeed, settings.Speed);
    return std::nullopt;
}

}  // namespace horde
