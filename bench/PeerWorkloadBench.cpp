#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/Samples.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ray.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

// The workload other engines are measured on, for a side-by-side ratio: plain movers going +Z at 5 units/s
// with a small sideways wobble, static sphere sensors that keep lists of who is inside, rigid bullets at
// 20 units/s recycled every second, and one short downward ray per mover per physics step, at 60 steps per
// second. A ground box under everything gives the rays something to hit.
namespace horde {
namespace {

constexpr float kStep = 1.0f / 60.0f;

// Moves by its body's velocity (+Z, wobbling sideways) and looks 2 units down every physics step. Past the
// far end it goes back to the start, so the workload stays the same however long the benchmark runs.
class PeerMover : public Component {
    HORDE_COMPONENT(PeerMover)
public:
    Rigidbody* body = nullptr;
    float phase = 0;
    int* groundHits = nullptr;
    void FixedUpdate() override {
        const float t = static_cast<float>(Time::fixedTime());
        body->SetVelocity(Vec3(std::sin(t * 2.0f + phase) * 0.6f, 0, 5.0f));
        Vec3 p = transform().position();
        if (p.z > 70.0f) transform().SetPosition(Vec3(p.x, p.y, p.z - 80.0f));
        if (Physics::Raycast(Ray{p, Vec3(0, -1, 0)}, 2.0f)) ++*groundHits;
    }
};

// A static sensor that knows who is inside it.
class PeerSensor : public Component {
    HORDE_COMPONENT(PeerSensor)
public:
    std::vector<Collider*> inside;
    void Awake() override { inside.reserve(64); }
    void OnTriggerEnter(Collider& other) override { inside.push_back(&other); }
    void OnTriggerExit(Collider& other) override { std::erase(inside, &other); }
};

// Fired along +Z at 20 units/s from the start square; back to its muzzle once a second.
class PeerBullet : public Component {
    HORDE_COMPONENT(PeerBullet)
public:
    Rigidbody* body = nullptr;
    Vec3 muzzle{0};
    float age = 0;
    void FixedUpdate() override {
        age += kStep;
        if (age < 1.0f) return;
        age -= 1.0f;
        transform().SetPosition(muzzle);
        body->SetVelocity(Vec3(0, 0, 20));
    }
};

struct PeerWorld {
    std::unique_ptr<Engine> engine =
        std::make_unique<Engine>(Engine::Options{.seed = 1, .fixedDeltaTime = kStep});
    std::vector<PeerSensor*> sensors;
    int groundHits = 0;

    PeerWorld(int movers, int sensorCount, int bullets) {
        uint32_t seed = 2024;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        GameObject* ground = GameObject::Create("Ground");
        ground->transform().SetPosition(Vec3(0, -0.5f, 30));
        ground->AddComponent<BoxCollider>()->SetSize(Vec3(40, 1, 120));

        for (int i = 0; i < movers; ++i) {
            GameObject* o = GameObject::Create("Mover");
            o->transform().SetPosition(Vec3(next() * 20 - 10, 1, next() * 20 - 10));
            auto* body = o->AddComponent<Rigidbody>();
            body->SetIsKinematic(true);
            body->SetUseGravity(false);
            o->AddComponent<SphereCollider>()->SetRadius(0.5f);
            auto* mover = o->AddComponent<PeerMover>();
            mover->body = body;
            mover->phase = next() * 6.283f;
            mover->groundHits = &groundHits;
        }
        for (int i = 0; i < sensorCount; ++i) {
            GameObject* o = GameObject::Create("Sensor");
            o->transform().SetPosition(Vec3(next() * 20 - 10, 1, next() * 80 - 10));
            auto* sphere = o->AddComponent<SphereCollider>();
            sphere->SetRadius(6.0f);
            sphere->SetIsTrigger(true);
            sensors.push_back(o->AddComponent<PeerSensor>());
        }
        for (int i = 0; i < bullets; ++i) {
            GameObject* o = GameObject::Create("Bullet");
            const Vec3 muzzle(next() * 20 - 10, 1.5f, next() * 20 - 10);
            o->transform().SetPosition(muzzle);
            auto* body = o->AddComponent<Rigidbody>();
            body->SetUseGravity(false);
            body->SetVelocity(Vec3(0, 0, 20));
            o->AddComponent<SphereCollider>()->SetRadius(0.1f);
            auto* bullet = o->AddComponent<PeerBullet>();
            bullet->body = body;
            bullet->muzzle = muzzle;
            bullet->age = static_cast<float>(i) / static_cast<float>(bullets);  // recycled over the second
        }
    }
    // One frame holding exactly one physics step.
    void Step() { engine->Step(kStep); }
    size_t Inside() const {
        size_t n = 0;
        for (const PeerSensor* s : sensors) n += s->inside.size();
        return n;
    }
};

uint64_t AllAllocations() {
    return bench::Allocations() + PhysicsWorld::bulletAllocations();
}

void BM_PeerWorkload(benchmark::State& state) {
    PeerWorld world(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                    static_cast<int>(state.range(2)));
    for (int i = 0; i < 120; ++i) world.Step();  // two seconds: every list and pool has grown to its size
    world.groundHits = 0;
    bench::Samples steps;
    const uint64_t before = AllAllocations();
    for (auto _ : state) steps.Time([&] { world.Step(); });
    bench::ReportAllocations(state, AllAllocations() - before, "allocs_per_step");
    steps.Report(state);
    state.counters["inside_lists"] = static_cast<double>(world.Inside());
    state.counters["ground_hits_per_step"] =
        benchmark::Counter(static_cast<double>(world.groundHits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PeerWorkload)
    ->ArgNames({"movers", "sensors", "bullets"})
    ->Args({500, 120, 100})
    ->Args({125, 30, 25})
    ->Iterations(1200)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace horde
