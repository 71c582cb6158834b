#include "game/opposition/EnemyGun.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Easing.h"
#include "game/common/MySound.h"
#include "game/opposition/Bullet.h"
#include "game/opposition/BulletPool.h"
#include "game/opposition/BulletSettings.h"
#include "game/views/LevelSearch.h"

namespace horde {

namespace {
constexpr float kTurnSeconds = 0.25f;
constexpr float kMaxExtraCooldown = 0.12f;

// Degrees between two vectors from the origin; 0 when either is the zero vector.
float AngleBetween(const Vec3& a, const Vec3& b) {
    const float lengths = glm::length(a) * glm::length(b);
    if (lengths <= 0) return 0.0f;
    const float cosine = std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f);
    return std::acos(cosine) * math::kRad2Deg;
}
}  // namespace

void EnemyGun::Describe(Fields<EnemyGun>& f) {
    f.Field("_bulletType", &EnemyGun::_bulletType)
        .Field("_muzzleTransform", &EnemyGun::_muzzleTransform)
        .Field("_muzzleFlash", &EnemyGun::_muzzleFlash);
}

void EnemyGun::Start() {
    // The shooting, its one routine: room made with the level, not at the first shot.
    ReserveRoutines(1);
    _bulletPool = FindInOwnLevel<BulletPool>(gameObject());
    if (!_bulletPool) {
        Log::Error("No BulletsPool On Scene!");
    } else if (!_bulletPool->HasKind(_bulletType)) {
        Log::Error(
            "EnemyGun '{}': the bullet pool has no record of kind {}; add one to its _allBulletSettings",
            name(), static_cast<int>(_bulletType));
    }
}

void EnemyGun::Update() {
    if (!_turning) return;
    _turnElapsed += Time::deltaTime();
    const float t = std::min(_turnElapsed / kTurnSeconds, 1.0f);
    transform().SetRotation(glm::slerp(_turnFrom, _turnTo, Easing::Evaluate(Easing::kDefault, t)));
    if (t >= 1.0f) _turning = false;
}

void EnemyGun::Shoot(Transform* target) {
    _target = target;
    if (!_bulletShotRoutine) _bulletShotRoutine = StartRoutine(BulletShotRoutine());
}

void EnemyGun::StopShoot() {
    if (_bulletShotRoutine) StopRoutine(_bulletShotRoutine);
    _bulletShotRoutine = {};
}

Routine EnemyGun::BulletShotRoutine() {
    for (;;) {
        Transform* target = _target.Get();
        if (!target || !_bulletPool) {
            // Nothing to aim at (the target's object is gone) or nothing to fire: try again next frame.
            co_await NextFrame{};
            continue;
        }
        const Vec3 targetPosition = target->position();
        if (AngleBetween(transform().position(), targetPosition) > 0) {
            // Seen from where the gun stands now, as a look-at tween would.
            const Vec3 direction = Vec3(targetPosition.x, 0, targetPosition.z) - transform().position();
            _turnFrom = transform().rotation();
            _turnTo = glm::dot(direction, direction) > 1e-12f ? math::LookRotation(direction) : _turnFrom;
            _turnElapsed = 0.0f;
            _turning = true;
            co_await NextFrame{};
        }
        target = _target.Get();
        Bullet* bullet = target ? _bulletPool->Take(_bulletType) : nullptr;
        if (!bullet) {
            // The target went away during the turn, or the pool has no record of this kind.
            co_await NextFrame{};
            continue;
        }
        Transform& muzzle = _muzzleTransform ? *_muzzleTransform : transform();
        const Vec3 toTarget = target->position() - muzzle.position();
        const float length = glm::length(toTarget);
        const Vec3 direction = length > 0.00001f ? toTarget / length : Vec3(0);
        bullet->Shoot(muzzle, direction);
        if (ParticleSystem* flash = _muzzleFlash.Get()) flash->Play();
        MySound::PlayAt(MySoundTypes::Shot, muzzle.position());
        ++_shotsFired;
        // A wait of its own rather than a cached one: every shot draws a new duration, and caching each
        // would grow the cache by one entry per shot for the rest of the run.
        const float pause = bullet->Settings()->Cooldown + Random::Global().Range(0.0f, kMaxExtraCooldown);
        co_await WaitForSeconds(pause);
    }
}

}  // namespace horde
