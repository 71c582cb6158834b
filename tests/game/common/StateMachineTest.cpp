/*
 * Checks the rules by which StateMachine chooses, enters, ticks and leaves its states. The states
 * append their callbacks to one shared journal, so a single comparison shows which of them ran and
 * in what order. Switch supplies predicates that can be flipped between ticks and that count their
 * calls, which shows where the search for a transition stopped. As the tests have it, a tick first
 * looks for a transition, trying the current state's own before the any-transitions, and then
 * ticks whichever state is current.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/StateMachine.h"

namespace horde {
namespace {

// Writes "<name>.enter", "<name>.tick" and "<name>.exit" into a shared journal and counts its own visits.
class JournalState : public IState {
public:
    // The journal is held by reference and must outlive the state. The machine is optional:
    // without one, currentDuringEnter stays null.
    JournalState(std::string name, std::vector<std::string>& journal, StateMachine* machine = nullptr)
        : _name(std::move(name)), _journal(journal), _machine(machine) {}

    void Tick() override {
        ++ticks;
        _journal.push_back(_name + ".tick");
    }
    void OnEnter() override {
        ++enters;
        // Asks the machine in the middle of its state change, which shows whether it has already
        // switched to this state when OnEnter runs.
        currentDuringEnter = _machine ? _machine->CurrentState() : nullptr;
        _journal.push_back(_name + ".enter");
    }
    void OnExit() override {
        ++exits;
        _journal.push_back(_name + ".exit");
    }

    int ticks = 0;
    int enters = 0;
    int exits = 0;
    IState* currentDuringEnter = nullptr;

private:
    std::string _name;
    std::vector<std::string>& _journal;
    StateMachine* _machine;
};

// Distinct runtime classes: transitions are keyed by class.
class Idle : public JournalState {
    using JournalState::JournalState;
};
class Walk : public JournalState {
    using JournalState::JournalState;
};
class Attack : public JournalState {
    using JournalState::JournalState;
};
class Death : public JournalState {
    using JournalState::JournalState;
};

// A predicate that returns a switchable answer and counts its evaluations.
struct Switch {
    bool on = false;
    int evaluations = 0;
    // The returned function points back at this Switch, so flipping `on` affects the next
    // evaluation without registering anything again. The Switch must stay in place for as long as
    // the machine may call the predicate.
    StateMachine::Predicate Predicate() {
        return [this] {
            ++evaluations;
            return on;
        };
    }
};

class StateMachineTest : public ::testing::Test {
protected:
    // The journal and the machine are declared before the states that refer to them, so they are
    // constructed first and destroyed last.
    std::vector<std::string> journal;
    StateMachine machine;
    Idle idle{"idle", journal, &machine};
    Walk walk{"walk", journal, &machine};
    Attack attack{"attack", journal, &machine};
    Death death{"death", journal, &machine};
};

using Journal = std::vector<std::string>;

TEST_F(StateMachineTest, NewMachineWithoutTransitionsDoesNothing) {
    for (int i = 0; i < 3; ++i) machine.Tick();
    EXPECT_EQ(machine.CurrentState(), nullptr);
    EXPECT_TRUE(journal.empty());
}

TEST_F(StateMachineTest, AnyTransitionSetsTheFirstStateThenTicksItInTheSameTick) {
    // Any-transitions apply even when there is no current state, so a machine can get its first
    // state without a call to SetState.
    machine.AddAnyTransition(&idle, [] { return true; });
    machine.Tick();
    EXPECT_EQ(machine.CurrentState(), &idle);
    EXPECT_EQ(journal, (Journal{"idle.enter", "idle.tick"}));
}

TEST_F(StateMachineTest, AnyTransitionWithFalsePredicateLeavesTheMachineWithoutState) {
    Switch s;
    machine.AddAnyTransition(&idle, s.Predicate());
    machine.Tick();
    machine.Tick();
    EXPECT_EQ(machine.CurrentState(), nullptr);
    EXPECT_EQ(s.evaluations, 2);  // evaluated afresh every tick
    s.on = true;
    machine.Tick();
    EXPECT_EQ(machine.CurrentState(), &idle);
}

TEST_F(StateMachineTest, LeavingExitsBeforeEnteringAndTheNewStateIsCurrentDuringItsEnter) {
    machine.SetState(&idle);
    // SetState enters the state at once, without waiting for a tick.
    EXPECT_EQ(idle.currentDuringEnter, &idle);
    machine.AddTransition(&idle, &walk, [] { return true; });
    machine.SetState(&attack);  // leave idle, then come back: its list is looked up on entry
    machine.SetState(&idle);
    journal.clear();

    machine.Tick();
    EXPECT_EQ(journal, (Journal{"idle.exit", "walk.enter", "walk.tick"}));
    EXPECT_EQ(walk.currentDuringEnter, &walk);
    EXPECT_EQ(machine.CurrentState(), &walk);
}

TEST_F(StateMachineTest, SettingTheCurrentStateAgainRunsNeitherExitNorEnter) {
    machine.SetState(&idle);
    machine.Tick();
    machine.Tick();
    // Had this counted as a new entry, enters would be 2 and exits 1 here.
    machine.SetState(&idle);
    EXPECT_EQ(idle.enters, 1);
    EXPECT_EQ(idle.exits, 0);
    EXPECT_EQ(idle.ticks, 2);

    // Entering again takes a visit elsewhere first.
    machine.SetState(&walk);
    machine.SetState(&idle);
    EXPECT_EQ(idle.enters, 2);
    EXPECT_EQ(idle.exits, 1);
}

TEST_F(StateMachineTest, AtMostOneTransitionFiresPerTick) {
    // Both predicates are true all the time, so nothing but the limit of one transition per tick
    // keeps the first tick from running through walk to attack.
    machine.AddTransition(&idle, &walk, [] { return true; });
    machine.AddTransition(&walk, &attack, [] { return true; });
    machine.SetState(&idle);
    journal.clear();

    machine.Tick();
    EXPECT_EQ(machine.CurrentState(), &walk);
    machine.Tick();
    EXPECT_EQ(machine.CurrentState(), &attack);
    EXPECT_EQ(journal,
              (Journal{"idle.exit", "walk.enter", "walk.tick", "walk.exit", "attack.enter", "attack.tick"}));
}

// Which target fires when several predicates are true, and which predicates are evaluated at all.
TEST_F(StateMachineTest, FirstTruePredicateWinsOwnTransitionsBeforeAnyTransitions) {
    // The first four values double as indexes into `targets` below, so the two orders must match.
    enum Target { kStays, kFirst, kSecond, kAny };
    struct Case {
        const char* name;
        bool first, second, any;
        Target expected;
        int firstEvaluations, secondEvaluations, anyEvaluations;
    };
    // The last three numbers are the expected evaluations. In "only the second own true", the
    // first predicate is asked and says no, the second says yes and ends the search, so the
    // any-predicate is never asked although it is true: 1, 1, 0.
    const Case cases[] = {
        {"own and any both true: own wins, any not evaluated", true, false, true, kFirst, 1, 0, 0},
        {"two own true: the one added first wins", true, true, false, kFirst, 1, 0, 0},
        {"only the second own true", false, true, true, kSecond, 1, 1, 0},
        {"no own true: the any-transition fires", false, false, true, kAny, 1, 1, 1},
        {"nothing true: stays", false, false, false, kStays, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything is built anew for each case, so the evaluation counts start from zero.
        std::vector<std::string> j;
        StateMachine m;
        Idle i{"idle", j};
        Walk w{"walk", j};
        Attack a{"attack", j};
        Death d{"death", j};
        IState* const targets[] = {&i, &w, &a, &d};
        Switch first{c.first}, second{c.second}, any{c.any};
        m.AddTransition(&i, &w, first.Predicate());
        m.AddTransition(&i, &a, second.Predicate());
        m.AddAnyTransition(&d, any.Predicate());
        // Comes after the transitions are added, because a state entered before its class has a
        // list would not see them.
        m.SetState(&i);
        m.Tick();
        EXPECT_EQ(m.CurrentState(), targets[c.expected]);
        EXPECT_EQ(first.evaluations, c.firstEvaluations);
        EXPECT_EQ(second.evaluations, c.secondEvaluations);
        EXPECT_EQ(any.evaluations, c.anyEvaluations);
    }
}

TEST_F(StateMachineTest, AnyTransitionToTheCurrentStateIsSelectedIgnoredAndHidesLaterOnes) {
    // A death transition whose predicate stays true while the entity is already dying.
    Switch dying{true}, later{true};
    machine.AddAnyTransition(&death, dying.Predicate());
    machine.AddAnyTransition(&idle, later.Predicate());
    machine.SetState(&death);
    journal.clear();

    // The death transition is chosen in both ticks, but its target is already current, so there is
    // no exit or enter. Being chosen still ends the search: two ticks ask `dying` twice and
    // `later` not once, though it is true.
    machine.Tick();
    machine.Tick();
    EXPECT_EQ(machine.CurrentState(), &death);
    EXPECT_EQ(journal, (Journal{"death.tick", "death.tick"}));
    EXPECT_EQ(death.enters, 1);
    EXPECT_EQ(dying.evaluations, 2);
    EXPECT_EQ(later.evaluations, 0);
}

TEST_F(StateMachineTest, ClassWithoutTransitionsOnEntrySeesNewOnesOnlyFromItsNextEntry) {
    machine.SetState(&idle);  // idle's class has no list yet: the shared empty one stands in
    machine.AddTransition(&idle, &walk, [] { return true; });
    machine.Tick();
    machine.Tick();
    EXPECT_EQ(machine.CurrentState(), &idle);

    // The detour through attack is needed: setting idle while it is current does nothing, so its
    // list would not be looked up again.
    machine.SetState(&attack);
    machine.SetState(&idle);
    machine.Tick();
    EXPECT_EQ(machine.CurrentState(), &walk);
}

TEST_F(StateMachineTest, TransitionAddedToTheCurrentClassListTakesEffectAtOnce) {
    Switch never;
    // Never turned on. It is here only to give the Idle class a list before idle is entered, which
    // is the difference from the test above.
    machine.AddTransition(&idle, &attack, never.Predicate());
    machine.SetState(&idle);
    machine.Tick();
    EXPECT_EQ(machine.CurrentState(), &idle);

    // The current list is the very list stored for the class, so the new entry is seen in this tick.
    machine.AddTransition(&idle, &walk, [] { return true; });
    machine.Tick();
    EXPECT_EQ(machine.CurrentState(), &walk);
}

TEST_F(StateMachineTest, StateObjectsOfOneClassShareTheirOutgoingTransitions) {
    Idle otherIdle{"otherIdle", journal, &machine};
    Switch go;
    machine.AddTransition(&idle, &walk, go.Predicate());  // registered through the first object
    machine.SetState(&otherIdle);
    machine.Tick();
    EXPECT_EQ(machine.CurrentState(), &otherIdle);
    go.on = true;
    machine.Tick();
    EXPECT_EQ(machine.CurrentState(), &walk);
    EXPECT_EQ(otherIdle.exits, 1);
    // The object used for registering was never entered, so the transition was found by class and
    // not by object.
    EXPECT_EQ(idle.enters, 0);
}

TEST_F(StateMachineTest, AnyTransitionsAreTriedFromAStateWithoutOwnTransitions) {
    Switch hit;
    // Gives the machine an own transition, but for a class other than that of the state entered
    // below, so attack has none of its own.
    machine.AddTransition(&idle, &walk, [] { return false; });
    machine.AddAnyTransition(&death, hit.Predicate());
    machine.SetState(&attack);
    machine.Tick();
    EXPECT_EQ(machine.CurrentState(), &attack);
    hit.on = true;
    machine.Tick();
    EXPECT_EQ(machine.CurrentState(), &death);
    // The tick that fires the transition also ticks the new state, so its tick is the last entry,
    // after the enter.
    EXPECT_EQ(journal.back(), "death.tick");
}

}  // namespace
}  // namespace horde
