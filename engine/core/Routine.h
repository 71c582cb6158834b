#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <utility>
#include "engine/core/StdCompat.h"

#include "engine/core/Object.h"

namespace horde {

class Component;
class Scheduler;

// Handle of a running timed routine, kept by the component that started it. Reads as not running once the
// routine ended or was stopped; stale handles are harmless.
struct RoutineHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    bool operator==(const RoutineHandle&) const = default;
};

// Handle of a running timer (Component::StartTimer). Reads as not running once the timer was stopped; stale
// handles are harmless.
struct TimerHandle {
    uint32_t slot = 0;
    uint32_t generation = 0;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    bool operator==(const TimerHandle&) const = default;
};

namespace detail {
// Coroutine frames come from free lists kept per size class, so a pooled object that starts the same
// routine each time it is taken allocates nothing once warm. Frames above the largest class use the heap.
void* AllocateFrame(std::size_t size);
void FreeFrame(void* frame, std::size_t size) noexcept;

struct PromiseBase {
    // Where the scheduler that adopted this coroutine keeps it; the generation is the slot's for as long as
    // the coroutine lives, so a suspension need not look at the slot.
    uint32_t slot = 0;
    uint32_t generation = 0;
    Scheduler* scheduler = nullptr;
    static void* operator new(std::size_t size) { return AllocateFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { FreeFrame(frame, size); }
};
}  // namespace detail

// A timed routine: `Routine Fly() { co_await Helper::GetWait(0.1f); ... }`, started with
// Component::StartRoutine. It runs its first segment inside StartRoutine, then resumes from the scheduler.
// Routines stop when their component is destroyed or its object deactivated.
class [[nodiscard]] Routine {
public:
    struct promise_type : detail::PromiseBase {
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept;
        void return_void() {}
        void unhandled_exception();
    };

    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (_handle) _handle.destroy();
    }
    std::coroutine_handle<promise_type> Release() { return std::exchange(_handle, {}); }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : _handle(h) {}
    std::coroutine_handle<promise_type> _handle;
};

// Cooperative cancellation for tasks: the source cancels, the token is checked by the task.
class CancellationToken {
public:
    CancellationToken() = default;
    bool IsCancellationRequested() const { return _flag && *_flag; }
    static CancellationToken None() { return {}; }

private:
    friend class CancellationTokenSource;
    explicit CancellationToken(std::shared_ptr<bool> flag) : _flag(std::move(flag)) {}
    std::shared_ptr<bool> _flag;
};

class CancellationTokenSource {
public:
    CancellationTokenSource() : _flag(std::allocate_shared<bool>(detail::BlockAllocator<bool>{}, false)) {}
    void Cancel() { *_flag = true; }
    bool IsCancellationRequested() const { return *_flag; }
    CancellationToken Token() const { return CancellationToken(_flag); }

private:
    std::shared_ptr<bool> _flag;
};

namespace detail {
struct TaskState {
    bool done = false;
    std::exception_ptr error;
    uint32_t continuationSlot = 0;
    uint32_t continuationGeneration = 0;
};
}  // namespace detail

// An awaitable task: runs its first step inside the call, then once per awaited frame, whatever happens to
// the objects it moves (nothing stops it but its own code or its cancellation token). A failure inside it
// ends it and is held here, never thrown into the frame loop; awaiting a failed task rethrows in the awaiting
// coroutine.
class Task {
public:
    struct promise_type : detail::PromiseBase {
        std::shared_ptr<detail::TaskState> state =
            std::allocate_shared<detail::TaskState>(detail::BlockAllocator<detail::TaskState>{});
        Task get_return_object() { return Task(state); }
        struct Starter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() const noexcept {}
        };
        Starter initial_suspend() noexcept { return {}; }
        struct Finisher {
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() const noexcept {}
        };
        Finisher final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { state->error = std::current_exception(); }
    };

    Task() = default;
    bool IsCompleted() const { return !_state || _state->done; }
    bool IsFaulted() const { return _state && _state->error != nullptr; }
    std::exception_ptr Error() const { return _state ? _state->error : nullptr; }

    bool await_ready() const noexcept { return IsCompleted(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const noexcept {
        SetContinuation(h.promise().slot);
    }
    void await_resume() const {
        if (_state && _state->error) std::rethrow_exception(_state->error);
    }

private:
    explicit Task(std::shared_ptr<detail::TaskState> s) : _state(std::move(s)) {}
    void SetContinuation(uint32_t slot) const;
    std::shared_ptr<detail::TaskState> _state;
};

// Sleeps the awaiting coroutine for a number of seconds of game time. Holds only its duration, so one object
// serves any number of routines (see Helper::GetWait). Resumes on the first frame at which at least that much
// time has passed since the wait began, never earlier.
class WaitForSeconds {
public:
    explicit WaitForSeconds(float seconds) : _seconds(seconds) {}
    float Seconds() const { return _seconds; }

    struct Awaiter {
        float seconds;
        bool await_ready() const noexcept { return false; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> h) const noexcept;  // Scheduler.h
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return {_seconds}; }

private:
    float _seconds;
};

enum class WakePoint { NextFrame, FixedStep, EndOfFrame };

template <WakePoint Point>
struct WaitFor {
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const noexcept;  // Scheduler.h
    void await_resume() const noexcept {}
};

// Resumes next frame, after the updates.
using NextFrame = WaitFor<WakePoint::NextFrame>;
// Resumes right after the next physics step and its trigger and collision callbacks.
using WaitForFixedUpdate = WaitFor<WakePoint::FixedStep>;
// Resumes this frame after LateUpdate.
using WaitForEndOfFrame = WaitFor<WakePoint::EndOfFrame>;

namespace detail {
// A member function without arguments of some component type, kept as bytes so that a delayed call needs no
// callable object (and no allocation); the thunk knows the type.
struct MethodBytes {
    alignas(void*) unsigned char bytes[2 * sizeof(void*)] = {};
};
using InvokeThunk = void (*)(Component& self, const MethodBytes& method);
}  // namespace detail

}  // namespace horde

// The awaiters' suspensions are defined with the scheduler they hand the coroutine to.
#include "engine/core/Scheduler.h"
