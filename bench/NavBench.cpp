#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"

namespace horde {
namespace {

// A level-sized bake: a 30 x 200 m road with 40 crates and walls scattered over it, some turned.
NavMeshBuildInput Level() {
    NavMeshBuildInput input;
    input.groundBoxes.push_back({Vec3(0, -0.5f, 0), Vec3(30, 1, 200), math::Identity()});
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 40; ++i) {
        Vec3 center(next() * 24 - 12, 1, static_cast<float>(i) * 4.5f - 88 + next() * 2);
        Vec3 size(1 + next() * 5, 2, 0.5f + next() * 2);
        input.obstacles.push_back({center, size, math::Euler(Vec3(0, next() * 90, 0))});
    }
    return input;
}

// Deterministic points on the road, away from the ends.
class Points {
public:
    Vec3 Near(const Vec3& around, float reach) {
        Vec3 p = around + Vec3(Next() * 2 - 1, 0, Next() * 2 - 1) * reach;
        p.x = glm::clamp(p.x, -13.0f, 13.0f);
        p.z = glm::clamp(p.z, -95.0f, 95.0f);
        return p;
    }

private:
    float Next() {
        _seed = _seed * 1664525u + 1013904223u;
        return static_cast<float>(_seed >> 8) / static_cast<float>(1u << 24);
    }
    uint32_t _seed = 777;
};

struct Crowd {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::vector<NavMeshAgent*> agents;
    Points points;

    explicit Crowd(int count) {
        Engine::Current().Service<NavMesh>().Build(Level());
        for (int i = 0; i < count; ++i) {
            GameObject* object = GameObject::Create("agent");
            Vec3 start(static_cast<float>(i % 20) * 1.3f - 12.5f, 0, static_cast<float>(i / 20) * 1.5f - 80);
            object->transform().SetPosition(start);
            agents.push_back(object->AddComponent<NavMeshAgent>());
        }
    }
};

// One frame of `agents` agents following paths. Each plans a new path every `period` frames (staggered), as
// the horde's followers refresh their destination every 0.15 s (9 frames) as the formation moves; with a long
// period they mostly walk long paths across the level.
void BM_NavAgentsFollowPaths(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int period = static_cast<int>(state.range(1));
    const float reach = period < 60 ? 6.0f : 80.0f;
    Crowd crowd(count);
    int frame = 0;
    auto tick = [&] {
        for (int i = 0; i < count; ++i) {
            if ((frame + i) % period != 0) continue;
            NavMeshAgent* agent = crowd.agents[static_cast<size_t>(i)];
            agent->SetDestination(crowd.points.Near(agent->transform().position(), reach));
        }
        crowd.engine->Step();
        ++frame;
    };
    for (int i = 0; i < 2 * period + 60; ++i) tick();

    const uint64_t before = bench::Allocations();
    for (auto _ : state) tick();
    const uint64_t allocations = bench::Allocations() - before;
    state.counters["allocs_per_iter"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NavAgentsFollowPaths)->Args({300, 9})->Args({300, 600})->Unit(benchmark::kMicrosecond);

// One frame of `agents` agents driven by relative moves, as the horde's anchor and its close followers are.
void BM_NavAgentsMove(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Crowd crowd(count);
    int frame = 0;
    auto tick = [&] {
        // Drift up and down the road and sideways into the edges and crates.
        const float along = (frame / 600) % 2 == 0 ? 0.06f : -0.06f;
        const float side = (frame / 90) % 2 == 0 ? 0.05f : -0.05f;
        for (NavMeshAgent* agent : crowd.agents) agent->Move(Vec3(side, 0, along));
        crowd.engine->Step();
        ++frame;
    };
    for (int i = 0; i < 60; ++i) tick();

    const uint64_t before = bench::Allocations();
    for (auto _ : state) tick();
    const uint64_t allocations = bench::Allocations() - before;
    state.counters["allocs_per_iter"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NavAgentsMove)->Arg(300)->Unit(benchmark::kMicrosecond);

// Baking the level when it loads.
void BM_NavMeshBuildLevel(benchmark::State& state) {
    Engine engine;
    NavMesh& nav = engine.Service<NavMesh>();
    const NavMeshBuildInput input = Level();
    for (auto _ : state) benchmark::DoNotOptimize(nav.Build(input));
    state.counters["polygons"] = static_cast<double>(nav.polygonCount());
}
BENCHMARK(BM_NavMeshBuildLevel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace horde
