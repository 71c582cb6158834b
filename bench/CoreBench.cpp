#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

namespace horde {
namespace {

uint64_t AllAllocations() {
    return bench::Allocations() + PhysicsWorld::bulletAllocations();
}

void ReportAllocations(benchmark::State& state, uint64_t allocations) {
    state.counters["allocs_per_iter"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

// Reads of a transform at depth 1 (a root) or 3 that has not moved since the last read: position, rotation,
// forward and the matrix, all from the cache.
void BM_TransformReads(benchmark::State& state) {
    Engine engine;
    const int depth = static_cast<int>(state.range(0));
    Transform* leaf = nullptr;
    for (int d = 0; d < depth; ++d) {
        GameObject* o = GameObject::Create("level", leaf);
        o->transform().SetLocalPosition(Vec3(1, 2, 3));
        o->transform().SetLocalEulerAngles(Vec3(0, 30, 0));
        leaf = &o->transform();
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(leaf->position());
        benchmark::DoNotOptimize(leaf->rotation());
        benchmark::DoNotOptimize(leaf->forward());
        benchmark::DoNotOptimize(leaf->localToWorldMatrix());
    }
}
BENCHMARK(BM_TransformReads)->Arg(1)->Arg(3)->Unit(benchmark::kNanosecond);

// A mover at depth 1 (a root) or deeper (under a chain of parents) that moves every frame; the frame's reads
// of its pose are what follow: position, rotation, forward and the matrix.
void BM_TransformReadsAfterAMove(benchmark::State& state) {
    Engine engine;
    const int depth = static_cast<int>(state.range(0));
    Transform* parent = nullptr;
    Transform* leaf = nullptr;
    for (int d = 0; d < depth; ++d) {
        GameObject* o = GameObject::Create("level", parent);
        o->transform().SetLocalPosition(Vec3(1, 2, 3));
        o->transform().SetLocalEulerAngles(Vec3(0, 30, 0));
        parent = leaf = &o->transform();
    }
    float x = 0;
    uint64_t before = AllAllocations();
    for (auto _ : state) {
        x += 0.01f;
        leaf->SetLocalPosition(Vec3(x, 0, 0));
        benchmark::DoNotOptimize(leaf->position());
        benchmark::DoNotOptimize(leaf->rotation());
        benchmark::DoNotOptimize(leaf->forward());
        benchmark::DoNotOptimize(leaf->localToWorldMatrix());
    }
    ReportAllocations(state, AllAllocations() - before);
}
BENCHMARK(BM_TransformReadsAfterAMove)->Arg(1)->Arg(3)->Unit(benchmark::kNanosecond);

// The same reads when the root of the chain moves each frame, so every level is recomputed once.
void BM_TransformReadsAfterTheRootMoves(benchmark::State& state) {
    Engine engine;
    const int depth = static_cast<int>(state.range(0));
    Transform* root = nullptr;
    Transform* parent = nullptr;
    Transform* leaf = nullptr;
    for (int d = 0; d < depth; ++d) {
        GameObject* o = GameObject::Create("level", parent);
        o->transform().SetLocalPosition(Vec3(1, 2, 3));
        if (!root) root = &o->transform();
        parent = leaf = &o->transform();
    }
    float x = 0;
    for (auto _ : state) {
        x += 0.01f;
        root->SetLocalPosition(Vec3(x, 0, 0));
        benchmark::DoNotOptimize(leaf->position());
        benchmark::DoNotOptimize(leaf->rotation());
        benchmark::DoNotOptimize(leaf->forward());
        benchmark::DoNotOptimize(leaf->localToWorldMatrix());
    }
}
BENCHMARK(BM_TransformReadsAfterTheRootMoves)->Arg(1)->Arg(3)->Unit(benchmark::kNanosecond);

// What a pooled infested does when it is taken and given back: a routine started in OnEnable, a collider.
class Pooled : public Component {
    HORDE_COMPONENT(Pooled)
public:
    int ticks = 0;
    void OnEnable() override { StartRoutine(Tick()); }
    Routine Tick() {
        while (true) {
            ++ticks;
            co_await WaitForSeconds(0.1f);
        }
    }
};

// 50 objects go back to the pool (deactivated and moved under its root) and are taken again (moved under
// the scene's parent and activated), with a frame after each half. Once warm this allocates nothing.
void BM_PoolRoundTripOf50(benchmark::State& state) {
    Engine engine;
    GameObject* pool = GameObject::Create("Pool");
    GameObject* live = GameObject::Create("Live");
    std::vector<GameObject*> objects;
    for (int i = 0; i < 50; ++i) {
        GameObject* o = GameObject::Create("Infested", &live->transform());
        o->transform().SetLocalPosition(
            Vec3(static_cast<float>(i % 10) * 2.0f, 0, static_cast<float>(i / 10) * 2.0f));
        o->AddComponent<SphereCollider>()->SetRadius(0.6f);
        o->AddComponent<Pooled>();
        objects.push_back(o);
    }
    auto roundTrip = [&] {
        for (GameObject* o : objects) {
            o->SetActive(false);
            o->transform().SetParent(&pool->transform());
        }
        engine.Step();
        for (GameObject* o : objects) {
            o->transform().SetParent(&live->transform());
            o->SetActive(true);
        }
        engine.Step();
    };
    for (int i = 0; i < 5; ++i) roundTrip();
    uint64_t before = AllAllocations();
    for (auto _ : state) roundTrip();
    ReportAllocations(state, AllAllocations() - before);
}
BENCHMARK(BM_PoolRoundTripOf50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace horde
