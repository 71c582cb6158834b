#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace horde {

namespace {
// Tolerance for "at least t seconds have passed": frame times are sums of doubles, so 6 frames of 1/60 s
// must count as the 0.1 s they are.
constexpr double kTimeEpsilon = 1e-7;
// Durations beyond this many distinct ones share the last queue, which then keeps its order by insertion.
constexpr size_t kMaxTimedQueues = 32;

template <class S>
bool SleeperBefore(const S& a, const S& b) {
    return a.wake != b.wake ? a.wake < b.wake : a.order < b.order;
}

Scheduler& CurrentScheduler() {
    return Engine::Current().scheduler();
}
}  // namespace

Scheduler::Scheduler() {
    _slots.push_back(Slot{});
    _timerSlots.push_back(TimerSlot{});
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
        // Every slot may be released at once: the free list grows with the slots, not at a release in play.
        _free.reserve(_slots.capacity());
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
    handle.promise().generation = _slots[index].generation;
    handle.promise().scheduler = this;
    return {index, _slots[index].generation};
}

void Scheduler::RunFirst(RoutineHandle handle) {
    if (IsRunning(handle)) Resume(handle.slot, true);
}

void Scheduler::StartTask(std::coroutine_handle<Task::promise_type> handle) {
    uint32_t index = Allocate(handle, ObjectId{});
    handle.promise().slot = index;
    handle.promise().generation = _slots[index].generation;
    handle.promise().scheduler = this;
    Resume(index, true);
}

void Scheduler::Resume(uint32_t index, bool hold) {
    {
        Slot& s = _slots[index];
        if (!s.used || s.running) return;
        s.running = true;
    }
    std::coroutine_handle<> h = _slots[index].handle;
    World* world = hold ? _world : nullptr;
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

uint32_t Scheduler::QueueFor(float seconds) {
    uint32_t bits;
    std::memcpy(&bits, &seconds, sizeof bits);
    // Sleepers come in runs of one duration (a pool's worth of the same routine): try the last one first.
    if (_lastQueue < _timed.size() && _timed[_lastQueue].secondsBits == bits) return _lastQueue;
    for (uint32_t i = 0; i < _timed.size(); ++i) {
        if (_timed[i].secondsBits == bits) return _lastQueue = i;
    }
    if (_timed.size() < kMaxTimedQueues) {
        _timed.push_back(TimedQueue{bits, 0, {}});
    }
    return _lastQueue = static_cast<uint32_t>(_timed.size() - 1);
}

void Scheduler::InsertSleeper(TimedQueue& queue, const Sleeper& sleeper) {
    std::vector<Sleeper>& list = queue.sleepers;
    // Appended in waking order but for a few: one that slept inside a physics step counts from that step's
    // time, which trails the frame's. Those walk back a little.
    size_t at = list.size();
    while (at > queue.head && SleeperBefore(sleeper, list[at - 1])) --at;
    if (at == list.size()) {
        list.push_back(sleeper);
    } else {
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), sleeper);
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
        Resume(index, true);
}

void Scheduler::BeginFrame() {
    for (const NewSleeper& s : _newSleepers) InsertSleeper(_timed[s.queue], s.sleeper);
    _newSleepers.clear();
    if (_stoppedTimers > 0) DropStoppedTimers();
    for (const Timer& t : _newTimers) {
        if (!t.owner) continue;  // stopped before it ever ran
        TimerSlot& slot = _timerSlots[t.slot];
        slot.pending = false;
        slot.index = static_cast<uint32_t>(_timers.size());
        _timers.push_back(t);
    }
    _newTimers.clear();
    // Whatever was parked during the last frame becomes due now; what parks from here on waits a frame.
    _nextFrameReady.swap(_nextFrame);
}

void Scheduler::RunTimed(double now) {
    const double due = now + kTimeEpsilon;
    // Every queue is in waking order, so the next sleeper of all is one of the heads; they resume in the
    // order of (wake, sleep call) across durations.
    for (;;) {
        TimedQueue* next = nullptr;
        for (TimedQueue& q : _timed) {
            if (q.head == q.sleepers.size() || !(q.sleepers[q.head].wake <= due)) continue;
            if (!next || SleeperBefore(q.sleepers[q.head], next->sleepers[next->head])) next = &q;
        }
        if (!next) break;
        // Sleepers only join queues at BeginFrame, so nothing a routine does below moves this queue.
        const Sleeper s = next->sleepers[next->head++];
        if (next->head == next->sleepers.size()) {
            next->sleepers.clear();
            next->head = 0;
        }
        ResumeIfCurrent(s.slot, s.generation);
    }
    // Long-lived queues drop what they consumed now and then; the storage stays.
    for (TimedQueue& q : _timed) {
        if (q.head > 256 && q.head * 2 > q.sleepers.size()) {
            q.sleepers.erase(q.sleepers.begin(), q.sleepers.begin() + static_cast<std::ptrdiff_t>(q.head));
            q.head = 0;
        }
    }
}

void Scheduler::ParkedList::Grow() {
    const size_t capacity = _capacity < 64 ? 64 : _capacity * 2;
    auto data = std::make_unique<Parked[]>(capacity);
    std::copy(begin(), end(), data.get());
    _data = std::move(data);
    _capacity = capacity;
}

void Scheduler::ResumeParked(ParkedList& list, ParkedList& scratch) {
    scratch.clear();
    scratch.swap(list);  // routines that park again while we run go to the (now empty) list
    for (const Parked& p : scratch) ResumeIfCurrent(p.slot, p.generation);
    scratch.clear();
}

void Scheduler::RunNextFrame() {
    // Routines parking again go to _nextFrame, not this list.
    for (const Parked& p : _nextFrameReady) ResumeIfCurrent(p.slot, p.generation);
    _nextFrameReady.clear();
}

void Scheduler::RunFixedStep() {
    ResumeParked(_fixed, _fixedScratch);
}

void Scheduler::RunEndOfFrame() {
    ResumeParked(_endOfFrame, _endOfFrameScratch);
}

void Scheduler::AddInvocation(Invocation inv) {
    auto pos =
        std::upper_bound(_invokes.begin(), _invokes.end(), inv, [](const Invocation& a, const Invocation& b) {
            return a.at != b.at ? a.at < b.at : a.order < b.order;
        });
    _invokes.insert(pos, std::move(inv));
}

void Scheduler::AddInvoke(ObjectId owner, std::function<void()> call, double at) {
    Invocation inv;
    inv.at = at;
    inv.order = ++_order;
    inv.owner = owner;
    inv.call = std::move(call);
    AddInvocation(std::move(inv));
}

void Scheduler::AddInvoke(ObjectId owner, detail::InvokeThunk thunk, const detail::MethodBytes& method,
                          double at) {
    Invocation inv;
    inv.at = at;
    inv.order = ++_order;
    inv.owner = owner;
    inv.thunk = thunk;
    inv.method = method;
    AddInvocation(std::move(inv));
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
    for (size_t i = 0; i < _dueInvokes.size(); ++i) {
        Invocation& inv = _dueInvokes[i];
        Object* owner = Object::Resolve(inv.owner);
        if (!owner) continue;
        if (inv.thunk) {
            inv.thunk(*static_cast<Component*>(owner), inv.method);
        } else {
            inv.call();
        }
    }
    _dueInvokes.clear();
}

// --- timers

TimerHandle Scheduler::StartTimer(Component& owner, detail::TimerRun run, float period) {
    uint32_t index;
    if (!_freeTimerSlots.empty()) {
        index = _freeTimerSlots.back();
        _freeTimerSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(_timerSlots.size());
        _timerSlots.push_back(TimerSlot{});
    }
    TimerSlot& slot = _timerSlots[index];
    slot.used = true;
    slot.pending = true;
    slot.index = static_cast<uint32_t>(_newTimers.size());
    // Counted from now as a routine's wait is, so a routine turned into a timer keeps its frames.
    _newTimers.push_back({Time::time() + static_cast<double>(period), &owner, run, period, index});
    ++_timerCount;
    return {index, slot.generation};
}

void Scheduler::StopTimer(TimerHandle handle) {
    if (!IsRunning(handle)) return;
    TimerSlot& slot = _timerSlots[handle.slot];
    Timer& t = TimerAt(slot);
    // The record stays where it is until no walk can be over it; it only stops being due.
    t.due = std::numeric_limits<double>::infinity();
    t.owner = nullptr;
    t.slot = 0;
    if (!slot.pending) ++_stoppedTimers;
    slot.used = false;
    ++slot.generation;
    _freeTimerSlots.push_back(handle.slot);
    --_timerCount;
}

void Scheduler::DropStoppedTimers() {
    assert(!_walkingTimers && "the timer list must not move while it is walked");
    size_t kept = 0;
    for (size_t i = 0; i < _timers.size(); ++i) {
        if (!_timers[i].owner) continue;
        if (kept != i) _timers[kept] = _timers[i];
        _timerSlots[_timers[kept].slot].index = static_cast<uint32_t>(kept);
        ++kept;
    }
    _timers.resize(kept);
    _stoppedTimers = 0;
}

void Scheduler::RunTimers(double now) {
    const double due = now + kTimeEpsilon;
    // Timers started during the walk wait in _newTimers and stopped ones are dropped only after it, so the
    // list neither grows nor moves under the calls; one stopped during the walk only reads as never due.
    _walkingTimers = true;
    Timer* t = _timers.data();
    Timer* const end = t + _timers.size();
    while (t != end) t = t->run(t, end, due, now);
    _walkingTimers = false;
    if (_stoppedTimers > 0) DropStoppedTimers();
}

void Scheduler::StopAll() {
    for (uint32_t i = 1; i < _slots.size(); ++i)
        if (_slots[i].used && !_slots[i].running) Release(i);
    _timed.clear();
    _newSleepers.clear();
    _nextFrame.clear();
    _nextFrameReady.clear();
    _fixed.clear();
    _endOfFrame.clear();
    _invokes.clear();
    for (uint32_t i = 1; i < _timerSlots.size(); ++i)
        if (_timerSlots[i].used) StopTimer({i, _timerSlots[i].generation});
    _timers.clear();
    _newTimers.clear();
    _stoppedTimers = 0;
}

// --- coroutine frames

namespace detail {
void* AllocateFrame(std::size_t size) {
    return AllocateBlock(size);
}
void FreeFrame(void* frame, std::size_t size) noexcept {
    FreeBlock(frame, size);
}
}  // namespace detail

// --- coroutine glue
// -------------------------------------------------------------------------------------------

bool RoutineHandle::IsRunning() const {
    Engine* e = Engine::TryCurrent();
    return e && e->scheduler().IsRunning(*this);
}

bool TimerHandle::IsRunning() const {
    Engine* e = Engine::TryCurrent();
    return e && e->scheduler().IsRunning(*this);
}

std::suspend_always Routine::promise_type::final_suspend() noexcept {
    if (scheduler) scheduler->MarkFinished(slot);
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
    Scheduler& s = *h.promise().scheduler;
    s.MarkFinished(slot);
    s.ResumeContinuation(*state);
}

void Task::SetContinuation(uint32_t slot) const {
    CurrentScheduler().SetContinuation(*_state, slot);
}

}  // namespace horde
