#pragma once

#include <functional>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "game/common/IState.h"

namespace horde {

// The small state machine every infested, enemy and civilian runs from its own Update. The owner builds the
// graph once (transitions, then the first SetState) and calls Tick every frame; nothing is ever removed, an
// entity that needs another graph builds another machine.
//
// Outgoing transitions belong to the runtime class of the source state, not to the state object: two objects
// of one class share their list. The machine owns its transition records; states and the closures inside the
// predicates belong to the entity.
class StateMachine {
public:
    using Predicate = std::function<bool()>;

    class Transition {
    public:
        IState* To() const { return _to; }
        const Predicate& Condition() const { return _condition; }

    private:
        friend class StateMachine;
        Transition(IState* to, Predicate condition) : _to(to), _condition(std::move(condition)) {}
        IState* _to;
        Predicate _condition;
    };

    StateMachine();
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // Fires from every state of `from`'s runtime class. A class whose list did not exist when the machine
    // entered it sees the new transition only from its next entry; an existing list (the current one
    // included) takes it at once.
    void AddTransition(IState* from, IState* to, Predicate predicate);
    // Considered from every state, also before the first SetState, after the current state's own transitions.
    void AddAnyTransition(IState* state, Predicate predicate);
    // Entering the current state again does nothing at all: no OnExit, no OnEnter, no lookup.
    void SetState(IState* state);
    // At most one transition per tick (the first true predicate, own transitions before any-transitions),
    // then the current state's Tick. Allocates nothing.
    void Tick();

    IState* CurrentState() const { return _currentState; }

private:
    const Transition* GetTransition() const;

    // Stands for every state class without outgoing transitions; never appended to.
    static const std::vector<Transition> EmptyTransitions;

    IState* _currentState = nullptr;
    // Node-based map: the lists never move, so _currentTransitions may point into it while transitions are
    // added.
    std::unordered_map<std::type_index, std::vector<Transition>> _transitions;
    const std::vector<Transition>* _currentTransitions;
    std::vector<Transition> _anyTransitions;
};

}  // namespace horde
