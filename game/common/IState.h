#pragma once

namespace horde {

// One behaviour state of an entity (walk, attack, flee, ...). Created once per entity with the references it
// needs and owned by that entity; the state machine only points at it.
class IState {
public:
    virtual ~IState() = default;
    // Once per machine tick while this state is current.
    virtual void Tick() = 0;
    // The machine already reports this state as current when OnEnter runs.
    virtual void OnEnter() = 0;
    virtual void OnExit() = 0;
};

}  // namespace horde
