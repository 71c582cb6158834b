/*
 * Behaviour of a human, one state at a time: each state acts on its shared Enemy when entered, on
 * every tick and when left. Timed states load the enemy's single Timer on entry and subtract frame
 * time in Tick; none of them picks its successor here. The attack state links the locator, which
 * supplies a target, to the gun, which fires at it. Animator, agent, gun and particles may be
 * null, and the steps that need them are then skipped.
 */
#include "game/opposition/EnemyStates.h"

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/horde/Infested.h"
#include "game/opposition/Enemy.h"
#include "game/opposition/EnemyGun.h"
#include "game/opposition/InfestedLocator.h"

namespace horde {

namespace {
constexpr int kShootingLayer = 1;
constexpr float kTurnSeconds = 0.25f;

void Play(Animator* animator, const char* state) {
    if (animator) animator->Play(state);
}

// The timer is not clamped: 0.01 s left minus a 0.016 s frame gives -0.006, so its end has to be
// tested as at or below zero.
void CountDown(Enemy& enemy) {
    enemy.SetTimer(enemy.Timer() - Time::deltaTime());
}

// The facing matches the +Z movement of RetreatBeforeAttack and RunAway; change them together.
Quat LookAlongWorldForward() {
    return math::LookRotation(Vec3(0, 0, 1), Vec3(0, 1, 0));
}
}  // namespace

void StayIdle::OnEnter() {
    _enemy.SetIsAttacked(false);
    Play(_animator, "Idle");
}

void DelayBeforeAttack::OnEnter() {
    _enemy.ShowAlert();
    _enemy.SetTimer(_timer);
}

void DelayBeforeAttack::Tick() {
    CountDown(_enemy);
}

AttackInfested::AttackInfested(Enemy& enemy, EnemyGun* gun, InfestedLocator* infestedLocator,
                               Animator* animator)
    : _enemy(enemy), _gun(gun), _infestedLocator(infestedLocator), _animator(animator) {
    // The shooting layer is made with the human, not at its first shot.
    if (_animator) _animator->ReserveLayers(kShootingLayer + 1);
}

// Can be called again in mid-attack: a gun that already fires only swaps its target, so its
// cooldown is not restarted.
void AttackInfested::Aim() {
    Infested* target = _infested.Get();
    if (!target) return;
    if (_gun) _gun->Shoot(target->ShootTarget() ? target->ShootTarget() : &target->transform());
    if (_animator) _animator->SetLayerWeight(kShootingLayer, 1);
}

void AttackInfested::OnEnter() {
    _infested = _infestedLocator ? _infestedLocator->GetInfested() : nullptr;
    Aim();
}

void AttackInfested::Tick() {
    Infested* target = _infested.Get();
    if (!target || target->CurrentHitPoints() > 0) return;
    _infested = _infestedLocator ? _infestedLocator->GetInfested() : nullptr;
    Aim();
    // Takes back the mark RetreatBeforeAttack sets on entry, so the flag counts per target rather
    // than per enemy.
    _enemy.SetRetreatOnce(false);
}

void AttackInfested::OnExit() {
    if (_gun) _gun->StopShoot();
    if (_animator) _animator->SetLayerWeight(kShootingLayer, 0);
}

void DelayAfterAttack::OnEnter() {
    _enemy.ShowQuestion();
    _enemy.SetTimer(_timer);
}

void DelayAfterAttack::Tick() {
    CountDown(_enemy);
}

void DelayAfterAttack::OnExit() {
    _enemy.RotateTowards(kTurnSeconds, _enemy.OriginalRotation());
}

void RetreatBeforeAttack::OnEnter() {
    _enemy.SetRetreatOnce(true);
    if (_agent) _agent->SetEnabled(true);
    _enemy.ShowFear();
    _enemy.RotateTowards(kTurnSeconds, LookAlongWorldForward());
    Play(_animator, "Run");
    _enemy.SetTimer(_timer);
}

void RetreatBeforeAttack::Tick() {
    // Scaled by frame time to be independent of frame rate: speed 2 over a 0.02 s frame moves 0.04
    // units.
    if (_agent) _agent->Move(Vec3(0, 0, 1) * Time::deltaTime() * _agent->speed());
    CountDown(_enemy);
}

void RetreatBeforeAttack::OnExit() {
    Play(_animator, "Idle");
}

void BeingAttacked::OnEnter() {
    _enemy.HideAllEmote();
    _enemy.ShowHpLoss();
    _enemy.LookAtAttaker();
    Play(_animator, "Death");
}

// Entry loads no timer of its own, so the time to lie there must already be set by then.
void BeingAttacked::Tick() {
    CountDown(_enemy);
}

// With no hit points left nothing is done here; EnemyDie makes its own EndAttack call.
void BeingAttacked::OnExit() {
    if (_enemy.HitPoints() > 0) {
        _enemy.KillAllJumpedInfested();
        _enemy.EndAttack();
    }
}

void EnemyStandUp::OnEnter() {
    _enemy.SetIsAttacked(false);
    _enemy.SetTimer(_timer);
    Play(_animator, "StandUp");
}

void EnemyStandUp::Tick() {
    CountDown(_enemy);
}

void EnemyDie::OnEnter() {
    _enemy.SetIsAttacked(false);
    _enemy.MarkDead();
    _enemy.PayMoney();
    _enemy.SpawnNewInfested();
    _enemy.HideBody();
    _enemy.EndAttack();
}

void RunAway::OnEnter() {
    if (_fearParticles) _fearParticles->Play(true);
    if (_agent) _agent->SetEnabled(true);
    _enemy.RotateTowards(kTurnSeconds, LookAlongWorldForward());
    Play(_animator, "Run");
}

// Uses the fixed kSpeed, not the agent's speed, and counts no timer, so the flight has no length
// of its own.
void RunAway::Tick() {
    if (_agent) _agent->Move(Vec3(0, 0, 1) * Time::deltaTime() * kSpeed);
}

void RunAway::OnExit() {
    Play(_animator, "Idle");
}

}  // namespace horde
