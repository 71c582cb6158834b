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

// What the engine's dispatch costs over doing the same work by hand: per agent an Update, a routine (every
// frame for half of them, every 0.1 s for the others) and a handler of one event raised once a frame, against
// a plain loop doing the same work on the same kind of data. The two run interleaved, frame by frame, in one
// process, so a noisy machine slows both alike; the ratio of the medians is the figure.
namespace horde {
namespace {

struct AgentData {
    float x = 0;
    float v = 1;
    int ticks = 0;
    float sinceTick = 0;
};

// The per-agent work of a frame, the same on both sides.
inline void Work(AgentData& d, float dt) {
    d.x += d.v * dt;
    d.v = d.v * 0.999f + 0.001f;
}
inline void OnTickWork(AgentData& d, float k) {
    d.x *= k;
}

const WaitForSeconds kTenth(0.1f);

class DispatchAgent : public Component {
    HORDE_COMPONENT(DispatchAgent)
public:
    AgentData* d = nullptr;
    void Update() override { Work(*d, Time::deltaTime()); }
    void OnTick(float k) { OnTickWork(*d, k); }
    Routine EveryFrame() {
        for (;;) {
            co_await NextFrame{};
            ++d->ticks;
        }
    }
    Routine EveryTenth() {
        for (;;) {
            co_await kTenth;
            ++d->ticks;
        }
    }
};

class DispatchTicker : public Component {
    HORDE_COMPONENT(DispatchTicker)
public:
    Event<float> OnTick;
    void Update() override { OnTick.Raise(0.9999f); }
};

struct EngineSide {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::vector<AgentData> data;
    explicit EngineSide(int agents) : data(static_cast<size_t>(agents)) {
        auto* ticker = GameObject::Create("Ticker")->AddComponent<DispatchTicker>();
        for (int i = 0; i < agents; ++i) {
            auto* agent = GameObject::Create("Agent")->AddComponent<DispatchAgent>();
            agent->d = &data[static_cast<size_t>(i)];
            agent->StartRoutine(i % 2 == 0 ? agent->EveryFrame() : agent->EveryTenth());
            ticker->OnTick.Subscribe(agent, &DispatchAgent::OnTick);
        }
    }
    void Frame() { engine->Step(Engine::kHeadlessDeltaTime); }
};

struct HandSide {
    std::vector<AgentData> data;
    explicit HandSide(int agents) : data(static_cast<size_t>(agents)) {}
    void Frame() {
        const float dt = static_cast<float>(Engine::kHeadlessDeltaTime);
        for (AgentData& d : data) Work(d, dt);
        for (size_t i = 0; i < data.size(); ++i) {
            AgentData& d = data[i];
            if (i % 2 == 0) {
                ++d.ticks;
            } else if ((d.sinceTick += dt) >= 0.1f) {
                d.sinceTick -= 0.1f;
                ++d.ticks;
            }
        }
        for (AgentData& d : data) OnTickWork(d, 0.9999f);
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
};

void BM_DispatchAgainstHandWrittenLoop(benchmark::State& state) {
    const int agents = static_cast<int>(state.range(0));
    EngineSide engine(agents);
    HandSide hand(agents);
    for (int i = 0; i < 60; ++i) {
        engine.Frame();
        hand.Frame();
    }
    bench::Samples engineFrames, handFrames;
    uint64_t engineAllocations = 0;
    for (auto _ : state) {
        const uint64_t before = bench::Allocations();
        engineFrames.Time([&] { engine.Frame(); });
        engineAllocations += bench::Allocations() - before;
        handFrames.Time([&] { hand.Frame(); });
    }
    engineFrames.Report(state, "engine_");
    handFrames.Report(state, "hand_");
    const double handMedian = handFrames.Percentile(50);
    state.counters["ratio"] = handMedian > 0 ? engineFrames.Percentile(50) / handMedian : 0;
    bench::ReportAllocations(state, engineAllocations, "engine_allocs_per_frame");
}
BENCHMARK(BM_DispatchAgainstHandWrittenLoop)
    ->ArgName("agents")
    ->Arg(1000)
    ->Iterations(3000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace horde
