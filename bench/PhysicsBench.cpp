#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace horde {
namespace {

uint64_t AllAllocations() {
    return bench::Allocations() + PhysicsWorld::bulletAllocations();
}

// 1,000 sphere triggers on a 10 x 10 x 10 grid, 1 m apart with radius 0.55: each touches its six neighbours,
// 2,700 touching pairs, every one of them staying every step.
struct TriggerGrid {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    std::vector<Transform*> transforms;

    TriggerGrid() {
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                for (int z = 0; z < 10; ++z) {
                    GameObject* o = GameObject::Create("cell");
                    o->transform().SetPosition(Vec3(x, y, z));
                    auto* s = o->AddComponent<SphereCollider>();
                    s->SetRadius(0.55f);
                    s->SetIsTrigger(true);
                    transforms.push_back(&o->transform());
                }
    }
    void Step() { engine->Step(engine->clock().fixedDeltaTime); }
    PhysicsWorld& world() { return engine->Service<PhysicsWorld>(); }
};

void Report(benchmark::State& state, uint64_t allocations, PhysicsWorld& world) {
    state.counters["allocs_per_iter"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["pairs"] = static_cast<double>(world.touchingPairCount());
    state.counters["colliders"] = static_cast<double>(world.colliderCount());
}

// One engine frame holding exactly one physics step; nothing moves.
void BM_PhysicsStepStaticTriggerGrid(benchmark::State& state) {
    TriggerGrid grid;
    for (int i = 0; i < 5; ++i) grid.Step();
    uint64_t before = AllAllocations();
    for (auto _ : state) grid.Step();
    Report(state, AllAllocations() - before, grid.world());
}
BENCHMARK(BM_PhysicsStepStaticTriggerGrid)->Unit(benchmark::kMicrosecond);

// The same grid with every collider moved a little each step (by its transform), so every pose and bounding
// box is pushed to the broadphase again.
void BM_PhysicsStepMovingTriggerGrid(benchmark::State& state) {
    TriggerGrid grid;
    float shift = 0.01f;
    auto move = [&] {
        shift = -shift;
        for (Transform* t : grid.transforms) t->SetPosition(t->position() + Vec3(shift, 0, shift));
    };
    for (int i = 0; i < 5; ++i) {
        move();
        grid.Step();
    }
    uint64_t before = AllAllocations();
    for (auto _ : state) {
        move();
        grid.Step();
    }
    Report(state, AllAllocations() - before, grid.world());
}
BENCHMARK(BM_PhysicsStepMovingTriggerGrid)->Unit(benchmark::kMicrosecond);

// The grid plus 50 kinematic projectiles at 60 m/s crossing it (swept every step) and coming back.
void BM_PhysicsStepGridWithProjectiles(benchmark::State& state) {
    TriggerGrid grid;
    std::vector<Rigidbody*> shots;
    for (int i = 0; i < 50; ++i) {
        GameObject* o = GameObject::Create("shot");
        o->transform().SetPosition(
            Vec3(0.5f + 0.17f * static_cast<float>(i % 50), 0.5f + static_cast<float>(i % 9), -2.0f));
        o->AddComponent<SphereCollider>()->SetRadius(0.05f);
        auto* body = o->AddComponent<Rigidbody>();
        body->SetIsKinematic(true);
        body->SetVelocity(Vec3(0, 0, 60));
        shots.push_back(body);
    }
    auto turn = [&] {
        for (Rigidbody* b : shots) {
            float z = b->position().z;
            if ((z > 12 && b->velocity().z > 0) || (z < -2 && b->velocity().z < 0))
                b->SetVelocity(-b->velocity());
        }
    };
    for (int i = 0; i < 20; ++i) {
        turn();
        grid.Step();
    }
    uint64_t before = AllAllocations();
    for (auto _ : state) {
        turn();
        grid.Step();
    }
    Report(state, AllAllocations() - before, grid.world());
}
BENCHMARK(BM_PhysicsStepGridWithProjectiles)->Unit(benchmark::kMicrosecond);

// A ray into the grid: ten balls lie along it, the nearest is kept.
void BM_PhysicsRaycastThroughGrid(benchmark::State& state) {
    TriggerGrid grid;
    grid.Step();
    RaycastHit hit;
    Ray ray{Vec3(4.5f, 4.5f, -5), Vec3(0, 0, 1)};
    Physics::Raycast(ray, hit);
    uint64_t before = AllAllocations();
    for (auto _ : state) benchmark::DoNotOptimize(Physics::Raycast(ray, hit));
    Report(state, AllAllocations() - before, grid.world());
}
BENCHMARK(BM_PhysicsRaycastThroughGrid)->Unit(benchmark::kMicrosecond);

// A short ray down onto one of N static balls spread 3 m apart on the ground: what one mover's ground probe
// costs with N colliders in the world. Nothing moves, so the query is Bullet's ray test alone.
void BM_PhysicsShortRaycast(benchmark::State& state) {
    Engine engine;
    const int count = static_cast<int>(state.range(0));
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    for (int i = 0; i < count; ++i) {
        GameObject* o = GameObject::Create("ball");
        o->transform().SetPosition(
            Vec3(static_cast<float>(i % side) * 3.0f, 0, static_cast<float>(i / side) * 3.0f));
        o->AddComponent<SphereCollider>()->SetRadius(0.5f);
    }
    engine.Step(engine.clock().fixedDeltaTime);
    PhysicsWorld& world = engine.Service<PhysicsWorld>();
    RaycastHit hit;
    Ray ray{Vec3(0, 2, 0), Vec3(0, -1, 0)};
    uint64_t before = AllAllocations();
    for (auto _ : state) benchmark::DoNotOptimize(Physics::Raycast(ray, hit, 3.0f));
    Report(state, AllAllocations() - before, world);
}
BENCHMARK(BM_PhysicsShortRaycast)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace horde
