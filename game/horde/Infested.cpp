/*
 * Runs one member of the horde from its settings through the merge board, the run, damage and
 * death to its return to the pool. InitSettings comes first, as it fills the numbers and builds
 * the state machine; SetByMerge or SetByUnit then places the body and picks the starting state,
 * and Update ticks the machine. The transition conditions read shared fields such as
 * _followTarget, _timer and _currentHitPoints, so a change made by a method takes effect when the
 * machine next tests them. Part references are optional: each use checks for null first.
 */
#include "game/horde/Infested.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "game/common/MySound.h"
#include "game/horde/Unit.h"

namespace horde {

namespace {

// The name is hashed once, on the first call, and the stored value serves every later trigger.
int GoPickUpHash() {
    static const int hash = Animator::StringToHash("GoPickUp");
    return hash;
}
int GoMoveHash() {
    static const int hash = Animator::StringToHash("GoMove");
    return hash;
}

void SetObjectActive(const Ref<GameObject>& object, bool value) {
    if (GameObject* o = object.Get()) o->SetActive(value);
}

}  // namespace

// The quoted names are the keys used in content and some differ from the members, so renaming a
// key breaks existing content. The lower bounds keep the durations and the board scale above 0.
void Infested::Describe(Fields<Infested>& f) {
    f.Field("_spawnParticle", &Infested::_spawnParticle)
        .Field("_hpBarView", &Infested::_hpBarView)
        .Field("emissionChangeView", &Infested::emissionChangeView)
        .Field("_animator", &Infested::_animator)
        .Field("_triggerOfEnemyLocator", &Infested::_triggerOfEnemyLocator)
        .Field("_deathParticles", &Infested::_deathParticles)
        .Field("_hideIcon", &Infested::_hideIcon)
        .Field("_outline", &Infested::_outline)
        .Field("TransformToRescale", &Infested::_transformToRescale)
        .Field("ShootTarget", &Infested::_shootTarget)
        .Field("EnemyLocator", &Infested::_enemyLocator)
        .Field("_popScale", &Infested::_popScale, FieldOptions::Between(0, 10))
        .Field("_popSeconds", &Infested::_popSeconds, FieldOptions::Between(0.01, 10))
        .Field("_boardScale", &Infested::_boardScale, FieldOptions::Between(0.1, 2))
        .Field("_growToRunSeconds", &Infested::_growToRunSeconds, FieldOptions::Between(0.01, 10))
        .Field("_badgeColor", &Infested::_badgeColor);
}

// Replaces every part reference, so a part left empty in `parts` clears the one set before. The
// scales, durations and badge color are not touched.
void Infested::SetParts(const Parts& parts) {
    _spawnParticle = parts.spawnParticle;
    _hpBarView = parts.hpBarView;
    emissionChangeView = parts.emissionChangeView;
    _animator = parts.animator;
    _triggerOfEnemyLocator = parts.triggerOfEnemyLocator;
    _deathParticles = parts.deathParticles;
    _hideIcon = parts.hideIcon;
    _outline = parts.outline;
    _transformToRescale = parts.transformToRescale;
    _shootTarget = parts.shootTarget;
    _enemyLocator = parts.enemyLocator;
}

void Infested::Awake() {
    _agent = GetComponent<NavMeshAgent>();
}

void Infested::Update() {
    if (_stateMachine) _stateMachine->Tick();
}

// Must run before the first placement: SetByUnit refills the hit points from _maxHitPoints, and
// both placements can set a state only once the machine exists.
void Infested::InitSettings(const InfestedSettings& settings) {
    SetObjectActive(_hideIcon, false);
    _damage = settings.Damage;
    _attackTime = settings.AttackTime;
    _speed = static_cast<float>(settings.Speed);
    _type = settings.Type;
    _waitAfterAttackTime = settings.WaitAfterAttackTime;
    _attackRadius = settings.AttackRadius;
    // The sensor's sphere is the attack radius, so an enemy listed by the locator is one within
    // attack range.
    if (SphereCollider* trigger = _triggerOfEnemyLocator.Get()) trigger->SetRadius(settings.AttackRadius);
    _currentHitPoints = settings.HitPoints;
    _maxHitPoints = settings.HitPoints;
    // Last, because the attack states are constructed with the _attackTime and
    // _waitAfterAttackTime read above.
    SetStateMachine();
}

void Infested::SetByMerge(const Vec3& position, bool playPoof) {
    SetObjectActive(_hideIcon, false);
    // Switched off before the move, so that the agent does not steer the body while it is placed
    // by hand.
    if (NavMeshAgent* agent = _agent.Get()) agent->SetEnabled(false);
    transform().SetPosition(position);
    if (_stateMachine) _stateMachine->SetState(_states.idle.get());
    _isVisible = true;
    // Set before PlayPop, which swells from this size and returns to it.
    _restScale = _boardScale;
    if (playPoof) {
        if (ParticleSystem* poof = _spawnParticle.Get()) poof->Play();
        PlayPop();
    } else if (Transform* body = _transformToRescale.Get()) {
        Tweens::Kill(*body);
        body->SetLocalScale(Vec3(_restScale));
    }
}

// Takes _popSeconds in all, 40% to swell and 60% to settle: with 0.5 seconds that is 0.2 up and
// 0.3 back. At a rest scale of 0.8 and a _popScale of 1.5 the peak is 1.2.
void Infested::PlayPop() {
    Transform* body = _transformToRescale.Get();
    if (!body) return;
    // A swell and back at rest size, so a pop cut short by the next one never leaves a body grown.
    Tweens::Kill(*body);
    body->SetLocalScale(Vec3(_restScale));
    Sequence::Create()
        .Append(DOScale(*body, _restScale * _popScale, _popSeconds * 0.4f).SetEase(Ease::OutQuad))
        .Append(DOScale(*body, _restScale, _popSeconds * 0.6f).SetEase(Ease::OutBack))
        .SetTarget(*body);
}

// Moves the member into the run, either from the merge board or as a newcomer on the field. Only a
// newcomer is put at `spawnPoint` and `rotation`; one from the board stays where it stands and
// catches up from there. A null `targetInUnit` is allowed: the member then heads for the unit
// itself.
void Infested::SetByUnit(Transform* targetInUnit, Unit& unit, const Vec3& spawnPoint, const Quat& rotation,
                         bool spawnOnField) {
    if (NavMeshAgent* agent = _agent.Get()) agent->SetEnabled(false);
    SetObjectActive(_hideIcon, false);
    if (Outline* outline = _outline.Get()) outline->SetEnabled(false);
    if (ParticleSystem* poof = _spawnParticle.Get()) poof->Stop(true, true);
    // Read before the reset to 1, as the growth below starts from it: a board scale of 0.8 grows
    // from 0.8 to 1, while a scale of 1 needs no tween.
    const float boardSize = _restScale;
    _restScale = 1.0f;
    if (spawnOnField) {
        transform().SetPosition(spawnPoint);
        transform().SetRotation(rotation);
        // The horde grew by one it did not have: the player's eye should find it.
        PlayPop();
    } else if (Transform* body = _transformToRescale.Get()) {
        // Off the board it grows back to its size in the run while the view swings round to the road.
        Tweens::Kill(*body);
        body->SetLocalScale(Vec3(boardSize));
        if (boardSize != _restScale) DOScale(*body, _restScale, _growToRunSeconds).SetEase(Ease::OutQuad);
    }
    _isVisible = true;
    _followTarget = targetInUnit;
    _unit = &unit;
    _currentHitPoints = _maxHitPoints;
    if (HpBarView* bar = _hpBarView.Get()) bar->Init(_maxHitPoints);
    // The state is set last, so that it is entered with the target, the unit and full hit points
    // in place.
    if (_stateMachine)
        _stateMachine->SetState(spawnOnField ? static_cast<IState*>(_states.waitSpawnAnimation.get())
                                             : static_cast<IState*>(_states.catchUpUnit.get()));
}

// The newcomer gets this member's own type. The result is dropped on purpose: with no free follow
// point, or no unit, nothing is spawned.
void Infested::SpawnNewInfested(const Vec3& position, const Quat& rotation) {
    if (Unit* unit = _unit.Get()) (void)unit->TryAddNewInfested(_type, position, rotation);
}

void Infested::TakeDamage(int damage) {
    if (_isInvulnerable) return;
    // Taken before the subtraction, so that a hit on a member already at 0 or below makes no
    // sound. From 5 hit points a hit of 3 plays Hit, and one of 5 plays Death.
    const bool wasAlive = _currentHitPoints > 0;
    _currentHitPoints -= damage;
    if (EmissionChangeView* flash = emissionChangeView.Get()) flash->Animate();
    if (HpBarView* bar = _hpBarView.Get()) bar->SetHpValue(_currentHitPoints);
    if (wasAlive)
        MySound::PlayAt(_currentHitPoints > 0 ? MySoundTypes::Hit : MySoundTypes::Death,
                        transform().position());
    if (_currentHitPoints <= 0) {
        OnDeath.Raise(this);
        if (HpBarView* bar = _hpBarView.Get()) bar->Hide();
    }
}

// Lifts the invulnerability first, since TakeDamage would return at once. The hit points start at
// the maximum, so that amount is enough to kill from any lower value as well.
void Infested::TakeLethalDamage() {
    _isInvulnerable = false;
    TakeDamage(_maxHitPoints);
}

void Infested::HideInfested() {
    _isVisible = false;
    // Raised after _isVisible is cleared, so a listener already sees the member as hidden.
    OnHide.Raise(this);
    SetObjectActive(_hideIcon, true);
}

void Infested::ShowInfested() {
    _isVisible = true;
    SetObjectActive(_hideIcon, false);
}

void Infested::RemoveFromUnit() {
    if (Unit* unit = _unit.Get()) unit->RemoveFromUnit(*this);
}

void Infested::RemoveFromUnitByDeath() {
    if (Unit* unit = _unit.Get()) unit->RemoveFromUnitByDeath(*this);
}

// Asks the unit for a free point and overwrites the old target even when none is free; the null
// then keeps the member in its catch-up state, heading for the unit.
void Infested::ReturnToUnit() {
    Unit* unit = _unit.Get();
    _followTarget = unit ? unit->ReturnToUnit(*this) : nullptr;
}

// Prefers the follow point, then the unit's own transform; null only when the member has neither.
const Transform* Infested::DestinationTransform() const {
    if (Transform* target = _followTarget.Get()) return target;
    if (Unit* unit = _unit.Get()) return &unit->transform();
    return nullptr;
}

// Shrinks the body to 0 and returns the member to the pool when the shrink ends. The body keeps
// scale 0 until SetByMerge or SetByUnit writes a scale again.
void Infested::RemoveBody() {
    if (ParticleSystem* effect = _deathParticles.Get()) effect->Play();
    // The callback runs later, so it holds a Ref and does nothing if the member has been destroyed
    // by then.
    Ref<Infested> self(this);
    auto back = [self] {
        if (Infested* infested = self.Get()) infested->ReturnToPool();
    };
    if (Transform* body = _transformToRescale.Get()) {
        Tweens::Kill(*body);  // a pop still running would fight the shrink
        DOScale(*body, 0.0f, kDeathShrinkSeconds).OnComplete(std::move(back));
    } else {
        // With no body to shrink the same time passes, so the death effect still gets its time
        // before the return.
        Tweens::DelayedCall(kDeathShrinkSeconds, std::move(back)).SetTarget(transform());
    }
}

void Infested::ShowOutline() {
    if (Outline* outline = _outline.Get()) outline->SetEnabled(true);
}

void Infested::PlayPickUp() {
    if (Animator* animator = _animator.Get()) animator->SetTrigger(GoPickUpHash());
}

void Infested::PlayIdle() {
    if (Animator* animator = _animator.Get()) animator->SetTrigger(GoMoveHash());
}

void Infested::SetReturnAction(std::function<void(Infested&)> returnAction) {
    _returnToPool = std::move(returnAction);
}

void Infested::ReturnToPool() {
    if (_returnToPool) _returnToPool(*this);
}

void Infested::SetStateMachine() {
    // The old machine goes before the old states are replaced below, since it was given raw
    // pointers to them.
    _stateMachine = std::make_unique<StateMachine>();
    _states.waitSpawnAnimation = std::make_unique<WaitSpawnAnimation>(*this, kSpawnAnimationSeconds);
    _states.catchUpUnit = std::make_unique<CatchUpUnit>(*this);
    _states.idle = std::make_unique<Idle>(*this);
    _states.followTargetInUnit = std::make_unique<FollowTargetInUnit>(*this);
    _states.attackEnemy = std::make_unique<AttackEnemy>(*this, _attackTime);
    _states.idleAfterAttack = std::make_unique<IdleAfterAttack>(*this, _waitAfterAttackTime);
    _states.die = std::make_unique<Die>(*this);

    // d: straight-line distance to the follow point (to the anchor while it has none).
    auto distance = [this]() -> float {
        const Transform* target = DestinationTransform();
        // With neither a point nor a unit the distance counts as 0, so the member is not taken for
        // one left behind.
        return target ? math::Distance(transform().position(), target->position()) : 0.0f;
    };
    // Strictly below 0: a timer at exactly 0 has not run out yet.
    auto timeOut = [this] { return _timer < 0; };
    auto timeOutOrNoEnemies = [this] { return _timer < 0 || _noEnemiesAround; };
    // A member without a point stays catching up (and asking for one) until it has one.
    auto destinationReached = [this, distance] {
        return _followTarget && distance() < InfestedDistances::kDestinationReached;
    };
    auto distanceToLong = [distance] { return distance() > InfestedDistances::kDistanceToLong; };
    auto distanceExtremlyLong = [distance] { return distance() > InfestedDistances::kDistanceExtremlyLong; };
    // IsAlive keeps a dying member from starting an attack while an enemy is still listed.
    auto enemyInReach = [this] {
        horde::EnemyLocator* locator = _enemyLocator.Get();
        return IsAlive() && locator && locator->EnemyInRange();
    };
    auto dead = [this] { return _currentHitPoints <= 0; };

    StateMachine& m = *_stateMachine;
    InfestedStates& s = _states;
    // The usual round is catch up, follow, attack, idle after the attack and catch up again; an
    // attack never leads straight back to following.
    m.AddTransition(s.waitSpawnAnimation.get(), s.catchUpUnit.get(), timeOut);
    m.AddTransition(s.attackEnemy.get(), s.idleAfterAttack.get(), timeOutOrNoEnemies);
    m.AddTransition(s.idleAfterAttack.get(), s.catchUpUnit.get(), timeOut);
    m.AddTransition(s.catchUpUnit.get(), s.followTargetInUnit.get(), destinationReached);
    m.AddTransition(s.followTargetInUnit.get(), s.catchUpUnit.get(), distanceToLong);
    // Only a member already catching up can be lost this way; one that follows first drops back to
    // catching up.
    m.AddTransition(s.catchUpUnit.get(), s.die.get(), distanceExtremlyLong);
    m.AddTransition(s.catchUpUnit.get(), s.attackEnemy.get(), enemyInReach);
    m.AddTransition(s.followTargetInUnit.get(), s.attackEnemy.get(), enemyInReach);
    // Tested from any state, so the methods that take hit points need not switch the state
    // themselves.
    m.AddAnyTransition(s.die.get(), dead);
}

}  // namespace horde
