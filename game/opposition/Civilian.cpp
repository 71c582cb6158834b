/*
 * Builds the civilian's smaller graph on Enemy's shared timer, hit points and fall: idle and
 * flight swap as infested come into range or leave it.
 */
#include "game/opposition/Civilian.h"

namespace horde {

void Civilian::Describe(Fields<Civilian>& f) {
    f.Inherit<Enemy>().Field("_fearParticles", &Civilian::_fearParticles);
}

void Civilian::SetStateMachine() {
    _stateMachine = std::make_unique<StateMachine>();
    EnemyStates& s = _states;
    Animator* animator = _animator.Get();
    s.stayIdle = std::make_unique<StayIdle>(*this, animator);
    _stayIdle = s.stayIdle.get();
    s.runAway = std::make_unique<RunAway>(*this, _agent.Get(), animator, _fearParticles.Get());
    s.enemyDie = std::make_unique<EnemyDie>(*this);
    s.beingAttacked = std::make_unique<BeingAttacked>(*this, animator);

    auto inRange = [this] { return _locator && _locator->HasInfestedInRange(); };
    StateMachine& m = *_stateMachine;
    m.AddTransition(s.stayIdle.get(), s.runAway.get(), inRange);
    m.AddTransition(s.runAway.get(), s.stayIdle.get(), [inRange] { return !inRange(); });
    m.AddTransition(s.beingAttacked.get(), s.enemyDie.get(),
                    [this] { return Timer() < 0 && HitPoints() <= 0; });
    // Goes straight to idle, whose entry clears the attacked flag as EnemyStandUp does for an
    // armed enemy; were the flag left set, the any-state fall would fire again.
    m.AddTransition(s.beingAttacked.get(), s.stayIdle.get(),
                    [this] { return Timer() < 0 && HitPoints() > 0; });
    AddFallTransition();
    m.SetState(_stayIdle);
}

}  // namespace horde
