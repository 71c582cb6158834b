/*
 * Drives one infested through standing up, running to its place, keeping to it, leaping at an
 * enemy, pausing and dying. No state here picks its successor: each changes the infested, and the
 * graph's transitions decide when to leave. The stand-up, the leap and the pause share the
 * infested's single countdown, so each sets it on entry and lowers it in its tick. The nav agent
 * and the invulnerable flag also outlive a state, so what one state switches another may have to
 * restore.
 */
#include "game/horde/InfestedStates.h"

#include <glm/geometric.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/tween/Tweens.h"
#include "game/common/MySound.h"
#include "game/horde/IEnemy.h"
#include "game/horde/Infested.h"
#include "game/horde/TouchInput.h"
#include "game/views/ExtensionsAsync.h"

namespace horde {

namespace {

// Hashed once, on first use (a static initialiser could run before the animator's name table exists).
int StandUpHash() {
    static const int hash = Animator::StringToHash("StandUp");
    return hash;
}
int GoMoveHash() {
    static const int hash = Animator::StringToHash("GoMove");
    return hash;
}
int GoAttackHash() {
    static const int hash = Animator::StringToHash("GoAttack");
    return hash;
}
int SpeedHash() {
    static const int hash = Animator::StringToHash("Speed");
    return hash;
}

void SetSpeedFloat(Infested& infested, float value) {
    if (Animator* animator = infested.animator()) animator->SetFloat(SpeedHash(), value);
}

void SetTrigger(Infested& infested, int hash) {
    if (Animator* animator = infested.animator()) animator->SetTrigger(hash);
}

// A joystick offset as a unit direction in world axes (screen x is world x, screen y is world z), or zero.
Vec3 DirectionOf(Vec2 inputVector) {
    // An offset of (3, 4) has length 5 and gives (0.6, 0, 0.8). A length too near zero gives the
    // zero vector instead of a division by it.
    const Vec3 v(inputVector.x, 0, inputVector.y);
    const float length = glm::length(v);
    return length > 0.00001f ? v / length : Vec3(0);
}

}  // namespace

void WaitSpawnAnimation::OnEnter() {
    _infested.SetIsInvulnerable(true);
    // A pooled body may come back shrunk by its last death, so it gets its full size before it is
    // seen standing up.
    if (Transform* body = _infested.TransformToRescale()) body->SetLocalScale(Vec3(1));
    if (Animator* animator = _infested.animator()) animator->Play(StandUpHash());
    _infested.SetTimer(_timer);
    if (ParticleSystem* poof = _infested.spawnParticle()) poof->Play();
}

void WaitSpawnAnimation::Tick() {
    _infested.SetTimer(_infested.Timer() - Time::deltaTime());
}

void WaitSpawnAnimation::OnExit() {
    _infested.SetIsInvulnerable(false);
    SetTrigger(_infested, GoMoveHash());
}

void CatchUpUnit::OnEnter() {
    _infested.transform().SetLocalScale(Vec3(1));
    NavMeshAgent* agent = _infested.agent();
    if (!agent) return;
    agent->SetSpeed(kAgentSpeed);
    agent->SetAcceleration(kAgentAcceleration);
    // The leap switches the agent off, so it is enabled before it gets a destination.
    agent->SetEnabled(true);
    if (const Transform* target = _infested.DestinationTransform()) agent->SetDestination(target->position());
}

void CatchUpUnit::Tick() {
    _innerTimer -= Time::deltaTime();
    NavMeshAgent* agent = _infested.agent();
    if (_innerTimer < 0) {
        // Restarts the full period, so a long frame causes one new path, not several.
        _innerTimer = kRepathSeconds;
        // Every point was taken when it came back from its attack: it asks again at the path's period.
        if (!_infested.FollowTarget()) _infested.ReturnToUnit();
        // Read after the request above, so a point just gained is used at once; without one the
        // path leads to the anchor.
        if (const Transform* target = _infested.DestinationTransform())
            if (agent) agent->SetDestination(target->position());
    }
    if (agent) {
        // The animator gets the share of top speed: moving at 3 with a top of 6 gives 0.5.
        const float top = agent->speed();
        SetSpeedFloat(_infested, top > 0 ? glm::length(agent->velocity()) / top : 0.0f);
    }
}

void CatchUpUnit::OnExit() {
    // Drops the path so that it does not go on steering the agent once another state moves it.
    if (NavMeshAgent* agent = _infested.agent()) agent->ResetPath();
}

void Idle::OnEnter() {
    // The animator keeps its last Speed, so a run cut short would otherwise still show.
    SetSpeedFloat(_infested, 0);
}

FollowTargetInUnit::~FollowTargetInUnit() {
    // The subscriptions call into this state object, so they must not outlive it.
    Unsubscribe();
}

void FollowTargetInUnit::OnEnter() {
    _infested.ShowOutline();
    // Entering again without an exit would overwrite the ids of the earlier subscriptions and
    // leave them in place.
    Unsubscribe();
    if (TouchInput* input = TouchInput::Instance()) {
        // Tied to the infested: a handler of a destroyed infested is never called.
        _stayId = input->OnTouchStay.Subscribe(this, &FollowTargetInUnit::TakeInputVector, _infested);
        _endedId = input->OnTouchEnded.Subscribe(this, &FollowTargetInUnit::SetZeroDirection, _infested);
        _input = input;
        _subscribed = true;
    }
    _infested.transform().SetLocalScale(Vec3(1));
    if (NavMeshAgent* agent = _infested.agent()) agent->SetEnabled(true);
    _direction = Vec3(0);
}

void FollowTargetInUnit::Tick() {
    Transform& self = _infested.transform();
    if (const Transform* target = _infested.DestinationTransform()) {
        // The step is a share of the remaining gap, so it eases in: at Speed 4 and 1/60 s a frame
        // it covers 0.2 of the gap.
        _offset =
            (target->position() - self.position()) * (Time::smoothDeltaTime() * _infested.Speed() * 3.0f);
        if (NavMeshAgent* agent = _infested.agent()) agent->Move(_offset);
    }
    // Closes three quarters of the difference each tick, whatever the frame time: from 0 towards 1
    // it goes 0.75, then 0.9375.
    _speed = _speed + (glm::length(_direction) - _speed) * 0.75f;
    SetSpeedFloat(_infested, _speed);
    // With no direction it keeps its last facing, as a zero vector gives no rotation.
    if (glm::dot(_direction, _direction) >= 1e-10f) {
        _targetRotation = math::LookRotation(_direction);
        self.SetRotation(_targetRotation);
    }
}

void FollowTargetInUnit::OnExit() {
    Unsubscribe();
}

void FollowTargetInUnit::Unsubscribe() {
    if (!_subscribed) return;
    _subscribed = false;
    // Uses the input it subscribed to, not the current instance, because the ids belong to that
    // one.
    if (TouchInput* input = _input.Get()) {
        input->OnTouchStay.Unsubscribe(_stayId);
        input->OnTouchEnded.Unsubscribe(_endedId);
    }
    _input = nullptr;
}

void FollowTargetInUnit::TakeInputVector(Vec2 inputVector) {
    // Only stored: the tick turns the body and sets the run animation from it, while the position
    // comes from the follow point.
    _direction = DirectionOf(inputVector);
}

void AttackEnemy::OnEnter() {
    // Gives up its place in the unit even when no enemy is found below.
    _infested.RemoveFromUnit();
    _infested.SetNoEnemiesAround(false);
    IEnemy* enemy = nullptr;
    horde::EnemyLocator* locator = _infested.EnemyLocator();
    if (!locator || !locator->TryGetNearestEnemy(enemy)) {
        _infested.SetNoEnemiesAround(true);
        return;
    }
    Transform& self = _infested.transform();
    Transform& target = enemy->transform();
    // Turned about the vertical only: the body stays upright whatever the height of the enemy.
    Vec3 lookPoint = target.position();
    lookPoint.y = self.position().y;
    DOLookAt(self, lookPoint, kTurnSeconds);
    enemy->TryInfestMe(_infested);
    // This countdown, not the landing, measures the attack: the leap below is neither awaited nor
    // cancellable.
    _infested.SetTimer(_timer);
    SetTrigger(_infested, GoAttackHash());
    _infested.SetIsInvulnerable(true);
    // The arc leaves the walkable surface: the agent would pull the body back onto it every frame. The next
    // catch-up enables it again, which puts the body back on the mesh.
    if (NavMeshAgent* agent = _infested.agent()) agent->SetEnabled(false);
    MySound::PlayAt(MySoundTypes::Leap, self.position());
    (void)ExtensionsAsync::JumpAsync(self, target, CancellationToken::None(), kJumpHeight, kJumpSeconds,
                                     false);
}

void AttackEnemy::Tick() {
    _infested.SetTimer(_infested.Timer() - Time::deltaTime());
}

void AttackEnemy::OnExit() {
    _infested.SetIsInvulnerable(false);
    SetTrigger(_infested, GoMoveHash());
    SetSpeedFloat(_infested, 0);
}

void IdleAfterAttack::OnEnter() {
    _infested.SetTimer(_waitAfterAttackTime);
}

void IdleAfterAttack::Tick() {
    _infested.SetTimer(_infested.Timer() - Time::deltaTime());
}

void IdleAfterAttack::OnExit() {
    // May find no free point; CatchUpUnit then keeps asking.
    _infested.ReturnToUnit();
}

void Die::OnEnter() {
    // Leaves the unit first, so the unit does not keep a dying member while the body shrinks.
    _infested.RemoveFromUnitByDeath();
    _infested.RemoveBody();
}

}  // namespace horde
