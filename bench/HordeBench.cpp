#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/ShippedContent.h"
#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/input/TouchScreen.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuildInput.h"
#include "engine/physics/BoxCollider.h"
#include "game/ContentTypes.h"
#include "game/horde/Infested.h"
#include "game/horde/InfestedPool.h"
#include "game/horde/TouchInput.h"
#include "game/horde/Unit.h"
#include "game/horde/UnitMovement.h"
#include "game/opposition/Enemy.h"

namespace horde {
namespace {

// 300 infested of the shipped template (sensor, HP bar, flash, outline, effects) in a unit of 300 follow
// points, following an anchor that the joystick steers up and down a long field. A few humans stand by the
// road, out of the sensors' reach, so the physics world carries their colliders too but nobody attacks:
// the cost measured is the horde's steady following.
void BM_HordeFollowsAMovingAnchor(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ContentDatabase content;
    if (!bench::LoadShippedContent(state, content)) return;
    Engine engine(Engine::Options{.seed = 1});
    content.ApplyBuildSettings();
    NavMeshBuildInput ground;
    ground.groundBoxes.push_back(NavMeshBox{Vec3(0, -0.5f, 60), Vec3(60, 1, 160), math::Identity()});
    engine.Service<NavMesh>().Build(ground);
    GameObject::Create("TouchInput")->AddComponent<TouchInput>();

    auto weak = content.Record<InfestedSettings>("Infested_Weak");
    auto settings = std::make_shared<InfestedSettings>(*weak);
    settings->CountInPool = count;
    auto poolTemplate = Prefab::FromBuilder("InfestedPool", [&](GameObject& root) {
        root.AddComponent<InfestedPool>()->SetSettings({settings});
    });
    InfestedPool* pool = poolTemplate->Instantiate()->GetComponent<InfestedPool>();

    const int side = 20;
    auto unitTemplate = Prefab::FromBuilder("Unit", [&](GameObject& root) {
        root.AddComponent<NavMeshAgent>();
        root.AddComponent<UnitMovement>()->SetSettings(weak);
        std::vector<Ref<Transform>> slots;
        for (int i = 0; i < count; ++i) {
            GameObject* slot = GameObject::Create("Slot", &root.transform());
            slot->transform().SetLocalPosition(Vec3(static_cast<float>(i % side - side / 2) * 1.2f, 0,
                                                    -static_cast<float>(i / side) * 1.2f));
            slots.emplace_back(&slot->transform());
        }
        root.AddComponent<Unit>()->SetReferences(pool, nullptr, 20, 10, std::move(slots));
    });
    Unit* unit = unitTemplate->Instantiate()->GetComponent<Unit>();
    // Humans along the road, on their layer.
    for (int i = 0; i < 10; ++i) {
        GameObject* human = GameObject::Create("Human");
        human->SetLayer(9);
        human->transform().SetPosition(Vec3(i % 2 == 0 ? -28.0f : 28.0f, 0, static_cast<float>(i) * 12));
        human->AddComponent<BoxCollider>();
        human->AddComponent<Enemy>()->SetStartHitPoints(1000);
    }
    engine.StepFrames(1);

    std::vector<Infested*> squad;
    for (int i = 0; i < count; ++i) {
        Infested* infested = pool->Take(InfestedType::Weak);
        infested->SetByMerge(Vec3(static_cast<float>(i % side - side / 2), 0, -static_cast<float>(i / side)),
                             false);
        squad.push_back(infested);
    }
    unit->AddSquad(squad);

    TouchScreen& screen = engine.Service<TouchScreen>();
    screen.Press(0, Vec2(540, 800));
    engine.StepFrames(1);
    float y = 900;
    screen.MoveTo(0, Vec2(540, y));
    // Warm: every infested has reached its point, every pool, list and wait exists.
    int frame = 0;
    auto step = [&] {
        // Up the field for 10 s, back for 10 s.
        if (++frame % 600 == 0) {
            y = y > 800 ? 700.0f : 900.0f;
            screen.MoveTo(0, Vec2(540, y));
        }
        engine.StepFrames(1);
    };
    for (int i = 0; i < 1200; ++i) step();

    const uint64_t before = bench::Allocations();
    for (auto _ : state) step();
    const uint64_t allocations = bench::Allocations() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["members"] = static_cast<double>(unit->MemberCount());
    state.counters["slots_taken"] = static_cast<double>(unit->SlotsTaken());
}
BENCHMARK(BM_HordeFollowsAMovingAnchor)->Arg(300)->Unit(benchmark::kMicrosecond);

// One infested of the shipped template handed out and returned, with a physics step in between so its body
// collider and sensor sphere really take part: what switching a pooled object's colliders off and on costs.
void BM_InfestedTakeAndReturn(benchmark::State& state) {
    ContentDatabase content;
    if (!bench::LoadShippedContent(state, content)) return;
    Engine engine(Engine::Options{.seed = 1});
    content.ApplyBuildSettings();
    auto settings = std::make_shared<InfestedSettings>(*content.Record<InfestedSettings>("Infested_Weak"));
    settings->CountInPool = 1;
    auto poolTemplate = Prefab::FromBuilder("InfestedPool", [&](GameObject& root) {
        root.AddComponent<InfestedPool>()->SetSettings({settings});
    });
    InfestedPool* pool = poolTemplate->Instantiate()->GetComponent<InfestedPool>();
    auto cycle = [&] {
        Infested* infested = pool->Take(InfestedType::Weak);
        engine.StepSeconds(1.0 / 50);
        infested->ReturnToPool();
    };
    for (int i = 0; i < 10; ++i) cycle();
    const uint64_t before = bench::Allocations();
    for (auto _ : state) cycle();
    state.counters["allocs_per_cycle"] = benchmark::Counter(
        static_cast<double>(bench::Allocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_InfestedTakeAndReturn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace horde
