#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/Samples.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

// What the engine's dispatch costs over doing the same work by hand. Each of 1,000 agents has an Update, a
// routine (every frame for half of them, every 0.1 s for the others) and a handler of one event that a ticker
// raises from its own Update once a frame. Three sides run interleaved, frame by frame, in one process, so a
// noisy machine slows them alike; ratios of the medians are the figures.
//
// - engine: a ticker component and 1,000 agent components on their own objects; the engine calls each Update
//   through Component, walks its timers (Component::StartTimer: every frame, or every 0.1 s: the form game
//   code gives a routine that only repeats a wait and a call) and raises the Event to each member function
//   subscribed by name at compile time (Subscribe<&DispatchAgent::OnTick>), both of which game code uses.
// - objects (`ratio` = engine / objects): what a programmer writes without the engine on the same kind of
//   objects: the ticker and the agents are separate heap objects reached by pointer from one list, each
//   Update a virtual call through their common base; a list of routines, each with its period and next due
//   time, checked every frame and its body (a member function of the agent, which the compiler may inline)
//   called when due; the ticker calls each listener's handler through a listener interface from its Update.
//   Agents keep a pointer to their data, as the engine's do.
// - packed (`ratio_packed` = engine / packed): the data alone in one packed vector, with the same work
//   written inline in three plain loops that the compiler may unroll and vectorise. No dispatch through
//   objects can match it; it is the floor.
namespace horde {
namespace {

struct AgentData {
    float x = 0;
    float v = 1;
    int ticks = 0;
    float sinceTick = 0;
};

// The per-agent work of a frame, the same on every side.
inline void Work(AgentData& d, float dt) {
    d.x += d.v * dt;
    d.v = d.v * 0.999f + 0.001f;
}
inline void OnTickWork(AgentData& d, float k) {
    d.x *= k;
}
constexpr float kTickFactor = 0.9999f;
constexpr float kPeriod = 0.1f;  // seconds, of the slow routines

class DispatchAgent : public Component {
    HORDE_COMPONENT(DispatchAgent)
public:
    AgentData* d = nullptr;
    void Update() override { Work(*d, Time::deltaTime()); }
    void OnTick(float k) { OnTickWork(*d, k); }
    void Tick() { ++d->ticks; }
};

class DispatchTicker : public Component {
    HORDE_COMPONENT(DispatchTicker)
public:
    Event<float> OnTick;
    void Update() override { OnTick.Raise(kTickFactor); }
};

struct EngineSide {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::vector<AgentData> data;
    explicit EngineSide(int agents) : data(static_cast<size_t>(agents)) {
        auto* ticker = GameObject::Create("Ticker")->AddComponent<DispatchTicker>();
        for (int i = 0; i < agents; ++i) {
            auto* agent = GameObject::Create("Agent")->AddComponent<DispatchAgent>();
            agent->d = &data[static_cast<size_t>(i)];
            agent->StartTimer<&DispatchAgent::Tick>(i % 2 == 0 ? 0.0f : kPeriod);
            ticker->OnTick.Subscribe<&DispatchAgent::OnTick>(agent);
        }
    }
    void Frame() { engine->Step(Engine::kHeadlessDeltaTime); }
};

// --- the same work on the same kind of objects, without the engine

class HandBehaviour {
public:
    virtual ~HandBehaviour() = default;
    virtual void Update(float dt) = 0;
};

// The observer a programmer would write for an event whose subscribers may be of any type.
class HandTickListener {
public:
    virtual ~HandTickListener() = default;
    virtual void OnTick(float k) = 0;
};

class HandAgent : public HandBehaviour, public HandTickListener {
public:
    AgentData* d = nullptr;
    void Update(float dt) override { Work(*d, dt); }
    void OnTick(float k) override { OnTickWork(*d, k); }
    void RoutineBody() { ++d->ticks; }
};

class HandTicker : public HandBehaviour {
public:
    std::vector<HandTickListener*> listeners;
    void Update(float) override {
        for (HandTickListener* l : listeners) l->OnTick(kTickFactor);
    }
};

struct ObjectsSide {
    struct Routine {
        HandAgent* agent;
        double period;  // seconds; 0 runs every frame
        double due;     // game time of the next run
    };
    std::vector<AgentData> data;
    std::vector<std::unique_ptr<HandBehaviour>> owned;
    std::vector<HandBehaviour*> behaviours;  // in update order, the ticker first
    std::vector<Routine> routines;
    double now = 0;
    explicit ObjectsSide(int agents) : data(static_cast<size_t>(agents)) {
        auto ticker = std::make_unique<HandTicker>();
        HandTicker* t = ticker.get();
        behaviours.push_back(t);
        owned.push_back(std::move(ticker));
        for (int i = 0; i < agents; ++i) {
            auto agent = std::make_unique<HandAgent>();
            HandAgent* a = agent.get();
            a->d = &data[static_cast<size_t>(i)];
            behaviours.push_back(a);
            owned.push_back(std::move(agent));
            const double period = i % 2 == 0 ? 0.0 : static_cast<double>(kPeriod);
            routines.push_back({a, period, period});
            t->listeners.push_back(a);
        }
    }
    void Frame() {
        const float dt = static_cast<float>(Engine::kHeadlessDeltaTime);
        now += Engine::kHeadlessDeltaTime;
        for (HandBehaviour* b : behaviours) b->Update(dt);
        for (Routine& r : routines) {
            if (now + 1e-7 < r.due) continue;
            r.due = now + r.period;
            r.agent->RoutineBody();
        }
        benchmark::ClobberMemory();
    }
};

// --- the floor: the data alone, packed, the work inline

struct PackedSide {
    std::vector<AgentData> data;
    explicit PackedSide(int agents) : data(static_cast<size_t>(agents)) {}
    void Frame() {
        const float dt = static_cast<float>(Engine::kHeadlessDeltaTime);
        for (AgentData& d : data) OnTickWork(d, kTickFactor);
        for (AgentData& d : data) Work(d, dt);
        for (size_t i = 0; i < data.size(); ++i) {
            AgentData& d = data[i];
            if (i % 2 == 0) {
                ++d.ticks;
            } else if ((d.sinceTick += dt) >= kPeriod) {
                d.sinceTick -= kPeriod;
                ++d.ticks;
            }
        }
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
};

void BM_DispatchAgainstHandWrittenLoop(benchmark::State& state) {
    const int agents = static_cast<int>(state.range(0));
    EngineSide engine(agents);
    ObjectsSide objects(agents);
    PackedSide packed(agents);
    for (int i = 0; i < 60; ++i) {
        engine.Frame();
        objects.Frame();
        packed.Frame();
    }
    bench::Samples engineFrames, objectFrames, packedFrames;
    uint64_t engineAllocations = 0;
    for (auto _ : state) {
        const uint64_t before = bench::Allocations();
        engineFrames.Time([&] { engine.Frame(); });
        engineAllocations += bench::Allocations() - before;
        objectFrames.Time([&] { objects.Frame(); });
        packedFrames.Time([&] { packed.Frame(); });
    }
    // The sides must have done the same work, or the figures compare nothing.
    if (engine.data[1].ticks != objects.data[1].ticks || engine.data[0].ticks != objects.data[0].ticks)
        state.SkipWithError(
            "the engine and the hand-written objects ran their routines a different number "
            "of times");
    engineFrames.Report(state, "engine_");
    objectFrames.Report(state, "objects_");
    packedFrames.Report(state, "packed_");
    const double engineMedian = engineFrames.Percentile(50);
    const double objectsMedian = objectFrames.Percentile(50);
    const double packedMedian = packedFrames.Percentile(50);
    state.counters["ratio"] = objectsMedian > 0 ? engineMedian / objectsMedian : 0;
    state.counters["ratio_packed"] = packedMedian > 0 ? engineMedian / packedMedian : 0;
    bench::ReportAllocations(state, engineAllocations, "engine_allocs_per_frame");
}
BENCHMARK(BM_DispatchAgainstHandWrittenLoop)
    ->ArgName("agents")
    ->Arg(1000)
    ->Iterations(3000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace horde
