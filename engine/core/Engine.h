#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Session.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace horde {

// Where an engine service runs among the others inside each frame hook; lower runs first, equal phases in
// the order the services were created. Input comes first so the interface reads this frame's touches,
// physics and navigation move things before tweens and animation settle them, cameras follow what moved, the
// game's own services come next, and drawing is last.
enum class SystemPhase : int {
    Input = 100,
    Interface = 200,
    Physics = 300,
    Navigation = 400,
    Tween = 500,
    Camera = 600,
    Game = 700,
    Render = 800,
};

// An engine service that takes part in the frame (physics, tweens, cameras, input, rendering, ...).
// Within each hook, services run in the order of their phase (SystemPhase), not of their creation.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual SystemPhase Phase() const { return SystemPhase::Game; }
    // After the components' FixedUpdate of a physics step; contacts are delivered here.
    virtual void OnFixedStep(float /*fixedDeltaTime*/) {}
    // Before Start and Update: touches of this frame become readable.
    virtual void OnInput() {}
    // After routines and delayed calls.
    virtual void OnTween(float /*deltaTime*/) {}
    // After LateUpdate (cameras settle here).
    virtual void OnAfterLateUpdate() {}
    // After the end-of-frame routines.
    virtual void OnEndOfFrame() {}
    virtual void OnRender() {}
    // Last, after deferred destroys and scene loads.
    virtual void OnFrameEnd() {}
};

// Runs the world one frame at a time on a clock it is given. Exactly one engine is current at a time; game
// code reaches it through the static accessors (Time, SceneManager, Random::Global, ...).
class Engine {
public:
    struct Options {
        uint64_t seed = 1;
        float fixedDeltaTime = 1.0f / 50.0f;
    };
    // Seconds; a double so that the clock of a headless run reads whole frames exactly (180 frames are 3 s).
    static constexpr double kHeadlessDeltaTime = 1.0 / 60.0;

    Engine() : Engine(Options{}) {}
    explicit Engine(Options options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent() { return _current; }

    // One frame of `dt` seconds of game time.
    void Step(double dt = kHeadlessDeltaTime);
    void StepFrames(int frames, double dt = kHeadlessDeltaTime) {
        for (int i = 0; i < frames; ++i) Step(dt);
    }
    // Steps until at least `seconds` of game time have passed.
    void StepSeconds(double seconds, double dt = kHeadlessDeltaTime);

    World& world() { return *_world; }
    Scheduler& scheduler() { return *_scheduler; }
    Random& random() { return _random; }
    // The game's state for this engine's run (Session.h); it outlives the engine's objects.
    Session& session() { return *_session; }

    template <class T>
    T& Service() {
        auto it = _services.find(std::type_index(typeid(T)));
        if (it != _services.end()) return static_cast<T&>(*it->second);
        auto service = std::make_unique<T>();
        T& ref = *service;
        _services.emplace(std::type_index(typeid(T)), service.get());
        AddSystem(std::move(service));
        return ref;
    }
    template <class T>
    T* FindService() const {
        auto it = _services.find(std::type_index(typeid(T)));
        return it == _services.end() ? nullptr : static_cast<T*>(it->second);
    }

    void RequestQuit() { _quitRequested = true; }
    bool quitRequested() const { return _quitRequested; }

    // Clock state (read through Time).
    using Clock = EngineClock;
    const Clock& clock() const { return _clock; }
    Clock& clock() { return _clock; }

private:
    // Inserts in phase order; a service created while the hooks run (by a callback) takes its place at once.
    void AddSystem(std::unique_ptr<EngineSystem> system);
    template <class F>
    void ForEachSystem(F&& hook);

    static Engine* _current;
    Clock _clock;
    Random _random;
    std::unique_ptr<Session> _session;
    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<World> _world;
    std::vector<std::unique_ptr<EngineSystem>> _systems;  // in phase order
    size_t _systemCursor = 0;                             // the one whose hook runs, while one does
    bool _inSystemHook = false;
    std::unordered_map<std::type_index, EngineSystem*> _services;
    bool _quitRequested = false;
};

// The platform's few process-wide settings that a program makes around its engine (the installed preference
// store, the screen size) register a reset here, so that a fresh engine starts from a clean slate. Each new
// Engine runs every reset, and again when it goes. State of a run belongs in the Session, not here.
class ProcessState {
public:
    static void AddReset(void (*reset)());
    static void ResetAll();
};

// Registers a reset function at static-initialisation time: HORDE_PROCESS_STATE_RESET(MyStore::Reset);
#define HORDE_PROCESS_STATE_RESET_CONCAT2(a, b) a##b
#define HORDE_PROCESS_STATE_RESET_CONCAT(a, b) HORDE_PROCESS_STATE_RESET_CONCAT2(a, b)
#define HORDE_PROCESS_STATE_RESET(fn)                                                \
    static const bool HORDE_PROCESS_STATE_RESET_CONCAT(hordeReset_, __LINE__) = [] { \
        ::horde::ProcessState::AddReset(+[] { fn(); });                              \
        return true;                                                                 \
    }()

}  // namespace horde
