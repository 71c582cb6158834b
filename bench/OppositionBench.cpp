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
#include "engine/physics/PhysicsWorld.h"
#include "game/ContentTypes.h"
#include "game/horde/Infested.h"
#include "game/horde/InfestedPool.h"
#include "game/opposition/BulletPool.h"
#include "game/opposition/Enemy.h"
#include "game/opposition/EnemyGun.h"

namespace horde {
namespace {

// 100 police officers of the shipped template in a line, each with infested of the shipped Weak template
// (made tough enough to live through the run) standing in its sensor's reach: every officer shoots all the
// time, and its bullets fly, hit and go back to the level's bullet pool. Measured once every pool is warm:
// time and heap allocations per frame, and frames in which a collider was added to or removed from the
// physics world (parking a bullet is neither), with the frames in which the count of colliders taking part
// changed.
void BM_EnemiesShootAtInfested(benchmark::State& state) {
    const int enemies = static_cast<int>(state.range(0));
    const int infestedCount = static_cast<int>(state.range(1));
    ContentDatabase content;
    if (!bench::LoadShippedContent(state, content)) return;
    Engine engine(Engine::Options{.seed = 1});
    content.ApplyBuildSettings();

    GameObject* level = GameObject::Create("Level");
    auto bulletPoolTemplate = Prefab::FromBuilder("BulletPool", [&](GameObject& root) {
        std::vector<std::shared_ptr<const BulletSettings>> records;
        for (const auto& [name, record] : content.Records<BulletSettings>()) records.push_back(record);
        root.AddComponent<BulletPool>()->SetAllBulletSettings(std::move(records));
    });
    bulletPoolTemplate->Instantiate(&level->transform());

    auto weak = content.Record<InfestedSettings>("Infested_Weak");
    auto tough = std::make_shared<InfestedSettings>(*weak);
    tough->HitPoints = 1000000;
    tough->CountInPool = infestedCount;
    auto infestedPoolTemplate = Prefab::FromBuilder(
        "InfestedPool", [&](GameObject& root) { root.AddComponent<InfestedPool>()->SetSettings({tough}); });
    auto* infestedPool = infestedPoolTemplate->Instantiate(&level->transform())->GetComponent<InfestedPool>();

    const float spacing = 2.0f;
    const float width = spacing * static_cast<float>(enemies);
    auto police = content.Template("Enemy_Police");
    for (int i = 0; i < enemies; ++i) {
        const Vec3 at(-width / 2 + spacing * static_cast<float>(i), 0, 0);
        police->Instantiate(&level->transform(), at, math::Euler(Vec3(0, 0, 0)));
    }
    for (int i = 0; i < infestedCount; ++i) {
        Infested* infested = infestedPool->Take(InfestedType::Weak);
        const int row = i % 3;
        const float x =
            -width / 2 + width * static_cast<float>(i / 3) / static_cast<float>(infestedCount / 3);
        infested->SetByMerge(Vec3(x, 0, 5.0f + 1.5f * static_cast<float>(row)), false);
    }

    PhysicsWorld& physics = engine.Service<PhysicsWorld>();
    // Warm: every gun fires, every bullet kind's pool has grown to what is in flight at once.
    engine.StepSeconds(6.0);

    int changedFrames = 0;
    int activeChangedFrames = 0;
    size_t colliders = physics.worldColliderCount();
    size_t active = physics.colliderCount();
    const uint64_t before = bench::Allocations();
    const uint64_t bulletBefore = PhysicsWorld::bulletAllocations();
    for (auto _ : state) {
        engine.StepFrames(1);
        const size_t now = physics.worldColliderCount();
        if (now != colliders) ++changedFrames;
        colliders = now;
        const size_t nowActive = physics.colliderCount();
        if (nowActive != active) ++activeChangedFrames;
        active = nowActive;
    }
    const uint64_t allocations = bench::Allocations() - before;
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["bullet_lib_allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(PhysicsWorld::bulletAllocations() - bulletBefore),
                           benchmark::Counter::kAvgIterations);
    state.counters["collider_count_changed_frames"] =
        benchmark::Counter(static_cast<double>(changedFrames), benchmark::Counter::kAvgIterations);
    state.counters["active_count_changed_frames"] =
        benchmark::Counter(static_cast<double>(activeChangedFrames), benchmark::Counter::kAvgIterations);
    int shots = 0;
    for (EnemyGun* gun : FindObjectsOfType<EnemyGun>()) shots += gun->ShotsFired();
    state.counters["shots"] = static_cast<double>(shots);
}
BENCHMARK(BM_EnemiesShootAtInfested)->Args({100, 300})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace horde
