#pragma once

#include <coroutine>
#include <functional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace horde {

// Runs timed routines, tasks and delayed invocations for one engine. Every suspended coroutine sits in a slot
// with a generation, so queues and handles that outlive it read as stale instead of resuming freed frames.
class World;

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

    void SleepFor(uint32_t slot, float seconds);
    void Park(uint32_t slot, WakePoint point);
    void SetContinuation(detail::TaskState& state, uint32_t slot);
    // Called when a coroutine reaches its end.
    void MarkFinished(uint32_t slot);
    void ResumeContinuation(detail::TaskState& state);

    void AddInvoke(ObjectId owner, std::function<void()> call, double at);
    void CancelInvokes(ObjectId owner);
    bool HasInvokes(ObjectId owner) const;

    // Frame phases. BeginFrame makes what was queued during the last frame due, so nothing queued in a frame
    // resumes in that same frame's timed or next-frame phase.
    void BeginFrame();
    void RunTimed(double now);
    void RunNextFrame();
    void RunFixedStep();
    void RunEndOfFrame();
    void RunInvokes(double now);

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
    struct Parked {
        uint32_t slot;
        uint32_t generation;
    };
    struct Invocation {
        double at;
        uint64_t order;
        ObjectId owner;
        std::function<void()> call;
    };

    uint32_t Allocate(std::coroutine_handle<> handle, ObjectId owner);
    void Resume(uint32_t slot);
    void Release(uint32_t slot);
    void ResumeParked(std::vector<Parked>& list, std::vector<Parked>& scratch);

    World* _world = nullptr;
    std::vector<Slot> _slots;
    std::vector<uint32_t> _free;
    size_t _live = 0;
    uint64_t _order = 0;

    std::vector<Sleeper> _sleepers;     // min-heap on (wake, order)
    std::vector<Sleeper> _newSleepers;  // join the heap at the next BeginFrame
    std::vector<Parked> _nextFrame, _nextFrameReady;
    std::vector<Parked> _fixed, _fixedScratch;
    std::vector<Parked> _endOfFrame, _endOfFrameScratch;
    std::vector<Invocation> _invokes;  // kept sorted on (at, order)
    std::vector<Invocation> _dueInvokes;
};

}  // namespace horde
