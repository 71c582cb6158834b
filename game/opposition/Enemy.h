#pragma once

#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/ui/Text.h"
#include "game/common/StateMachine.h"
#include "game/horde/IEnemy.h"
#include "game/horde/IInfested.h"
#include "game/opposition/EnemyStates.h"
#include "game/opposition/InfestedLocator.h"
#include "game/views/EnemyEmoteView.h"
#include "game/views/HpBarView.h"

namespace horde {

class EnemyGun;

// A human the horde attacks: an armed enemy, or (through Civilian) an unarmed one. Every infested that leaps
// on it takes its damage off the hit points at once; 0.65 s after the first leap of an attack the human falls
// and lies for the attacker's attack time less 0.67 s. Then, at 0 hit points or below, it dies (pays its
// money, turns into a new infested through its weakest attacker, shrinks away and is destroyed 1.5 s later);
// above 0 it gets up and its attackers die. Its behaviour is a state machine (EnemyStates.h) built once and
// ticked every frame.
class Enemy : public IEnemy {
    HORDE_COMPONENT(Enemy)
public:
    // The references of its template; all optional for the code, which skips a missing one.
    struct Parts {
        Ref<Animator> animator;
        Ref<InfestedLocator> locator;
        Ref<Transform> infestedSpawnPoint;
        Ref<NavMeshAgent> agent;
        Ref<Text> moneyView;
        Ref<Transform> moneyCanvas;
        Ref<HpBarView> hpBarView;
        Ref<EnemyEmoteView> enemyEmoteView;
        Ref<Transform> transformToScale;
    };

    static void Describe(Fields<Enemy>& f);

    ~Enemy() override;
    void Awake() override;
    void Update() override;

    // Builds the behaviour graph and enters its idle state; Civilian builds its own.
    virtual void SetStateMachine();

    // An attacking infested at the start of its leap. A dead enemy ignores it.
    void TryInfestMe(IInfested& infested) override;
    void ReserveForInfested(size_t infested) override;

    int Money() const override { return _moneyForEnemyElimination; }
    bool IsAlive() const { return _hitPoints > 0; }
    // Current hit points; may go below 0.
    int HitPoints() const override { return _hitPoints; }
    int StartHitPoints() const { return _StartHitPoints; }
    // True once it died: from then on it ignores attacks and never falls, pays or turns again.
    bool IsDead() const { return _isDead; }
    // The infested of the current attack, in the order of their jumps.
    const std::vector<IInfested*>& JumpedInfesteds() const { return _infesteds; }

    // What the states use.
    void KillAllJumpedInfested();
    void PayMoney();
    void SpawnNewInfested();
    void HideBody();
    void LookAtAttaker();
    // Turns to `targetRotation` over `timer` seconds, each frame from the rotation reached so far. A running
    // turn is not stopped by a new one.
    void RotateTowards(float timer, const Quat& targetRotation);
    void RotateToOriginal(float timer);
    void ShowHpLoss();
    void ShowAlert();
    void ShowFear();
    void ShowQuestion();
    void HideAllEmote();
    // The attack is over (the enemy got up or died): its attackers are forgotten.
    void EndAttack();
    void MarkDead() { _isDead = true; }

    // The countdown shared by all states, seconds.
    float Timer() const { return _timer; }
    void SetTimer(float seconds) { _timer = seconds; }
    bool IsAttacked() const { return _isAttacked; }
    void SetIsAttacked(bool value) { _isAttacked = value; }
    bool RetreatOnce() const { return _retreatOnce; }
    void SetRetreatOnce(bool value) { _retreatOnce = value; }
    const Quat& OriginalRotation() const { return _originalRotation; }
    bool IsWaitingBeforeFall() const { return _waitBeforeBeingAttacked.IsRunning(); }

    InfestedLocator* Locator() const { return _locator.Get(); }
    Animator* animator() const { return _animator.Get(); }
    NavMeshAgent* agent() const { return _agent.Get(); }
    EnemyGun* gun() const { return _gun; }
    Text* moneyView() const { return _moneyView.Get(); }
    Transform* TransformToScale() const { return _transformToScale.Get(); }

    StateMachine& stateMachine() { return *_stateMachine; }
    const EnemyStates& states() const { return _states; }
    // The current state's name ("StayIdle", ...), or "" before the graph is built.
    const char* CurrentStateName() const;
    // "police", "swat", "military" or "tutorial" after the gun's bullets; "civilian"; "enemy" without a gun.
    virtual const char* Kind() const;

    // Code-built templates set the designer values here; content sets them through Describe.
    void SetParts(const Parts& parts);
    void SetMoneyForEnemyElimination(int money) { _moneyForEnemyElimination = money; }
    // Also the current hit points (code-built enemies are awake before they are configured).
    void SetStartHitPoints(int hitPoints) {
        _StartHitPoints = hitPoints;
        _hitPoints = hitPoints;
    }

    static constexpr float kWaitBeforeFallSeconds = 0.65f;
    static constexpr float kLyingShorterSeconds = 0.67f;
    static constexpr float kDestroyAfterSeconds = 1.5f;

protected:
    // The idle state's own transitions and the any-state fall are shared by both graphs.
    void AddFallTransition();

    Ref<Animator> _animator;
    Ref<InfestedLocator> _locator;
    Ref<NavMeshAgent> _agent;
    std::unique_ptr<StateMachine> _stateMachine;
    EnemyStates _states;
    IState* _stayIdle = nullptr;

private:
    Routine WaitBeforeSetAttacked(float attackTime);
    Routine LookAtRoutine(float timer, Quat targetRotation);
    void ForgetAttackers();

    int _StartHitPoints = 1;
    Ref<Transform> _infestedSpawnPoint;
    int _moneyForEnemyElimination = 0;
    Ref<Text> _moneyView;
    Ref<Transform> _moneyCanvas;
    Ref<HpBarView> _hpBarView;
    Ref<EnemyEmoteView> _enemyEmoteView;
    Ref<Transform> _transformToScale;
    int _hitPoints = 0;
    EnemyGun* _gun = nullptr;
    RoutineHandle _waitBeforeBeingAttacked;
    // Not owned (the infested belong to their pool); the ids tell whether each still exists.
    std::vector<IInfested*> _infesteds;
    std::vector<ObjectId> _infestedIds;
    Quat _originalRotation{1, 0, 0, 0};
    bool _retreatOnce = false;
    float _timer = 0.0f;
    bool _isAttacked = false;
    bool _isDead = false;
};

}  // namespace horde
