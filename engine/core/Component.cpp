#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace horde {

Component::~Component() {
    // The scheduler's walk holds a plain pointer to the owner of each timer.
    StopAllTimers();
}

Transform& Component::transform() const {
    return _gameObject->transform();
}

const std::string& Component::name() const {
    return _gameObject->name();
}

void Component::SetEnabled(bool value) {
    Engine::Current().world().SetEnabled(*this, value);
}

bool Component::isActiveAndEnabled() const {
    return _enabledInHierarchy;
}

RoutineHandle Component::StartRoutine(Routine routine) {
    auto handle = routine.Release();
    if (!handle) return {};
    if (!_gameObject->activeInHierarchy() || _destroying) {
        // As on the engine this game was made for: an inactive object cannot start routines.
        handle.destroy();
        return {};
    }
    Scheduler& scheduler = Engine::Current().scheduler();
    std::erase_if(_routines, [&](const RoutineHandle& h) { return !scheduler.IsRunning(h); });
    RoutineHandle result = scheduler.Adopt(Id(), handle);
    _routines.push_back(result);
    scheduler.RunFirst(result);
    return result;
}

void Component::StopRoutine(RoutineHandle& handle) {
    if (Engine* e = Engine::TryCurrent()) e->scheduler().Stop(handle);
    handle = {};
}

void Component::StopAllRoutines() {
    if (_routines.empty()) return;
    Engine* e = Engine::TryCurrent();
    if (!e) return;
    // Stop from a copy: a stop can be requested from inside one of them, and freeing a frame runs its
    // destructors. The storage comes back afterwards, so a pooled object does not allocate it again.
    std::vector<RoutineHandle> routines;
    routines.swap(_routines);
    for (RoutineHandle h : routines) e->scheduler().Stop(h);
    if (_routines.empty()) {
        routines.clear();
        _routines.swap(routines);
    }
}

TimerHandle Component::StartTimerRun(detail::TimerRun run, float period) {
    // As with routines: an inactive object cannot start timers.
    if (!_gameObject->activeInHierarchy() || _destroying) return {};
    Scheduler& scheduler = Engine::Current().scheduler();
    std::erase_if(_timers, [&](const TimerHandle& h) { return !scheduler.IsRunning(h); });
    TimerHandle handle = scheduler.StartTimer(*this, run, period);
    _timers.push_back(handle);
    return handle;
}

void Component::StopTimer(TimerHandle& handle) {
    if (Engine* e = Engine::TryCurrent()) e->scheduler().StopTimer(handle);
    handle = {};
}

void Component::StopAllTimers() {
    if (_timers.empty()) return;
    Engine* e = Engine::TryCurrent();
    if (!e) {
        _timers.clear();
        return;
    }
    // Stopping calls nothing back, so the list may be walked in place; its storage stays for a pooled object.
    for (TimerHandle h : _timers) e->scheduler().StopTimer(h);
    _timers.clear();
}

void Component::InvokeCallable(std::function<void()> call, float delay) {
    Engine& e = Engine::Current();
    e.scheduler().AddInvoke(Id(), std::move(call), Time::time() + static_cast<double>(delay));
}

void Component::InvokeMethod(detail::InvokeThunk thunk, const detail::MethodBytes& method, float delay) {
    Engine& e = Engine::Current();
    e.scheduler().AddInvoke(Id(), thunk, method, Time::time() + static_cast<double>(delay));
}

void Component::CancelInvoke() {
    if (Engine* e = Engine::TryCurrent()) e->scheduler().CancelInvokes(Id());
}

bool Component::IsInvoking() const {
    Engine* e = Engine::TryCurrent();
    return e && e->scheduler().HasInvokes(Id());
}

}  // namespace horde
