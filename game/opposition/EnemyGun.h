#pragma once

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/fx/ParticleSystem.h"
#include "game/opposition/BulletType.h"

namespace horde {

class BulletPool;

// The gun of an armed enemy, on the enemy's own object: while the attack state holds it, it turns the enemy
// toward the target and fires pooled bullets of its kind, the first one frame after Shoot and then every
// cooldown of the kind plus up to 0.12 s.
class EnemyGun : public Component {
    HORDE_COMPONENT(EnemyGun)
public:
    static void Describe(Fields<EnemyGun>& f);

    // Code-built scenes set the designer values here; content sets them through Describe.
    void SetBulletType(BulletType type) { _bulletType = type; }
    void SetMuzzle(Transform* muzzle) { _muzzleTransform = muzzle; }

    void Start() override;
    void Update() override;
    // Ends the turn toward the target (its enemy turns itself).
    void StopTurn() { _turning = false; }

    // Aims at `target` and starts firing unless it already fires; while firing only the target changes.
    void Shoot(Transform* target);
    void StopShoot();

    bool IsShooting() const { return _bulletShotRoutine.IsRunning(); }
    BulletType bulletType() const { return _bulletType; }
    BulletPool* bulletPool() const { return _bulletPool.Get(); }
    // Bullets fired since creation.
    int ShotsFired() const { return _shotsFired; }

private:
    Routine BulletShotRoutine();

    BulletType _bulletType = BulletType::Police;
    Ref<Transform> _muzzleTransform;
    Ref<ParticleSystem> _muzzleFlash;  // optional; played at every shot
    Ref<Transform> _target;
    Ref<BulletPool> _bulletPool;
    RoutineHandle _bulletShotRoutine;
    int _shotsFired = 0;
    // The 0.25 s turn before a shot, stepped by Update rather than a tween so that a shot allocates nothing.
    bool _turning = false;
    float _turnElapsed = 0.0f;
    Quat _turnFrom{1, 0, 0, 0};
    Quat _turnTo{1, 0, 0, 0};
};

}  // namespace horde
