#include "game/opposition/Bullet.h"

#include "engine/content/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tweens.h"
#include "game/horde/IDamageable.h"
#include "game/opposition/BulletSettings.h"

namespace horde {

namespace {
constexpr float kShrinkSeconds = 0.35f;
}

void Bullet::Describe(Fields<Bullet>& f) {
    f.Field("_trailParticle", &Bullet::_trailParticle).Field("_collider", &Bullet::_collider);
}

void Bullet::Init(std::shared_ptr<const BulletSettings> settings) {
    _settings = std::move(settings);
    _rigidbody = GetComponent<Rigidbody>();
}

void Bullet::Shoot(Transform& muzzleTransform, const Vec3& direction) {
    if (_rigidbody) {
        _rigidbody->SetVelocity(Vec3(0));
        _rigidbody->SetAngularVelocity(Vec3(0));
    }
    // A bullet taken while it was still shrinking starts whole again.
    Tweens::Kill(transform());
    _returning = false;
    transform().SetLocalScale(Vec3(1));
    transform().SetLocalPosition(Vec3(0));
    transform().SetLocalRotation(math::Identity());
    transform().SetPosition(muzzleTransform.position());
    transform().SetRotation(math::LookRotation(direction, Vec3(0, 1, 0)));
    if (_trailParticle) _trailParticle->Stop(true, true);
    if (_collider) _collider->SetEnabled(true);
    _shootDirection = direction;
    if (_shootRoutine) StopRoutine(_shootRoutine);
    _shootRoutine = StartRoutine(ShootRoutine());
}

Routine Bullet::ShootRoutine() {
    _flyTimer = _settings ? _settings->FlyTime : 0.0f;
    if (_trailParticle) _trailParticle->Play(true);
    const float speed = _settings ? _settings->Speed : 0.0f;
    while (_flyTimer > 0) {
        _flyTimer -= Time::fixedDeltaTime();
        // Re-imposed every step so that nothing the bullet brushes against changes its course or speed.
        if (_rigidbody)
            _rigidbody->AddForce(speed * _shootDirection - _rigidbody->velocity(), ForceMode::VelocityChange);
        co_await WaitForFixedUpdate{};
    }
    _shootRoutine = {};
    ReturnToPool();
}

void Bullet::StopFlight() {
    if (_shootRoutine) StopRoutine(_shootRoutine);
    _shootRoutine = {};
    if (_rigidbody) _rigidbody->SetVelocity(Vec3(0));
}

void Bullet::OnTriggerEnter(Collider& other) {
    // Once going back, the bullet has hit something already (its collider is off from then on).
    if (_returning || !_settings) return;
    auto* damageable = other.gameObject().GetComponent<IDamageable>();
    if (!damageable) return;
    StopFlight();
    damageable->TakeDamage(_settings->Damage);
    ReturnToPool();
}

void Bullet::OnCollisionEnter(const Collision& collision) {
    if (_returning) return;
    StopFlight();
    // A damageable body that is solid (an infested's capsule) is hurt as a damageable trigger would be.
    auto* damageable = collision.collider ? collision.gameObject().GetComponent<IDamageable>() : nullptr;
    if (damageable && _settings) damageable->TakeDamage(_settings->Damage);
    ReturnToPool();
}

void Bullet::ReturnToPool() {
    if (_returning) return;
    _returning = true;
    OnReturnToPool.Raise(this);
    if (_collider) _collider->SetEnabled(false);
    DOScale(transform(), 0.0f, kShrinkSeconds).OnComplete([this] { FinishReturn(); });
}

void Bullet::FinishReturn() {
    StopAllRoutines();
    _shootRoutine = {};
    if (_trailParticle) _trailParticle->Stop(true, true);
    _returning = false;
    if (_returnToPool) _returnToPool(*this);
}

}  // namespace horde
