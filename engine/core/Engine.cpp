/*
 * Builds the engine's parts, drives them through one frame at a time and takes them down in a
 * fixed order. Step advances the clock first, then alternates between world callbacks, service
 * hooks and scheduler queues, and everything they run reads that same clock. SceneManager's static
 * calls forward to the world of the one current Engine, so they need an Engine to exist.
 * ProcessState keeps a list of reset functions that runs whenever an Engine is created or
 * destroyed.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/Log.h"

namespace horde {

Engine* Engine::_current = nullptr;
// Points at the clock inside the current Engine; set and cleared together with _current.
EngineClock* detail::currentClock = nullptr;

Engine::Engine(Options options) : _random(options.seed) {
    assert(!_current && "only one Engine may exist at a time; destroy the previous one first");
    _current = this;
    detail::currentClock = &_clock;
    _clock.fixedDeltaTime = options.fixedDeltaTime;
    ProcessState::ResetAll();
    _session = std::make_unique<Session>();
    _scheduler = std::make_unique<Scheduler>();
    _world = std::make_unique<World>(*this);
    // The scheduler is built before the world, so it gets the pointer here; the destructor clears
    // it again before the world is freed.
    _scheduler->SetWorld(_world.get());
}

void Engine::AddSystem(std::unique_ptr<EngineSystem> system) {
    SystemPhase phase = system->Phase();
    // upper_bound lands after equal phases, which keeps creation order among them: adding phase
    // 300 to 100, 300, 700 gives index 2.
    auto at = std::upper_bound(_systems.begin(), _systems.end(), phase,
                               [](SystemPhase p, const auto& s) { return p < s->Phase(); });
    size_t index = static_cast<size_t>(at - _systems.begin());
    _systems.insert(at, std::move(system));
    // A service placed before the running one would otherwise shift it and run it twice.
    if (_inSystemHook && index <= _systemCursor) ++_systemCursor;
}

template <class F>
void Engine::ForEachSystem(F&& hook) {
    _inSystemHook = true;
    // Walks by index and reads the size each turn, because a hook may create a service and make
    // the vector reallocate. One inserted after the cursor still gets this hook in the same pass.
    for (_systemCursor = 0; _systemCursor < _systems.size(); ++_systemCursor) hook(*_systems[_systemCursor]);
    _inSystemHook = false;
}

Engine::~Engine() {
    // Objects first: their OnDestroy may still talk to the services and stop routines.
    _world->DestroyAll();
    _scheduler->StopAll();
    _scheduler->SetWorld(nullptr);
    // Last phase goes first. The map entry is erased before its service dies, so a lookup from a
    // destructor cannot return a dangling pointer.
    while (!_systems.empty()) {
        EngineSystem* s = _systems.back().get();
        for (auto it = _services.begin(); it != _services.end(); ++it) {
            if (it->second == s) {
                _services.erase(it);
                break;
            }
        }
        _systems.pop_back();
    }
    _world.reset();
    _scheduler.reset();
    _session.reset();
    ProcessState::ResetAll();
    // Cleared last, so destructors run above can still reach the engine and its clock.
    detail::currentClock = nullptr;
    _current = nullptr;
}

Engine& Engine::Current() {
    assert(_current && "no engine is running; create an Engine (tests: EngineFixture) first");
    return *_current;
}

void Engine::StepSeconds(double seconds, double dt) {
    // The slack absorbs rounding in the summed time: without it, a sum a hair under the target
    // would cost one extra frame. `dt` must be positive for the loop to end.
    double end = _clock.time + seconds - 1e-7;
    while (_clock.time < end) Step(dt);
}

void Engine::Step(double frameSeconds) {
    Clock& c = _clock;
    ++c.frameCount;
    c.time += frameSeconds;
    const float dt = static_cast<float>(frameSeconds);
    c.deltaTime = dt;
    // The first frame has no history and takes dt as it is; later ones move a fifth of the way, so
    // 0.020 followed by a 0.030 frame gives 0.022.
    c.smoothDeltaTime = c.frameCount == 1 ? dt : c.smoothDeltaTime + (dt - c.smoothDeltaTime) * 0.2f;

    World& w = *_world;
    Scheduler& s = *_scheduler;
    // Objects destroyed during the frame's callbacks keep their memory until the callbacks are over, so code
    // that destroyed its own object can still return through it.
    w.HoldMemory();
    s.BeginFrame();
    w.MergeNewBehaviours();

    // Physics steps due by now: FixedUpdate, the step with its contacts, then routines waiting for the step.
    c.fixedAccumulator += frameSeconds;
    const double fixed = static_cast<double>(c.fixedDeltaTime);
    // With a step of 0.02, a 0.05 s frame runs two steps and carries about 0.01 over, while a
    // short frame may run none. The step length must be above zero.
    while (c.fixedAccumulator + 1e-9 >= fixed) {
        c.fixedAccumulator -= fixed;
        c.fixedTime += fixed;
        c.inFixedStep = true;
        w.RunFixedUpdate();
        ForEachSystem([&](EngineSystem& system) { system.OnFixedStep(c.fixedDeltaTime); });
        s.RunFixedStep();
        c.inFixedStep = false;
    }

    // Comes after the physics steps, so what a service sets here reaches FixedUpdate only in the
    // next frame.
    ForEachSystem([&](EngineSystem& system) { system.OnInput(); });
    w.RunStart();
    w.MergeNewBehaviours();
    w.RunUpdate();

    s.RunTimed(c.time);
    s.RunTimers(c.time);
    s.RunNextFrame();
    s.RunInvokes(c.time);

    ForEachSystem([&](EngineSystem& system) { system.OnTween(dt); });
    w.RunLateUpdate();
    ForEachSystem([&](EngineSystem& system) { system.OnAfterLateUpdate(); });
    s.RunEndOfFrame();
    ForEachSystem([&](EngineSystem& system) { system.OnEndOfFrame(); });
    ForEachSystem([&](EngineSystem& system) { system.OnRender(); });

    w.ReleaseMemory();

    w.ProcessDestroys(c.time);
    w.ProcessSceneLoads();
    ForEachSystem([&](EngineSystem& system) { system.OnFrameEnd(); });
}

// --- static accessors
// ----------------------------------------------------------------------------------------

void SceneManager::SetBuildScenes(std::vector<BuildScene> scenes) {
    Engine::Current().world().SetBuildScenes(std::move(scenes));
}
int SceneManager::sceneCountInBuildSettings() {
    return static_cast<int>(Engine::Current().world().buildScenes().size());
}
const BuildScene* SceneManager::GetBuildScene(int buildIndex) {
    const auto& list = Engine::Current().world().buildScenes();
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(buildIndex)];
}
void SceneManager::LoadScene(int buildIndex) {
    Engine::Current().world().RequestLoad(buildIndex);
}
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    return Engine::Current().world().RequestLoadAsync(buildIndex, mode);
}
std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(int buildIndex) {
    return Engine::Current().world().RequestUnloadAsync(buildIndex);
}
Scene* SceneManager::GetActiveScene() {
    return Engine::Current().world().activeScene();
}
size_t SceneManager::sceneCount() {
    return Engine::Current().world().scenes().size();
}
Scene* SceneManager::GetSceneAt(size_t index) {
    const auto& scenes = Engine::Current().world().scenes();
    return index < scenes.size() ? scenes[index].get() : nullptr;
}
// Returns the first match in the world's scene list, or null if no scene there has this index.
Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) {
    for (const auto& s : Engine::Current().world().scenes())
        if (s->buildIndex() == buildIndex) return s.get();
    return nullptr;
}

namespace {
std::vector<void (*)()>& Resets() {
    // Built on first use, since registrations run during static initialisation, whose order across
    // source files is not fixed. For the same reason, resets must not depend on each other's
    // order.
    static std::vector<void (*)()> resets;
    return resets;
}
}  // namespace

void ProcessState::AddReset(void (*reset)()) {
    Resets().push_back(reset);
}
void ProcessState::ResetAll() {
    for (auto* reset : Resets()) reset();
}

}  // namespace horde
