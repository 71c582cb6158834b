/*
 * Runs one current state and moves between states by predicates. Adding a transition files it
 * under the source's runtime class or in the any-list; SetState selects the list of the state it
 * enters; Tick takes the first transition whose predicate holds, enters its target and ticks
 * whichever state is then current.
 */
#include "game/common/StateMachine.h"

#include <cassert>
#include <typeinfo>

namespace horde {

const std::vector<StateMachine::Transition> StateMachine::EmptyTransitions;

// Points at the empty list so that GetTransition can walk it before the first SetState.
StateMachine::StateMachine() : _currentTransitions(&EmptyTransitions) {}

void StateMachine::AddTransition(IState* from, IState* to, Predicate predicate) {
    assert(from &&
           "AddTransition needs the source state object; create the state before adding its transitions");
    assert(to && "AddTransition needs a target state; create the state before adding transitions to it");
    assert(predicate && "AddTransition needs a predicate; pass a callable returning bool");
    if (!from || !to) return;
    // Dereferencing inside typeid yields the object's dynamic class, not IState. Order of adding
    // is order of priority within the list.
    std::vector<Transition>& list = _transitions[std::type_index(typeid(*from))];
    list.push_back(Transition(to, std::move(predicate)));
}

void StateMachine::AddAnyTransition(IState* state, Predicate predicate) {
    assert(state &&
           "AddAnyTransition needs a target state; create the state before adding transitions to it");
    assert(predicate && "AddAnyTransition needs a predicate; pass a callable returning bool");
    if (!state) return;
    _anyTransitions.push_back(Transition(state, std::move(predicate)));
}

void StateMachine::SetState(IState* state) {
    assert(state && "SetState needs a state object; the machine never returns to having no state");
    if (!state || state == _currentState) return;
    if (_currentState) _currentState->OnExit();
    // State and list are both switched before OnEnter, so an OnEnter that calls SetState itself
    // starts from a consistent machine.
    _currentState = state;
    auto it = _transitions.find(std::type_index(typeid(*state)));
    _currentTransitions = it != _transitions.end() ? &it->second : &EmptyTransitions;
    _currentState->OnEnter();
}

void StateMachine::Tick() {
    // The entered state is ticked in this same call; its own transitions wait for the next one.
    if (const Transition* transition = GetTransition()) SetState(transition->To());
    if (_currentState) _currentState->Tick();
}

const StateMachine::Transition* StateMachine::GetTransition() const {
    // An empty predicate can only come from a release build that skipped the assert: it never fires.
    for (const Transition& t : *_currentTransitions)
        if (t.Condition() && t.Condition()()) return &t;
    for (const Transition& t : _anyTransitions)
        if (t.Condition() && t.Condition()()) return &t;
    return nullptr;
}

}  // namespace horde
