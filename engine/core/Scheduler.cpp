#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cassert>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace horde {

namespace {
// Tolerance for "at least t seconds have passed": frame times are sums of doubles, so 6 frames of 1/60 s
// must count as the 0.1 s they are.
constexpr double kTimeEpsilon = 1e-7;

bool SleeperLater(const auto& a, const auto& b) {
    return a.wake != b.wake ? a.wake > b.wake : a.order > b.order;
}

Scheduler& CurrentScheduler() {
    return Engine::Current().scheduler();
}
}  // namespace

Scheduler::Scheduler() {
    _slots.push_back(Slot{});
}

Scheduler::~Scheduler() {
    StopAll();
}

uint32_t Scheduler::Allocate(std::coroutine_handle<> handle, ObjectId owner) {
    uint32_t index;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        index = static_cast<uint32_t>(_slots.size());
        _slots.push_back(Slot{});
    }
    Slot& s = _slots[index];
    s.handle = handle;
    s.owner = owner;
    s.used = true;
    s.running = false;
    s.finished = false;
    s.stopRequested = false;
    ++_live;
    return index;
}

void Scheduler::Release(uint32_t index) {
    Slot& s = _slots[index];
    std::coroutine_handle<> h = s.handle;
    s.handle = {};
    s.used = false;
    ++s.generation;
    _free.push_back(index);
    --_live;
    if (h) h.destroy();
}

RoutineHandle Scheduler::Adopt(ObjectId owner, std::coroutine_handle<Routine::promise_type> handle) {
    uint32_t index = Allocate(handle, owner);
    handle.promise().slot = index;
    return {index, _slots[index].generation};
}

void Scheduler::RunFirst(RoutineHandle handle) {
    if (IsRunning(handle)) Resume(handle.slot);
}

void Scheduler::StartTask(std::coroutine_handle<Task::promise_type> handle) {
    uint32_t index = Allocate(handle, ObjectId{});
    handle.promise().slot = index;
    Resume(index);
}

void Scheduler::Resume(uint32_t index) {
    {
        Slot& s = _slots[index];
        if (!s.used || s.running) return;
        s.running = true;
    }
    std::coroutine_handle<> h = _slots[index].handle;
    World* world = _world;
    if (world) world->HoldMemory();
    h.resume();
    // The slot vector may have grown while the coroutine ran: index again.
    Slot& s = _slots[index];
    s.running = false;
    if (s.finished || s.stopRequested) Release(index);
    if (world) world->ReleaseMemory();
}

void Scheduler::MarkFinished(uint32_t index) {
    if (index < _slots.size()) _slots[index].finished = true;
}

void Scheduler::Stop(RoutineHandle handle) {
    if (!IsRunning(handle)) return;
    Slot& s = _slots[handle.slot];
    if (s.running) {
        s.stopRequested = true;  // freed as soon as it suspends
    } else {
        Release(handle.slot);
    }
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
    if (handle.slot == 0 || handle.slot >= _slots.size()) return false;
    const Slot& s = _slots[handle.slot];
    return s.used && s.generation == handle.generation && !s.stopRequested && !s.finished;
}

void Scheduler::SleepFor(uint32_t index, float seconds) {
    _newSleepers.push_back(
        {Time::time() + static_cast<double>(seconds), ++_order, index, _slots[index].generation});
}

void Scheduler::Park(uint32_t index, WakePoint point) {
    Parked p{index, _slots[index].generation};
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

void Scheduler::SetContinuation(detail::TaskState& state, uint32_t index) {
    state.continuationSlot = index;
    state.continuationGeneration = _slots[index].generation;
}

void Scheduler::ResumeContinuation(detail::TaskState& state) {
    uint32_t index = state.continuationSlot;
    if (index == 0) return;
    state.continuationSlot = 0;
    if (index < _slots.size() && _slots[index].used &&
        _slots[index].generation == state.continuationGeneration)
        Resume(index);
}

void Scheduler::BeginFrame() {
    for (const Sleeper& s : _newSleepers) {
        _sleepers.push_back(s);
        std::push_heap(_sleepers.begin(), _sleepers.end(), SleeperLater<Sleeper, Sleeper>);
    }
    _newSleepers.clear();
    // Whatever was parked during the last frame becomes due now; what parks from here on waits a frame.
    _nextFrameReady.swap(_nextFrame);
}

void Scheduler::RunTimed(double now) {
    while (!_sleepers.empty() && _sleepers.front().wake <= now + kTimeEpsilon) {
        std::pop_heap(_sleepers.begin(), _sleepers.end(), SleeperLater<Sleeper, Sleeper>);
        Sleeper s = _sleepers.back();
        _sleepers.pop_back();
        if (_slots[s.slot].used && _slots[s.slot].generation == s.generation) Resume(s.slot);
    }
}

void Scheduler::ResumeParked(std::vector<Parked>& list, std::vector<Parked>& scratch) {
    scratch.clear();
    scratch.swap(list);  // routines that park again while we run go to the (now empty) list
    for (const Parked& p : scratch)
        if (_slots[p.slot].used && _slots[p.slot].generation == p.generation) Resume(p.slot);
    scratch.clear();
}

void Scheduler::RunNextFrame() {
    for (const Parked& p : _nextFrameReady)
        if (_slots[p.slot].used && _slots[p.slot].generation == p.generation) Resume(p.slot);
    _nextFrameReady.clear();
}

void Scheduler::RunFixedStep() {
    ResumeParked(_fixed, _fixedScratch);
}

void Scheduler::RunEndOfFrame() {
    ResumeParked(_endOfFrame, _endOfFrameScratch);
}

void Scheduler::AddInvoke(ObjectId owner, std::function<void()> call, double at) {
    Invocation inv{at, ++_order, owner, std::move(call)};
    auto pos =
        std::upper_bound(_invokes.begin(), _invokes.end(), inv, [](const Invocation& a, const Invocation& b) {
            return a.at != b.at ? a.at < b.at : a.order < b.order;
        });
    _invokes.insert(pos, std::move(inv));
}

void Scheduler::CancelInvokes(ObjectId owner) {
    std::erase_if(_invokes, [owner](const Invocation& inv) { return inv.owner == owner; });
    // Those due this frame and not called yet are cancelled too (a call may cancel another component's).
    for (Invocation& inv : _dueInvokes)
        if (inv.owner == owner) inv.owner = ObjectId{};
}

bool Scheduler::HasInvokes(ObjectId owner) const {
    return std::any_of(_invokes.begin(), _invokes.end(),
                       [owner](const Invocation& inv) { return inv.owner == owner; });
}

void Scheduler::RunInvokes(double now) {
    // Take the due ones out first: a call may add or cancel invocations.
    size_t due = 0;
    while (due < _invokes.size() && _invokes[due].at <= now + kTimeEpsilon) ++due;
    if (due == 0) return;
    _dueInvokes.clear();
    std::move(_invokes.begin(), _invokes.begin() + static_cast<std::ptrdiff_t>(due),
              std::back_inserter(_dueInvokes));
    _invokes.erase(_invokes.begin(), _invokes.begin() + static_cast<std::ptrdiff_t>(due));
    for (size_t i = 0; i < _dueInvokes.size(); ++i)
        if (Object::IsAlive(_dueInvokes[i].owner)) _dueInvokes[i].call();
    _dueInvokes.clear();
}

void Scheduler::StopAll() {
    for (uint32_t i = 1; i < _slots.size(); ++i)
        if (_slots[i].used && !_slots[i].running) Release(i);
    _sleepers.clear();
    _newSleepers.clear();
    _nextFrame.clear();
    _nextFrameReady.clear();
    _fixed.clear();
    _endOfFrame.clear();
    _invokes.clear();
}

// --- coroutine frames

namespace detail {
namespace {
constexpr std::size_t kFrameClass = 64;    // bytes per size class
constexpr std::size_t kFrameClasses = 32;  // frames up to 2 KiB are pooled
// Process-wide like the heap it stands in for; the engine runs on one thread. Never destroyed, so the pooled
// frames stay reachable to the leak checker at exit.
std::vector<void*>& FreeFrames(std::size_t sizeClass) {
    static auto* lists = new std::vector<void*>[kFrameClasses];
    return lists[sizeClass];
}
std::size_t ClassOf(std::size_t size) {
    return (size + kFrameClass - 1) / kFrameClass - 1;
}
}  // namespace

void* AllocateFrame(std::size_t size) {
    std::size_t sizeClass = ClassOf(size);
    if (size == 0 || sizeClass >= kFrameClasses) return ::operator new(size);
    std::vector<void*>& list = FreeFrames(sizeClass);
    if (list.empty()) return ::operator new((sizeClass + 1) * kFrameClass);
    void* frame = list.back();
    list.pop_back();
    ASAN_UNPOISON_MEMORY_REGION(frame, (sizeClass + 1) * kFrameClass);
    return frame;
}

void FreeFrame(void* frame, std::size_t size) noexcept {
    std::size_t sizeClass = ClassOf(size);
    if (size == 0 || sizeClass >= kFrameClasses) {
        ::operator delete(frame);
        return;
    }
    // Poisoned while pooled, so the address sanitizer still reports a frame used after it ended.
    ASAN_POISON_MEMORY_REGION(frame, (sizeClass + 1) * kFrameClass);
    FreeFrames(sizeClass).push_back(frame);
}
}  // namespace detail

// --- coroutine glue
// -------------------------------------------------------------------------------------------

bool RoutineHandle::IsRunning() const {
    Engine* e = Engine::TryCurrent();
    return e && e->scheduler().IsRunning(*this);
}

std::suspend_always Routine::promise_type::final_suspend() noexcept {
    if (Engine* e = Engine::TryCurrent()) e->scheduler().MarkFinished(slot);
    return {};
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& ex) {
        Log::Error("routine failed: {}", ex.what());
    } catch (...) {
        Log::Error("routine failed with an unknown exception");
    }
}

void Task::promise_type::Starter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    Engine* e = Engine::TryCurrent();
    assert(e && "tasks need a running engine; create one (tests: EngineFixture) before starting a task");
    if (!e) {
        h.promise().state->done = true;
        h.destroy();
        return;
    }
    e->scheduler().StartTask(h);  // may destroy h: touch nothing afterwards
}

void Task::promise_type::Finisher::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    std::shared_ptr<detail::TaskState> state = h.promise().state;
    uint32_t slot = h.promise().slot;
    state->done = true;
    Scheduler& s = CurrentScheduler();
    s.MarkFinished(slot);
    s.ResumeContinuation(*state);
}

void Task::SetContinuation(uint32_t slot) const {
    CurrentScheduler().SetContinuation(*_state, slot);
}

void WaitForSeconds::Awaiter::SleepFor(uint32_t slot, float seconds) {
    CurrentScheduler().SleepFor(slot, seconds);
}

void ParkRoutineImpl(uint32_t slot, WakePoint point) {
    CurrentScheduler().Park(slot, point);
}

}  // namespace horde
