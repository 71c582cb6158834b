#pragma once

#include <functional>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/fx/Outline.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Image.h"
#include "game/common/IPoolable.h"
#include "game/common/StateMachine.h"
#include "game/horde/EnemyLocator.h"
#include "game/horde/IDamageable.h"
#include "game/horde/IInfested.h"
#include "game/horde/InfestedSettings.h"
#include "game/horde/InfestedStates.h"
#include "game/horde/InfestedType.h"
#include "game/views/EmissionChangeView.h"
#include "game/views/HpBarView.h"

namespace horde {

class MergeCell;
class Unit;

// One zombie, made by the infested pool from a template and configured once from its type's settings record.
// Stands in a merge cell during the merge phase; during the run it is a member of the unit and runs its
// behaviour graph (InfestedStates.h): runs to its follow point, keeps to it, leaps onto enemies, pauses, dies
// and goes back to its pool.
class Infested : public Component, public IInfested, public IPoolable<Infested>, public IDamageable {
    HORDE_COMPONENT(Infested)
    // Raised only by the infested itself, from the contacts of the merge-cell sensor it relays; declared
    // before their views.
    Event<MergeCell*> _onMergeCellEnter;
    Event<MergeCell*> _onMergeCellExit;

public:
    // A hit left it at 0 hit points or below (again at every such hit).
    Event<Infested*> OnDeath;
    // It hid in a bush.
    Event<Infested*> OnHide;
    // It came over / left a merge cell, as the merge-cell sensor of its template reports.
    const EventView<MergeCell*> OnMergeCellEnter{_onMergeCellEnter, this};
    const EventView<MergeCell*> OnMergeCellExit{_onMergeCellExit, this};

    // The references of its template (designer-set); all are optional for the code, which skips a missing
    // one.
    struct Parts {
        Ref<ParticleSystem> spawnParticle;
        Ref<HpBarView> hpBarView;
        Ref<EmissionChangeView> emissionChangeView;
        Ref<Animator> animator;
        Ref<SphereCollider> triggerOfEnemyLocator;
        Ref<ParticleSystem> deathParticles;
        Ref<GameObject> hideIcon;
        Ref<Outline> outline;
        Ref<Transform> transformToRescale;
        Ref<Transform> shootTarget;
        Ref<horde::EnemyLocator> enemyLocator;
    };

    static void Describe(Fields<Infested>& f);

    void Awake() override;
    void Update() override;

    // Once, by the pool's factory, right after the copy is made.
    void InitSettings(const InfestedSettings& settings);

    // The merge-cell sensor of its template (on its object or below it) reports its contacts here; the
    // infested raises them as its own events.
    void MergeCellEntered(MergeCell* cell) { _onMergeCellEnter.Raise(cell); }
    void MergeCellLeft(MergeCell* cell) { _onMergeCellExit.Raise(cell); }

    // IInfested.
    EventView<MergeCell*> MergeCellEnter() override { return OnMergeCellEnter; }
    EventView<MergeCell*> MergeCellExit() override { return OnMergeCellExit; }
    bool IsAlive() const override { return _currentHitPoints > 0; }
    int Damage() const override { return _damage; }
    float AttackTime() const override { return _attackTime; }
    InfestedType Type() const override { return _type; }
    void SpawnNewInfested(const Vec3& position, const Quat& rotation) override;
    void TakeLethalDamage() override;
    // Hit points are not restored here.
    void SetByMerge(const Vec3& position, bool playPoof) override;
    Transform& GetTransform() override { return transform(); }

    // Makes it a member of `unit` bound to `targetInUnit` (null: it has no point yet and asks for one while
    // it catches up with the anchor). With `spawnOnField` it is placed at `spawnPoint` facing `rotation` and
    // stands up first; otherwise it runs from where it stands. Restores its hit points.
    void SetByUnit(Transform* targetInUnit, Unit& unit, const Vec3& spawnPoint, const Quat& rotation,
                   bool spawnOnField);

    // IDamageable: bullets and fire. Does nothing while invulnerable.
    void TakeDamage(int damage) override;

    // Bushes.
    void HideInfested();
    void ShowInfested();

    // Forwarded to its unit; used by its states.
    void RemoveFromUnit();
    void RemoveFromUnitByDeath();
    // Takes the first free follow point into FollowTarget (null when every point is taken).
    void ReturnToUnit();

    // The death effect: shrinks the body over kDeathShrinkSeconds, then goes back to the pool.
    void RemoveBody();
    void ShowOutline();
    // The merge board's pick-up and a cell's let-go.
    void PlayPickUp();
    // A short swell of the body from its rest size and back: a merge's result and a newcomer to the horde
    // show themselves.
    void PlayPop();
    void PlayIdle();

    // IPoolable.
    void SetReturnAction(std::function<void(Infested&)> returnAction) override;
    void ReturnToPool() override;

    // The model scaled up at spawn and down at death; the point enemies aim at; its enemy sensor.
    Transform* TransformToRescale() const { return _transformToRescale.Get(); }
    Transform* ShootTarget() const { return _shootTarget.Get(); }
    horde::EnemyLocator* EnemyLocator() const { return _enemyLocator.Get(); }

    // The body's size on the merge board, as a factor of its size in the run: the board's camera looks down
    // at a slant, so a tall figure would reach into the cell above.
    float BoardScale() const { return _boardScale; }
    // The roundel of its level badge on the board.
    Color BadgeColor() const { return _badgeColor; }

    // The countdown shared by its states.
    float Timer() const { return _timer; }
    void SetTimer(float seconds) { _timer = seconds; }
    // The settings' integer Speed as a float.
    float Speed() const { return _speed; }
    float WaitAfterAttackTime() const { return _waitAfterAttackTime; }
    Transform* FollowTarget() const { return _followTarget.Get(); }
    // Where it is heading: its follow point, or the anchor while it has none.
    const Transform* DestinationTransform() const;
    bool IsInvulnerable() const { return _isInvulnerable; }
    void SetIsInvulnerable(bool value) { _isInvulnerable = value; }
    bool NoEnemiesAround() const { return _noEnemiesAround; }
    void SetNoEnemiesAround(bool value) { _noEnemiesAround = value; }
    bool IsVisible() const { return _isVisible; }
    int CurrentHitPoints() const { return _currentHitPoints; }
    int MaxHitPoints() const { return _maxHitPoints; }
    float AttackRadius() const { return _attackRadius; }
    Unit* unit() const { return _unit.Get(); }
    NavMeshAgent* agent() const { return _agent.Get(); }
    Animator* animator() const { return _animator.Get(); }
    ParticleSystem* spawnParticle() const { return _spawnParticle.Get(); }
    HpBarView* hpBarView() const { return _hpBarView.Get(); }
    Outline* outline() const { return _outline.Get(); }
    GameObject* hideIcon() const { return _hideIcon.Get(); }
    const StateMachine& stateMachine() const { return *_stateMachine; }
    IState* CurrentState() const { return _stateMachine ? _stateMachine->CurrentState() : nullptr; }
    // The states of its graph, for checks of where it is.
    const InfestedStates& states() const { return _states; }
    // Enters a state of its graph directly (tools and checks); the graph's transitions decide from there.
    void SetState(IState* state) {
        if (_stateMachine) _stateMachine->SetState(state);
    }

    // Code-built templates set the references here; content sets them through Describe.
    void SetParts(const Parts& parts);

    static constexpr float kDeathShrinkSeconds = 0.85f;
    static constexpr float kSpawnAnimationSeconds = 1.2f;

private:
    void SetStateMachine();

    Ref<ParticleSystem> _spawnParticle;
    Ref<HpBarView> _hpBarView;
    Ref<EmissionChangeView> emissionChangeView;
    Ref<Animator> _animator;
    Ref<SphereCollider> _triggerOfEnemyLocator;
    Ref<ParticleSystem> _deathParticles;
    Ref<GameObject> _hideIcon;
    Ref<Outline> _outline;
    Ref<Transform> _transformToRescale;
    float _popScale = 1.3f;     // the body's size at the top of a pop, as a factor of its rest size
    float _popSeconds = 0.28f;  // swell and settle
    float _boardScale = 1.0f;
    float _growToRunSeconds = 0.3f;  // from the board scale to the run's size once the level starts
    Color _badgeColor = Color::White();
    // The body's size between pops: the board scale while it stands on the board, 1 in the run.
    float _restScale = 1.0f;
    Ref<Transform> _shootTarget;
    Ref<horde::EnemyLocator> _enemyLocator;
    Ref<NavMeshAgent> _agent;
    std::function<void(Infested&)> _returnToPool;
    std::unique_ptr<StateMachine> _stateMachine;
    InfestedStates _states;
    Ref<Unit> _unit;
    Ref<Transform> _followTarget;
    int _currentHitPoints = 0;
    int _maxHitPoints = 0;
    float _waitAfterAttackTime = 0;
    float _attackRadius = 0;
    float _timer = 0;
    int _damage = 0;
    float _attackTime = 0;
    float _speed = 0;
    InfestedType _type = InfestedType::Weak;
    bool _isInvulnerable = false;
    bool _noEnemiesAround = false;
    bool _isVisible = true;
};

}  // namespace horde
