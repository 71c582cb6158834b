#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/common/StateMachine.h"
#include "game/views/Helper.h"

namespace horde {
namespace {

// Three trivial states of distinct classes: the machine keys transitions by class.
struct CountingState : IState {
    int ticks = 0;
    void Tick() override { benchmark::DoNotOptimize(++ticks); }
    void OnEnter() override {}
    void OnExit() override {}
};
struct Roam : CountingState {};
struct Chase : CountingState {};
struct Bite : CountingState {};

// A walk round the three states, one transition every `period` ticks, behind a dead any-transition as every
// entity has one (death). Period 1 switches state on every tick (exit, lookup, enter).
void BM_StateMachineTick(benchmark::State& state) {
    const int period = static_cast<int>(state.range(0));
    StateMachine machine;
    Roam roam;
    Chase chase;
    Bite bite;
    int tick = 0;
    bool dead = false;
    auto due = [&tick, period] { return tick % period == 0; };
    machine.AddTransition(&roam, &chase, due);
    machine.AddTransition(&chase, &bite, due);
    machine.AddTransition(&bite, &roam, due);
    machine.AddAnyTransition(&roam, [&dead] { return dead; });
    machine.SetState(&roam);
    for (int i = 0; i < 100; ++i, ++tick) machine.Tick();

    const uint64_t before = bench::Allocations();
    for (auto _ : state) {
        ++tick;
        machine.Tick();
    }
    const uint64_t allocations = bench::Allocations() - before;
    state.counters["allocs_per_iter"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StateMachineTick)->Arg(1)->Arg(30);

// Sleeps one second at a time for ever through the shared cached wait, as the game's timed routines do.
class Dozer : public Component {
    HORDE_COMPONENT(Dozer)
public:
    void Start() override { _routine = StartRoutine(Doze()); }

private:
    Routine Doze() {
        while (true) co_await Helper::GetWait(1.0f);
    }
    RoutineHandle _routine;
};

// One engine frame with 10,000 components each running a sleeping routine: all of them wake together once a
// second. One iteration is one frame.
void BM_FrameWithSleepingRoutines(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto engine = std::make_unique<Engine>();
    for (int i = 0; i < count; ++i) GameObject::Create("dozer")->AddComponent<Dozer>();
    // Warm up past two wake-ups so the scheduler's queues have reached their size.
    engine->StepFrames(150);

    const uint64_t before = bench::Allocations();
    for (auto _ : state) engine->Step();
    const uint64_t allocations = bench::Allocations() - before;
    state.counters["allocs_per_iter"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["allocs_per_frame"] = state.counters["allocs_per_iter"];
    state.SetLabel("time is per frame");
    engine.reset();
}
BENCHMARK(BM_FrameWithSleepingRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace horde
