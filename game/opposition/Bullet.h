#pragma once

#include <functional>
#include <memory>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "game/common/IPoolable.h"

namespace horde {

class Rigidbody;
struct BulletSettings;

// One pooled bullet: a rigid body with a collider, on an instance of its kind's template. Flies in a straight
// line at its kind's speed for its flight time, hurts the first damageable trigger it enters, stops at any
// solid collider, then shrinks for 0.35 s with its collider off and goes back to the pool that made it.
// The flight is counted in physics steps and the shrink in frames by the bullet itself (not by a routine and
// a tween), so that a shot allocates nothing.
class Bullet : public Component, public IPoolable<Bullet> {
    HORDE_COMPONENT(Bullet)
public:
    // Raised when the bullet starts going back to its pool.
    Event<Bullet*> OnReturnToPool;

    static void Describe(Fields<Bullet>& f);
    // Code-built templates set the parts here; content sets them through Describe.
    void SetParts(ParticleSystem* trailParticle, Collider* collider) {
        _trailParticle = trailParticle;
        _collider = collider;
    }

    // Once, from the pool's factory: the record of this bullet's kind.
    void Init(std::shared_ptr<const BulletSettings> settings);
    void SetReturnAction(std::function<void(Bullet&)> returnAction) override {
        _returnToPool = std::move(returnAction);
    }
    // Fires from the muzzle along `direction` (a unit vector, or zero for a bullet that stays put).
    void Shoot(Transform& muzzleTransform, const Vec3& direction);
    // Shrinks, then hands the bullet to its pool.
    void ReturnToPool() override;

    const BulletSettings* Settings() const { return _settings.get(); }
    bool IsFlying() const { return _flying; }
    // Whether the shrink before going back to the pool is running.
    bool IsReturning() const { return _returning; }

    void FixedUpdate() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    void StopFlight();
    void FinishReturn();

    Ref<ParticleSystem> _trailParticle;
    Ref<Collider> _collider;
    std::function<void(Bullet&)> _returnToPool;
    Rigidbody* _rigidbody = nullptr;
    bool _flying = false;
    Vec3 _shootDirection{0};
    // Seconds of flight left.
    float _flyTimer = 0.0f;
    std::shared_ptr<const BulletSettings> _settings;
    bool _returning = false;
    // Seconds of the shrink so far, and the scale it started from.
    float _shrinkElapsed = 0.0f;
    Vec3 _shrinkFrom{1};
};

}  // namespace horde
