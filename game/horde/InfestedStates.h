#pragma once

#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/common/IState.h"

namespace horde {

class Animator;
class Infested;
class NavMeshAgent;
class ParticleSystem;
class Transform;
class TouchInput;

// The behaviour states of one infested (its graph is built in Infested::SetStateMachine). All share the
// infested's Timer as their countdown.

// Placed on the field: stands up, invulnerable, for its timer.
class WaitSpawnAnimation : public IState {
public:
    WaitSpawnAnimation(Infested& infested, float timer) : _infested(infested), _timer(timer) {}
    void Tick() override;
    void OnEnter() override;
    void OnExit() override;

private:
    Infested& _infested;
    float _timer;
};

// Runs to its follow point with path finding, refreshing the path every kRepathSeconds as the formation
// moves. Without a point (every point was taken while it attacked) it runs after the anchor and asks for a
// point at the same period.
class CatchUpUnit : public IState {
public:
    explicit CatchUpUnit(Infested& infested) : _infested(infested) {}
    void Tick() override;
    void OnEnter() override;
    void OnExit() override;

    static constexpr float kRepathSeconds = 0.15f;
    static constexpr float kAgentSpeed = 15.0f;
    static constexpr float kAgentAcceleration = 50.0f;

private:
    Infested& _infested;
    // Carries over between visits.
    float _innerTimer = kRepathSeconds;
};

// On the merge grid.
class Idle : public IState {
public:
    explicit Idle(Infested& infested) : _infested(infested) {}
    void Tick() override {}
    void OnEnter() override;
    void OnExit() override {}

private:
    Infested& _infested;
};

// Keeps to its follow point while the formation moves and faces the joystick's direction.
class FollowTargetInUnit : public IState {
public:
    explicit FollowTargetInUnit(Infested& infested) : _infested(infested) {}
    ~FollowTargetInUnit() override;
    void Tick() override;
    void OnEnter() override;
    void OnExit() override;

    void TakeInputVector(Vec2 inputVector);
    void SetZeroDirection() { _direction = Vec3(0); }

    float AnimationSpeed() const { return _speed; }
    Vec3 Direction() const { return _direction; }

private:
    void Unsubscribe();

    Infested& _infested;
    float _speed = 0;
    Vec3 _offset{0};
    Vec3 _direction{0};
    Quat _targetRotation{1, 0, 0, 0};
    // Subscriptions to the touch input of the moment (ids, so a new level's input is never confused with it).
    Ref<TouchInput> _input;
    uint64_t _stayId = 0;
    uint64_t _endedId = 0;
    bool _subscribed = false;
};

// Leaves its slot and leaps onto the nearest living enemy in range.
class AttackEnemy : public IState {
public:
    AttackEnemy(Infested& infested, float timer) : _infested(infested), _timer(timer) {}
    void Tick() override;
    void OnEnter() override;
    void OnExit() override;

    static constexpr float kJumpHeight = 6.0f;
    static constexpr float kJumpSeconds = 0.75f;
    static constexpr float kTurnSeconds = 0.25f;

private:
    Infested& _infested;
    float _timer;
};

// Stands still after an attack, then takes the first free follow point.
class IdleAfterAttack : public IState {
public:
    IdleAfterAttack(Infested& infested, float waitAfterAttackTime)
        : _infested(infested), _waitAfterAttackTime(waitAfterAttackTime) {}
    void Tick() override;
    void OnEnter() override;
    void OnExit() override;

private:
    Infested& _infested;
    float _waitAfterAttackTime;
};

// Final: leaves the horde and shrinks back into the pool.
class Die : public IState {
public:
    explicit Die(Infested& infested) : _infested(infested) {}
    void Tick() override {}
    void OnEnter() override;
    void OnExit() override {}

private:
    Infested& _infested;
};

// The states one infested owns; made once with its graph.
struct InfestedStates {
    std::unique_ptr<WaitSpawnAnimation> waitSpawnAnimation;
    std::unique_ptr<CatchUpUnit> catchUpUnit;
    std::unique_ptr<Idle> idle;
    std::unique_ptr<FollowTargetInUnit> followTargetInUnit;
    std::unique_ptr<AttackEnemy> attackEnemy;
    std::unique_ptr<IdleAfterAttack> idleAfterAttack;
    std::unique_ptr<Die> die;
};

// Distances of the graph, world units, from the infested to its follow point.
struct InfestedDistances {
    static constexpr float kDestinationReached = 1.5f;
    static constexpr float kDistanceToLong = 2.5f;
    static constexpr float kDistanceExtremlyLong = 25.0f;
};

}  // namespace horde
