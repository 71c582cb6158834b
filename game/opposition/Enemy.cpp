/*
 * Carries one human from the first leap on it to death or recovery. A leap takes hit points and
 * records the attacker at once, while a delayed routine raises the attacked flag and loads the
 * shared timer. The state machine, ticked each frame, reads that flag, the timer and the hit
 * points to choose the next state. Attackers are kept as pointers with matching ids, so the kill,
 * turn and look-at steps can skip infested that no longer exist. Steps that need the attackers
 * must run before EndAttack clears them.
 */
#include "game/opposition/Enemy.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "game/common/MySound.h"
#include "game/common/ResourceHandler.h"
#include "game/opposition/EnemyGun.h"
#include "game/views/Helper.h"

namespace horde {

namespace {
constexpr float kMoneyRise = 3.5f;
constexpr float kMoneySeconds = 1.0f;
constexpr float kMinDelayBeforeAttack = 0.25f;
constexpr float kMaxDelayBeforeAttack = 0.75f;
constexpr float kDelayAfterAttack = 0.25f;
constexpr float kRetreatSeconds = 1.5f;
constexpr float kStandUpSeconds = 1.0f;
}  // namespace

void Enemy::Describe(Fields<Enemy>& f) {
    // At least 1, because a human starting at 0 would count as beaten on its first leap, even one
    // that does no damage.
    f.Field("_StartHitPoints", &Enemy::_StartHitPoints, FieldOptions::AtLeast(1))
        .Field("_animator", &Enemy::_animator)
        .Field("_locator", &Enemy::_locator)
        .Field("_infestedSpawnPoint", &Enemy::_infestedSpawnPoint)
        .Field("_agent", &Enemy::_agent)
        .Field("_moneyForEnemyElimination", &Enemy::_moneyForEnemyElimination, FieldOptions::AtLeast(0))
        .Field("_moneyView", &Enemy::_moneyView)
        .Field("_moneyCanvas", &Enemy::_moneyCanvas)
        .Field("_hpBarView", &Enemy::_hpBarView)
        .Field("_enemyEmoteView", &Enemy::_enemyEmoteView)
        .Field("TransformToScale", &Enemy::_transformToScale);
}

// Belongs before Awake: the graph built there hands the raw animator, locator and agent pointers
// to the states, and parts set later do not reach states already built.
void Enemy::SetParts(const Parts& parts) {
    _animator = parts.animator;
    _locator = parts.locator;
    _infestedSpawnPoint = parts.infestedSpawnPoint;
    _agent = parts.agent;
    _moneyView = parts.moneyView;
    _moneyCanvas = parts.moneyCanvas;
    _hpBarView = parts.hpBarView;
    _enemyEmoteView = parts.enemyEmoteView;
    _transformToScale = parts.transformToScale;
}

Enemy::~Enemy() = default;

void Enemy::Awake() {
    if (_hpBarView) _hpBarView->Init(_StartHitPoints);
    if (_moneyView) _moneyView->SetEnabled(false);
    if (_agent) _agent->SetEnabled(false);
    // Looked up before the graph is built, since the attack state receives this pointer when it is
    // constructed.
    _gun = GetComponent<EnemyGun>();
    SetStateMachine();
    _hitPoints = _StartHitPoints;
    _originalRotation = transform().rotation();
    // The wait before falling and the turns, of which a new one may start before the last has ended.
    ReserveRoutines(3);
}

void Enemy::ReserveForInfested(size_t infested) {
    IEnemy::ReserveForInfested(infested);
    // Room for both lists up front, so that leaps within this number do not allocate in the middle
    // of play.
    _infesteds.reserve(infested);
    _infestedIds.reserve(infested);
    if (InfestedLocator* locator = _locator.Get()) locator->Reserve(infested);
}

void Enemy::Update() {
    if (_stateMachine) _stateMachine->Tick();
}

// Needs _stateMachine and _states.beingAttacked to exist already, as the raw state pointer is
// taken here.
void Enemy::AddFallTransition() {
    // A dead enemy never falls again, whatever a wait started before its death sets.
    _stateMachine->AddAnyTransition(_states.beingAttacked.get(), [this] { return _isAttacked && !_isDead; });
}

void Enemy::SetStateMachine() {
    _stateMachine = std::make_unique<StateMachine>();
    EnemyStates& s = _states;
    Animator* animator = _animator.Get();
    InfestedLocator* locator = _locator.Get();
    s.stayIdle = std::make_unique<StayIdle>(*this, animator);
    _stayIdle = s.stayIdle.get();
    s.attackInfested = std::make_unique<AttackInfested>(*this, _gun, locator, animator);
    // Drawn once: the enemy keeps its delay for every later attack cycle.
    s.delayBeforeAttack = std::make_unique<DelayBeforeAttack>(
        *this, Random::Global().Range(kMinDelayBeforeAttack, kMaxDelayBeforeAttack));
    s.delayAfterAttack = std::make_unique<DelayAfterAttack>(*this, kDelayAfterAttack);
    s.retreatBeforeAttack =
        std::make_unique<RetreatBeforeAttack>(*this, _agent.Get(), animator, kRetreatSeconds);
    s.enemyDie = std::make_unique<EnemyDie>(*this);
    s.enemyStandUp = std::make_unique<EnemyStandUp>(*this, animator, kStandUpSeconds);
    s.beingAttacked = std::make_unique<BeingAttacked>(*this, animator);

    auto inRange = [this] { return _locator && _locator->HasInfestedInRange(); };
    auto inCloseRange = [this] { return _locator && _locator->HasInfestedInCloseRange(); };
    // Strictly below zero, so a timer standing at exactly 0 still waits.
    auto timeOut = [this] { return _timer < 0; };
    StateMachine& m = *_stateMachine;
    m.AddTransition(s.stayIdle.get(), s.delayBeforeAttack.get(), inRange);
    // The delay is not cut short when the infested leave range. The enemy then enters the attack,
    // finds nobody in range, and goes back to idle through the delay after it.
    m.AddTransition(s.delayBeforeAttack.get(), s.attackInfested.get(), timeOut);
    m.AddTransition(s.attackInfested.get(), s.delayAfterAttack.get(), [inRange] { return !inRange(); });
    m.AddTransition(s.delayAfterAttack.get(), s.stayIdle.get(), timeOut);
    // Hit points are read when the lying time ends, not at the fall, so leaps made meanwhile still
    // count: 3 points less a leap of 2 would stand up, but a second leap of 2 leaves -1 and it
    // dies.
    m.AddTransition(s.beingAttacked.get(), s.enemyStandUp.get(),
                    [this] { return _timer < 0 && _hitPoints > 0; });
    m.AddTransition(s.beingAttacked.get(), s.enemyDie.get(),
                    [this] { return _timer < 0 && _hitPoints <= 0; });
    m.AddTransition(s.enemyStandUp.get(), s.stayIdle.get(), timeOut);
    m.AddTransition(s.attackInfested.get(), s.retreatBeforeAttack.get(),
                    [this, inCloseRange] { return !_retreatOnce && inCloseRange(); });
    m.AddTransition(s.retreatBeforeAttack.get(), s.stayIdle.get(), timeOut);
    AddFallTransition();
    m.SetState(_stayIdle);
}

// The first leap starts the wait and its attack time sets how long the human lies; leaps that come
// during that wait only add damage and attackers.
void Enemy::TryInfestMe(IInfested& infested) {
    if (_isDead) return;
    if (!_waitBeforeBeingAttacked)
        _waitBeforeBeingAttacked = StartRoutine(WaitBeforeSetAttacked(infested.AttackTime()));
    _hitPoints -= infested.Damage();
    _infesteds.push_back(&infested);
    auto* object = dynamic_cast<Object*>(&infested);
    _infestedIds.push_back(object ? object->Id() : ObjectId{});
    // Raised for every leap that leaves 0 or less, not just the first: with 2 points, two leaps of
    // 2 raise it at 0 and again at -2.
    if (_hitPoints <= 0) OnLooseAllHp.Raise(this);
}

Routine Enemy::WaitBeforeSetAttacked(float attackTime) {
    co_await Helper::GetWait(kWaitBeforeFallSeconds);
    if (!_isAttacked && !_isDead) {
        _isAttacked = true;
        // An attack time of 2 s gives 1.33 s on the ground; one under 0.67 s gives a negative
        // timer, which already counts as run out.
        _timer = attackTime - kLyingShorterSeconds;
    }
    // Cleared even when the flag was not raised; a handle left set would keep later leaps from
    // starting a new wait.
    _waitBeforeBeingAttacked = {};
}

void Enemy::KillAllJumpedInfested() {
    // By index: a death may reach back into this enemy through the infested's handlers.
    for (size_t i = 0; i < _infesteds.size(); ++i) {
        // The id is checked before the pointer is used, because the infested may have been
        // destroyed since its leap.
        if (!Object::IsAlive(_infestedIds[i])) continue;
        _infesteds[i]->TakeLethalDamage();
    }
}

void Enemy::EndAttack() {
    ForgetAttackers();
}

// Both lists are cleared together, since an attacker and its id are matched by index.
void Enemy::ForgetAttackers() {
    _infesteds.clear();
    _infestedIds.clear();
}

void Enemy::PayMoney() {
    // Paid before the label is looked at, so a template without one still earns the money.
    ResourceHandler::AddResource(Enums::ResourceType::Money, _moneyForEnemyElimination, true);
    Text* label = _moneyView.Get();
    if (!label) return;
    label->SetEnabled(true);
    label->SetText("+ $" + std::to_string(_moneyForEnemyElimination));
    // The target height is measured from the label, not the canvas: a label at y 2 sends the
    // canvas to 5.5.
    if (_moneyCanvas) DOMoveY(*_moneyCanvas, label->transform().position().y + kMoneyRise, kMoneySeconds);
    // The cubic ease keeps the amount readable early on: halfway through, only an eighth of the
    // fade is done.
    DOFade(*label, 0.0f, kMoneySeconds).SetEase(Ease::InCubic);
}

// Turns the human through one attacker, the existing one with the lowest type value: of types 3, 1
// and 1 it is the second to leap. With no attacker left nothing spawns.
void Enemy::SpawnNewInfested() {
    IInfested* chosen = nullptr;
    for (size_t i = 0; i < _infesteds.size(); ++i) {
        if (!Object::IsAlive(_infestedIds[i])) continue;
        // Strictly lower only: among equal types the one that jumped first.
        if (!chosen || static_cast<int>(_infesteds[i]->Type()) < static_cast<int>(chosen->Type()))
            chosen = _infesteds[i];
    }
    if (!chosen) return;
    const Vec3 at = _infestedSpawnPoint ? _infestedSpawnPoint->position() : transform().position();
    MySound::PlayAt(MySoundTypes::Turn, at);
    chosen->SpawnNewInfested(at, transform().rotation());
}

void Enemy::HideBody() {
    if (_transformToScale) _transformToScale->SetLocalScale(Vec3(0));
    // The delay of 1.5 s outlasts the 1 s money animation when both start together.
    Destroy(&gameObject(), kDestroyAfterSeconds);
}

void Enemy::LookAtAttaker() {
    for (size_t i = 0; i < _infesteds.size(); ++i) {
        if (!Object::IsAlive(_infestedIds[i])) continue;
        const Vec3 p = _infesteds[i]->GetTransform().position();
        // Height 0 instead of the attacker's own, so an enemy standing at y 0 turns without
        // tilting toward a leaping infested.
        transform().LookAt(Vec3(p.x, 0, p.z));
        return;
    }
}

void Enemy::RotateTowards(float timer, const Quat& targetRotation) {
    // The gun's turn toward its target is the turn that runs on the enemy's body.
    Tweens::Kill(transform());
    if (_gun) _gun->StopTurn();
    StartRoutine(LookAtRoutine(timer, targetRotation));
}

void Enemy::RotateToOriginal(float timer) {
    RotateTowards(timer, _originalRotation);
}

// Takes the target by value, as the routine outlives the call that started it.
Routine Enemy::LookAtRoutine(float timer, Quat targetRotation) {
    float progress = 0.0f;
    for (;;) {
        progress += timer > 0 ? Time::deltaTime() / timer : 1.0f;
        // Each step starts from the rotation already reached, so the turn is quick at first. In
        // four steps of 0.25 the angle left goes 75%, 37.5%, about 9%, then 0. A timer of 0 gets
        // there in one step.
        transform().SetRotation(glm::slerp(transform().rotation(), targetRotation, math::Clamp01(progress)));
        co_await NextFrame{};
        if (progress >= 1.0f) co_return;
    }
}

void Enemy::ShowHpLoss() {
    if (_hpBarView) _hpBarView->AnimateHpValue(_hitPoints);
}

void Enemy::ShowAlert() {
    if (_enemyEmoteView) _enemyEmoteView->ShowAlert();
}

void Enemy::ShowFear() {
    if (_enemyEmoteView) _enemyEmoteView->ShowFear();
}

void Enemy::ShowQuestion() {
    if (_enemyEmoteView) _enemyEmoteView->ShowQuestion();
}

void Enemy::HideAllEmote() {
    if (_enemyEmoteView) _enemyEmoteView->HideAll();
}

const char* Enemy::CurrentStateName() const {
    // The cast gives null when there is no current state or it is not an EnemyState, and the name
    // is then empty.
    auto* state = _stateMachine ? dynamic_cast<const EnemyState*>(_stateMachine->CurrentState()) : nullptr;
    return state ? state->Name() : "";
}

const char* Enemy::Kind() const {
    if (!_gun) return "enemy";
    switch (_gun->bulletType()) {
        case BulletType::Police:
            return "police";
        case BulletType::SWAT:
            return "swat";
        case BulletType::Military:
            return "military";
        case BulletType::Tutorial:
            return "tutorial";
    }
    // Reached only by a bullet type outside the four cases above.
    return "enemy";
}

}  // namespace horde
