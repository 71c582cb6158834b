#pragma once

#include <memory>

#include "engine/core/Object.h"
#include "game/common/IState.h"

namespace horde {

class Animator;
class Enemy;
class EnemyGun;
class Infested;
class InfestedLocator;
class NavMeshAgent;
class ParticleSystem;

// A state of a human's behaviour graph. All states of one human count down its shared Timer.
class EnemyState : public IState {
public:
    // For logs and snapshots: the class name.
    virtual const char* Name() const = 0;
};

// Stands still; entering it also ends a fall that has not begun (IsAttacked cleared).
class StayIdle : public EnemyState {
public:
    StayIdle(Enemy& enemy, Animator* animator) : _enemy(enemy), _animator(animator) {}
    void Tick() override {}
    void OnEnter() override;
    void OnExit() override {}
    const char* Name() const override { return "StayIdle"; }

private:
    Enemy& _enemy;
    Animator* _animator;
};

// The alert: waits the enemy's own delay (seconds, drawn once per enemy) before it shoots.
class DelayBeforeAttack : public EnemyState {
public:
    DelayBeforeAttack(Enemy& enemy, float timer) : _enemy(enemy), _timer(timer) {}
    void Tick() override;
    void OnEnter() override;
    void OnExit() override {}
    const char* Name() const override { return "DelayBeforeAttack"; }
    float Delay() const { return _timer; }

private:
    Enemy& _enemy;
    float _timer;
};

// Shoots at a random infested in range, and at another one each time its target dies.
class AttackInfested : public EnemyState {
public:
    AttackInfested(Enemy& enemy, EnemyGun* gun, InfestedLocator* infestedLocator, Animator* animator);
    void Tick() override;
    void OnEnter() override;
    void OnExit() override;
    const char* Name() const override { return "AttackInfested"; }
    Infested* Target() const { return _infested.Get(); }

private:
    void Aim();

    Enemy& _enemy;
    EnemyGun* _gun;
    InfestedLocator* _infestedLocator;
    Animator* _animator;
    Ref<Infested> _infested;
};

// The question mark after the infested are gone; turns back to the enemy's first facing on leaving.
class DelayAfterAttack : public EnemyState {
public:
    DelayAfterAttack(Enemy& enemy, float timer) : _enemy(enemy), _timer(timer) {}
    void Tick() override;
    void OnEnter() override;
    void OnExit() override;
    const char* Name() const override { return "DelayAfterAttack"; }

private:
    Enemy& _enemy;
    float _timer;
};

// Runs along world +Z at the agent's speed for `timer` seconds, once per target.
class RetreatBeforeAttack : public EnemyState {
public:
    RetreatBeforeAttack(Enemy& enemy, NavMeshAgent* agent, Animator* animator, float timer)
        : _enemy(enemy), _agent(agent), _animator(animator), _timer(timer) {}
    void Tick() override;
    void OnEnter() override;
    void OnExit() override;
    const char* Name() const override { return "RetreatBeforeAttack"; }

private:
    Enemy& _enemy;
    NavMeshAgent* _agent;
    Animator* _animator;
    float _timer;
};

// Lies under its attackers for the Timer its fall set; getting up with hit points left kills them.
class BeingAttacked : public EnemyState {
public:
    BeingAttacked(Enemy& enemy, Animator* animator) : _enemy(enemy), _animator(animator) {}
    void Tick() override;
    void OnEnter() override;
    void OnExit() override;
    const char* Name() const override { return "BeingAttacked"; }

private:
    Enemy& _enemy;
    Animator* _animator;
};

// Gets up over `timer` seconds.
class EnemyStandUp : public EnemyState {
public:
    EnemyStandUp(Enemy& enemy, Animator* animator, float timer)
        : _enemy(enemy), _animator(animator), _timer(timer) {}
    void Tick() override;
    void OnEnter() override;
    void OnExit() override {}
    const char* Name() const override { return "EnemyStandUp"; }

private:
    Enemy& _enemy;
    Animator* _animator;
    float _timer;
};

// Final: pays, turns into a new infested and removes the body.
class EnemyDie : public EnemyState {
public:
    explicit EnemyDie(Enemy& enemy) : _enemy(enemy) {}
    void Tick() override {}
    void OnEnter() override;
    void OnExit() override {}
    const char* Name() const override { return "EnemyDie"; }

private:
    Enemy& _enemy;
};

// A civilian's flight along world +Z at 1.5 units per second while infested are in range.
class RunAway : public EnemyState {
public:
    RunAway(Enemy& enemy, NavMeshAgent* agent, Animator* animator, ParticleSystem* fearParticles)
        : _enemy(enemy), _agent(agent), _animator(animator), _fearParticles(fearParticles) {}
    void Tick() override;
    void OnEnter() override;
    void OnExit() override;
    const char* Name() const override { return "RunAway"; }

    static constexpr float kSpeed = 1.5f;

private:
    Enemy& _enemy;
    NavMeshAgent* _agent;
    Animator* _animator;
    ParticleSystem* _fearParticles;
};

// The state objects of one human's graph, owned by the human; a civilian leaves the armed ones empty.
struct EnemyStates {
    std::unique_ptr<StayIdle> stayIdle;
    std::unique_ptr<DelayBeforeAttack> delayBeforeAttack;
    std::unique_ptr<AttackInfested> attackInfested;
    std::unique_ptr<DelayAfterAttack> delayAfterAttack;
    std::unique_ptr<RetreatBeforeAttack> retreatBeforeAttack;
    std::unique_ptr<BeingAttacked> beingAttacked;
    std::unique_ptr<EnemyStandUp> enemyStandUp;
    std::unique_ptr<EnemyDie> enemyDie;
    std::unique_ptr<RunAway> runAway;
};

}  // namespace horde
