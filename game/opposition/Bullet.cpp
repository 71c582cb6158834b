#include "game/opposition/Bullet.h"

#include "engine/content/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Easing.h"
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
    _returning = false;
    transform().SetLocalScale(Vec3(1));
    transform().SetLocalPosition(Vec3(0));
    transform().SetLocalRotation(math::Identity());
    transform().SetPosition(muzzleTransform.position());
    transform().SetRotation(math::LookRotation(direction, Vec3(0, 1, 0)));
    if (_trailParticle) _trailParticle->Stop(true, true);
    if (_collider) _collider->SetEnabled(true);
    _shootDirection = direction;
    _flyTimer = _settings ? _settings->FlyTime : 0.0f;
    if (_trailParticle) _trailParticle->Play(true);
    _flying = true;
    // No flight time at all: back at once, without moving.
    if (_flyTimer <= 0) FixedUpdate();
}

// Before each physics step: one more step of flight while time is left, at exactly speed x direction (nothing
// the bullet brushes against changes its course or speed); back to the pool once the time is used up.
void Bullet::FixedUpdate() {
    if (!_flying) return;
    if (_flyTimer > 0) {
        _flyTimer -= Time::fixedDeltaTime();
        if (_rigidbody) _rigidbody->SetVelocity((_settings ? _settings->Speed : 0.0f) * _shootDirection);
        return;
    }
    _flying = false;
    ReturnToPool();
}

void Bullet::StopFlight() {
    _flying = false;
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
    _shrinkElapsed = 0.0f;
    _shrinkFrom = transform().localScale();
}

// The shrink to nothing over 0.35 s, with the tweens' default ease.
void Bullet::Update() {
    if (!_returning) return;
    _shrinkElapsed += Time::deltaTime();
    const float t = std::min(_shrinkElapsed / kShrinkSeconds, 1.0f);
    transform().SetLocalScale(_shrinkFrom * (1.0f - Easing::Evaluate(Easing::kDefault, t)));
    if (t >= 1.0f) FinishReturn();
}

void Bullet::FinishReturn() {
    StopAllRoutines();
    _flying = false;
    if (_trailParticle) _trailParticle->Stop(true, true);
    _returning = false;
    if (_returnToPool) _returnToPool(*this);
}

}  // namespace horde
