#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include "engine/core/StdCompat.h"

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace horde {

class Component;
class World;

namespace detail {
// A timer as the scheduler keeps it. `run` calls the timers due from `first` on that share it, up to `end`,
// and says where that run ended: it is made for one member function of one component type, which it calls
// directly, so a run of timers of one kind costs what a loop written for them would.
struct TimerRecord;
using TimerRun = TimerRecord* (*)(TimerRecord* first, TimerRecord* end, double due, double now);
struct TimerRecord {
    double due;  // +infinity once stopped: the walk then passes it by on the one test it makes anyway
    Component* owner;
    TimerRun run;
    float period;
    uint32_t slot;
};
template <class T, auto Method>
TimerRecord* RunTimersOf(TimerRecord* t, TimerRecord* end, double due, double now) {
    // `t` stays valid across the call: the list neither grows nor moves while it is walked.
    do {
        if (t->due <= due) {
            t->due = now + static_cast<double>(t->period);
            (static_cast<T*>(t->owner)->*Method)();
        }
        ++t;
    } while (t != end && t->run == &RunTimersOf<T, Method>);
    return t;
}
}  // namespace detail

// Runs timed routines, tasks and delayed invocations for one engine. Every suspended coroutine sits in a slot
// with a generation, so queues and handles that outlive it read as stale instead of resuming freed frames.
//
// What it costs per frame is what is due: routines waiting a frame sit in a dense list, and those sleeping
// for a time sit in one queue per distinct duration (the shared wait objects make durations few), which
// stays ordered by waking time as sleepers are appended, so nothing asleep is looked at before it is due.
//
// Timers are the cheap form of a routine that only repeats a wait and a call: plain records (the component,
// its member function, the period, the next due time) in one packed list walked once a frame in the order
// they were started, with no coroutine to resume. A component's timers are stopped before it goes inactive or
// is destroyed, so the walk holds a plain pointer to it and checks nothing but the due time.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();

    // The world whose destroyed objects keep their memory while a routine segment runs (it may have
    // destroyed its own object).
    void SetWorld(World* world) { _world = world; }

    // Takes a fresh routine (suspended at its start) without running it; RunFirst then runs its first
    // segment. Two steps so the owner can record the handle before the routine's own code could stop it.
    RoutineHandle Adopt(ObjectId owner, std::coroutine_handle<Routine::promise_type> handle);
    void RunFirst(RoutineHandle handle);
    // Adopts a task coroutine at its initial suspension and runs its first step.
    void StartTask(std::coroutine_handle<Task::promise_type> handle);

    void Stop(RoutineHandle handle);
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const { return _live; }

    // Called by the awaiters as a coroutine suspends.
    void SleepFor(uint32_t slot, uint32_t generation, float seconds) {
        _newSleepers.push_back(
            {{Time::time() + static_cast<double>(seconds), ++_order, slot, generation}, QueueFor(seconds)});
    }
    void Park(uint32_t slot, uint32_t generation, WakePoint point) {
        const Parked p{slot, generation};
        switch (point) {
            case WakePoint::NextFrame:
                _nextFrame.push_back(p);
                break;
            case WakePoint::FixedStep:
                _fixed.push_back(p);
                break;
            case WakePoint::EndOfFrame:
                _endOfFrame.push_back(p);
                break;
        }
    }
    void SetContinuation(detail::TaskState& state, uint32_t slot);
    // Called when a coroutine reaches its end.
    void MarkFinished(uint32_t slot);
    void ResumeContinuation(detail::TaskState& state);

    // `call` on the component `owner` at game time `at`, unless the component is gone by then.
    void AddInvoke(ObjectId owner, std::function<void()> call, double at);
    void AddInvoke(ObjectId owner, detail::InvokeThunk thunk, const detail::MethodBytes& method, double at);
    void CancelInvokes(ObjectId owner);
    bool HasInvokes(ObjectId owner) const;

    // Calls `method` on `owner` every `period` seconds of game time from now (every frame for 0), never in
    // the frame it was started. The owner stops its timers before it goes inactive or is destroyed.
    TimerHandle StartTimer(Component& owner, detail::TimerRun run, float period);
    void StopTimer(TimerHandle handle);
    bool IsRunning(TimerHandle handle) const {
        return handle.slot != 0 && handle.slot < _timerSlots.size() &&
               _timerSlots[handle.slot].generation == handle.generation && _timerSlots[handle.slot].used;
    }
    size_t TimerCount() const { return _timerCount; }

    // Frame phases. BeginFrame makes what was queued during the last frame due, so nothing queued in a frame
    // resumes in that same frame's timed or next-frame phase. The phases run inside the engine's frame, which
    // already keeps destroyed objects' memory for the whole of it.
    void BeginFrame();
    void RunTimed(double now);
    void RunNextFrame();
    void RunFixedStep();
    void RunEndOfFrame();
    void RunInvokes(double now);
    void RunTimers(double now);

    void StopAll();

private:
    struct Slot {
        std::coroutine_handle<> handle;
        ObjectId owner;
        uint32_t generation = 1;
        bool used = false;
        bool running = false;
        bool finished = false;
        bool stopRequested = false;
    };
    struct Sleeper {
        double wake;
        uint64_t order;
        uint32_t slot;
        uint32_t generation;
    };
    struct NewSleeper {
        Sleeper sleeper;
        uint32_t queue;
    };
    // Sleepers of one duration, ordered on (wake, order); [head, end) are still asleep.
    struct TimedQueue {
        uint32_t secondsBits;  // the duration's bit pattern, so that even NaN finds its queue
        size_t head = 0;
        std::vector<Sleeper> sleepers;
    };
    struct Parked {
        uint32_t slot;
        uint32_t generation;
    };
    // A list of parked routines whose append is a store and a bump: growing is out of line, so a suspending
    // coroutine carries none of it.
    class ParkedList {
    public:
        void push_back(const Parked& p) {
            if (_size == _capacity) [[unlikely]]
                Grow();
            _data[_size++] = p;
        }
        const Parked* begin() const { return _data.get(); }
        const Parked* end() const { return _data.get() + _size; }
        void clear() { _size = 0; }
        void swap(ParkedList& other) noexcept {
            std::swap(_data, other._data);
            std::swap(_size, other._size);
            std::swap(_capacity, other._capacity);
        }

    private:
        [[gnu::noinline]] void Grow();
        std::unique_ptr<Parked[]> _data;
        size_t _size = 0;
        size_t _capacity = 0;
    };
    struct Invocation {
        double at = 0;
        uint64_t order = 0;
        ObjectId owner;
        detail::InvokeThunk thunk = nullptr;  // a member function of the owner, from `method`
        detail::MethodBytes method;
        std::function<void()> call;  // or a callable
    };

    using Timer = detail::TimerRecord;
    // Where a timer's record sits; records move when stopped ones are dropped, handles keep the slot.
    struct TimerSlot {
        uint32_t index = 0;
        uint32_t generation = 1;
        bool used = false;
        bool pending = false;  // in _newTimers, not yet in _timers
    };
    Timer& TimerAt(const TimerSlot& slot) {
        return slot.pending ? _newTimers[slot.index] : _timers[slot.index];
    }
    void DropStoppedTimers();

    uint32_t Allocate(std::coroutine_handle<> handle, ObjectId owner);
    // Runs one segment; with `hold`, keeps destroyed objects' memory around it (outside the frame's phases).
    void Resume(uint32_t slot, bool hold);
    // The frame phases' resume: the frame already keeps destroyed objects' memory, and the slot is looked at
    // once before and once after the segment.
    void ResumeIfCurrent(uint32_t slot, uint32_t generation) {
        Slot& s = _slots[slot];
        if (s.generation != generation || !s.used || s.running) return;
        s.running = true;
        s.handle.resume();
        Slot& after = _slots[slot];  // the slots may have grown while it ran
        after.running = false;
        if (after.finished || after.stopRequested) Release(slot);
    }
    void Release(uint32_t slot);
    void ResumeParked(ParkedList& list, ParkedList& scratch);
    uint32_t QueueFor(float seconds);
    void InsertSleeper(TimedQueue& queue, const Sleeper& sleeper);
    void AddInvocation(Invocation invocation);

    World* _world = nullptr;
    std::vector<Slot> _slots;
    std::vector<uint32_t> _free;
    size_t _live = 0;
    uint64_t _order = 0;

    std::vector<TimedQueue> _timed;
    uint32_t _lastQueue = 0;
    std::vector<NewSleeper> _newSleepers;  // join their queues at the next BeginFrame
    ParkedList _nextFrame, _nextFrameReady;
    ParkedList _fixed, _fixedScratch;
    ParkedList _endOfFrame, _endOfFrameScratch;
    std::vector<Invocation> _invokes;  // kept sorted on (at, order)
    std::vector<Invocation> _dueInvokes;

    std::vector<Timer> _timers;     // in the order they were started
    std::vector<Timer> _newTimers;  // started during this frame; join _timers at the next BeginFrame
    std::vector<TimerSlot> _timerSlots;
    std::vector<uint32_t> _freeTimerSlots;
    size_t _timerCount = 0;
    size_t _stoppedTimers = 0;  // records in _timers still to drop
    bool _walkingTimers = false;
};

// --- the awaiters' side, inline: a suspension costs a push onto a list

template <class P>
void WaitForSeconds::Awaiter::await_suspend(std::coroutine_handle<P> h) const noexcept {
    detail::PromiseBase& p = h.promise();
    p.scheduler->SleepFor(p.slot, p.generation, seconds);
}

template <WakePoint Point>
template <class P>
void WaitFor<Point>::await_suspend(std::coroutine_handle<P> h) const noexcept {
    detail::PromiseBase& p = h.promise();
    p.scheduler->Park(p.slot, p.generation, Point);
}

}  // namespace horde
