#include <benchmark/benchmark.h>

#include <memory>

#include "bench/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace horde {
namespace {

// One tween step with `range(0)` objects each running what a busy screen runs: an endless yoyo move, an
// endless scale pulse and a looping sequence of two tweens and a callback (the tutorial hands and flying
// icons).
void BM_TweenStep(benchmark::State& state) {
    Engine engine;
    const int objects = static_cast<int>(state.range(0));
    int callbacks = 0;
    for (int i = 0; i < objects; ++i) {
        Transform& t = GameObject::Create("t")->transform();
        DOMove(t, Vec3(1, 2, 3), 0.55f).SetLoops(-1, LoopType::Yoyo);
        DOScale(t, 0.75f, 0.35f).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo);
        Transform& hand = GameObject::Create("hand")->transform();
        Sequence::Create()
            .Append(DOScale(hand, 0.75f, 0.35f))
            .Append(DOMove(hand, Vec3(3, 0, 0), 0.75f))
            .AppendCallback([&callbacks] { ++callbacks; })
            .SetLoops(-1);
    }
    TweenManager& manager = TweenManager::Get();
    for (int i = 0; i < 10; ++i) manager.OnTween(Engine::kHeadlessDeltaTime);

    const uint64_t before = bench::Allocations();
    for (auto _ : state) manager.OnTween(Engine::kHeadlessDeltaTime);
    const uint64_t allocations = bench::Allocations() - before;
    benchmark::DoNotOptimize(callbacks);
    state.counters["allocs_per_iter"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["tweens"] = static_cast<double>(objects * 5);
}
BENCHMARK(BM_TweenStep)->Arg(10)->Arg(200);

// Making a short tween and running it to its end, as button pops and damage flashes do: the slot comes from
// the pool with room for the tween's driver and callback, so nothing allocates once it is warm.
void BM_TweenMakeAndFinish(benchmark::State& state) {
    Engine engine;
    Transform& t = GameObject::Create("button")->transform();
    TweenManager& manager = TweenManager::Get();
    int done = 0;
    const uint64_t before = bench::Allocations();
    for (auto _ : state) {
        DOScale(t, 1.25f, 0.0f).OnComplete([&done] { ++done; });
        manager.OnTween(Engine::kHeadlessDeltaTime);
    }
    const uint64_t allocations = bench::Allocations() - before;
    benchmark::DoNotOptimize(done);
    state.counters["allocs_per_iter"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TweenMakeAndFinish);

}  // namespace
}  // namespace horde
