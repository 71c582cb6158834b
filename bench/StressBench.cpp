#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/Samples.h"
#include "bench/ShippedContent.h"
#include "engine/content/ContentDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/input/TouchScreen.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshGround.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/horde/Infested.h"
#include "game/horde/InfestedPool.h"
#include "game/horde/TouchInput.h"
#include "game/horde/Unit.h"
#include "game/horde/UnitMovement.h"
#include "game/opposition/Bullet.h"
#include "game/opposition/BulletPool.h"
#include "game/opposition/Civilian.h"
#include "game/opposition/Enemy.h"
#include "game/opposition/EnemyGun.h"

namespace horde {
namespace {

// The stress level: a road as wide as the shipped ones (16 units) cut into sections of kSectionLength, each
// as crowded as the busiest shipped level (six humans in 45 units of road: a police officer, a SWAT officer
// and a soldier, and three civilians, on alternate sides of the road) with a horde of 25 infested of all four
// types starting at the section's near end. All hordes follow the one joystick: 5 s up the road, 5 s back,
// so each sweeps its own section and the start of the next. Everything comes from the shipped templates and
// records; only the hit points are raised so that the level stays as it is once warm: no bullet kills an
// infested and no human dies (a dead human's object would leave the physics world). A human that gets up
// still kills the infested that leapt onto it, as in play; each horde is topped up to its 25 through
// TryAddNewInfested, as a turned human would, so the fighting goes on at the same pace.
//
// 20 sections: 500 infested, 60 armed humans, 60 civilians over 900 units; a quarter: 5 sections.
constexpr float kSectionLength = 45.0f;
constexpr int kToughHitPoints = 1000000;
// The guns fire ten times as often as shipped: with only the humans near a horde in reach of it (about half
// of them at this density), that keeps about 100 bullets out, the load the level is meant to carry.
constexpr float kCooldownScale = 0.1f;
// Bullets of each kind made in advance per section: more than are ever out at once, so no frame makes one.
constexpr int kBulletsPerSection = 6;
// Members of each horde by type (Weak, Average, Strong, Super).
constexpr std::array<int, 4> kHordeMix = {15, 6, 3, 1};
constexpr int kHordeSize = kHordeMix[0] + kHordeMix[1] + kHordeMix[2] + kHordeMix[3];
// Frames of each joystick leg (5 s).
constexpr int kLegFrames = 300;

const char* const kArmed[] = {"Enemy_Police", "Enemy_SWAT", "Enemy_Military"};
const char* const kCivilians[] = {"Civilian_Red", "Civilian_Yellow", "Civilian_Pink", "Civilian_Teal"};

// The follow points of the shipped unit (Level_Base), local to the anchor, in fill order.
std::vector<Vec3> ShippedFollowPoints(const ContentDatabase& content) {
    std::vector<Vec3> points;
    auto base = content.Template("Level_Base");
    if (!base) return points;
    for (const Prefab::Node& node : base->root().children) {
        if (node.name != "Unit") continue;
        for (const Prefab::Node& slot : node.children) points.push_back(slot.position);
    }
    return points;
}

class StressLevel {
public:
    StressLevel(const ContentDatabase& content, int sections)
        : _engine(std::make_unique<Engine>(Engine::Options{.seed = 1})) {
        content.ApplyBuildSettings();
        const float length = kSectionLength * static_cast<float>(sections);

        GameObject* level = GameObject::Create("StressLevel");
        _level = level;
        GameObject* ground = GameObject::Create("Ground", &level->transform());
        ground->SetLayer(content.LayerIndex("Ground").value_or(0));
        ground->transform().SetPosition(Vec3(0, -0.5f, length / 2 - 5));
        ground->transform().SetLocalScale(Vec3(16, 1, length + 30));
        ground->AddComponent<BoxCollider>();
        ground->AddComponent<NavMeshGround>();
        _engine->Service<NavMesh>().BuildFromScene();

        GameObject::Create("TouchInput", &level->transform())->AddComponent<TouchInput>();

        auto bulletPoolTemplate = Prefab::FromBuilder("BulletPool", [&](GameObject& root) {
            std::vector<std::shared_ptr<const BulletSettings>> records;
            for (const auto& [name, record] : content.Records<BulletSettings>()) {
                auto copy = std::make_shared<BulletSettings>(*record);
                copy->Cooldown *= kCooldownScale;
                copy->AmountInPool = kBulletsPerSection * sections;
                records.push_back(copy);
            }
            root.AddComponent<BulletPool>()->SetAllBulletSettings(std::move(records));
        });
        bulletPoolTemplate->Instantiate(&level->transform());

        const char* const records[] = {"Infested_Weak", "Infested_Average", "Infested_Strong",
                                       "Infested_Super"};
        std::vector<std::shared_ptr<const InfestedSettings>> tough;
        for (int type = 0; type < 4; ++type) {
            auto settings =
                std::make_shared<InfestedSettings>(*content.Record<InfestedSettings>(records[type]));
            settings->HitPoints = kToughHitPoints;
            // Room for the hordes and the dead shrinking on their way back.
            const int inHordes = kHordeMix[static_cast<size_t>(type)] * sections;
            settings->CountInPool = inHordes + inHordes / 2 + 8;
            tough.push_back(settings);
        }
        auto infestedPoolTemplate = Prefab::FromBuilder(
            "InfestedPool", [&](GameObject& root) { root.AddComponent<InfestedPool>()->SetSettings(tough); });
        _pool = infestedPoolTemplate->Instantiate(&level->transform())->GetComponent<InfestedPool>();

        const std::vector<Vec3> points = ShippedFollowPoints(content);
        const int infestedLayer = content.LayerIndex("Infested").value_or(0);
        auto weak = content.Record<InfestedSettings>("Infested_Weak");
        for (int section = 0; section < sections; ++section) {
            const float start = kSectionLength * static_cast<float>(section);
            // Each section laid out a little differently, so that the sections do not fight in step.
            uint32_t seed = 2654435761u * static_cast<uint32_t>(section + 1);
            auto jitter = [&seed](float reach) {
                seed = seed * 1664525u + 1013904223u;
                return (static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2 - 1) * reach;
            };
            const float hordeStart = start + 8 + jitter(4);
            auto unitTemplate = Prefab::FromBuilder("Unit", [&](GameObject& root) {
                root.SetLayer(infestedLayer);
                NavMeshAgent* agent = root.AddComponent<NavMeshAgent>();
                agent->SetSpeed(5);
                agent->SetAcceleration(50);
                agent->SetUpdateRotation(false);
                root.AddComponent<UnitMovement>()->SetSettings(weak);
                std::vector<Ref<Transform>> slots;
                for (const Vec3& point : points) {
                    GameObject* slot = GameObject::Create("Slot", &root.transform());
                    slot->transform().SetLocalPosition(point);
                    slots.emplace_back(&slot->transform());
                }
                root.AddComponent<Unit>()->SetReferences(_pool, nullptr, 24, 9, std::move(slots));
                Rigidbody* body = root.AddComponent<Rigidbody>();
                body->SetIsKinematic(true);
                body->SetUseGravity(false);
                root.AddComponent<SphereCollider>()->SetRadius(1);
            });
            GameObject* anchor =
                unitTemplate->Instantiate(&level->transform(), Vec3(0, 0, hordeStart), math::Identity());
            _units.push_back(anchor->GetComponent<Unit>());

            // Six humans on alternate sides, the first 12 units ahead of the horde.
            for (int i = 0; i < 6; ++i) {
                const bool armed = i % 2 == 0;
                const char* name = armed ? kArmed[(section + i / 2) % 3] : kCivilians[(section + i / 2) % 4];
                const float x = (i + section) % 2 == 0 ? -6.8f : 6.8f;
                const Vec3 at(x + jitter(0.5f), 0,
                              start + 12.0f + 5.5f * static_cast<float>(i) + jitter(2.5f));
                GameObject* human = content.Template(name)->Instantiate(&level->transform(), at,
                                                                        math::Euler(Vec3(0, 180, 0)));
                Enemy* enemy = human->GetComponent<Enemy>();
                enemy->SetStartHitPoints(kToughHitPoints);
                _humans.push_back(enemy);
            }
        }
        _engine->StepFrames(1);

        // The squads, placed around their anchors as the merge board would hand them over.
        for (Unit* unit : _units) {
            std::vector<Infested*> squad;
            const Vec3 anchor = unit->transform().position();
            for (size_t type = 0; type < 4; ++type) {
                for (int i = 0; i < kHordeMix[type]; ++i) {
                    Infested* infested = _pool->Take(static_cast<InfestedType>(type));
                    const float offset = static_cast<float>(squad.size());
                    infested->SetByMerge(
                        anchor + Vec3(offset / 5 - 2.5f, 0, -3 - static_cast<float>(squad.size() % 5)),
                        false);
                    squad.push_back(infested);
                }
            }
            unit->AddSquad(squad);
        }

        TouchScreen& screen = _engine->Service<TouchScreen>();
        screen.Press(0, Vec2(540, 800));
        _engine->StepFrames(1);
        _up = true;
        screen.MoveTo(0, Vec2(540, 900));
    }

    // One frame of the level: the joystick leg turns every kLegFrames, the hordes are topped up, then the
    // engine steps.
    void Step() {
        if (++_frame % kLegFrames == 0) {
            _up = !_up;
            _engine->Service<TouchScreen>().MoveTo(0, Vec2(540, _up ? 900.0f : 700.0f));
        }
        TopUp();
        _engine->StepFrames(1);
    }

    // Every navigation agent that is on the mesh plans a path in this frame: each infested to the point it
    // heads for, each human 5 units along the road ahead (where running away takes it). Returns the number
    // of agents given one.
    int GiveEveryAgentADestination() {
        int given = 0;
        for (Unit* unit : _units) {
            for (const Ref<Infested>& member : unit->Members()) {
                Infested* infested = member.Get();
                NavMeshAgent* agent = infested ? infested->agent() : nullptr;
                const Transform* target = infested ? infested->DestinationTransform() : nullptr;
                if (!agent || !target || !agent->enabled() || !agent->isOnNavMesh()) continue;
                if (agent->SetDestination(target->position())) ++given;
                _planned.push_back(agent);
            }
        }
        for (const Ref<Enemy>& ref : _humans) {
            Enemy* enemy = ref.Get();
            NavMeshAgent* agent = enemy ? enemy->GetComponent<NavMeshAgent>() : nullptr;
            if (!agent || !agent->enabled() || !agent->isOnNavMesh()) continue;
            if (agent->SetDestination(enemy->transform().position() + Vec3(0, 0, 5))) ++given;
            _planned.push_back(agent);
        }
        return given;
    }
    // Drops the paths given above where the game would not have one (everything but catching up), so that
    // the frames after go on as before.
    void ForgetGivenDestinations() {
        for (const Ref<NavMeshAgent>& ref : _planned) {
            NavMeshAgent* agent = ref.Get();
            if (!agent) continue;
            Infested* infested = agent->GetComponent<Infested>();
            if (infested && infested->CurrentState() == infested->states().catchUpUnit.get()) continue;
            agent->ResetPath();
        }
        _planned.clear();
    }

    Engine& engine() { return *_engine; }
    size_t MemberCount() const {
        size_t members = 0;
        for (Unit* unit : _units) members += unit->MemberCount();
        return members;
    }
    size_t HumanCount() const {
        size_t alive = 0;
        for (const Ref<Enemy>& human : _humans)
            if (human) ++alive;
        return alive;
    }
    // Bullets out of their pools: flying, or shrinking on their way back. Asked of the pools, not of the
    // bullets: a reference kept to a bullet reads empty once its pool hands it out again, and walking the
    // level for them between frames would evict the caches the next timed frame relies on.
    int BulletsOut() {
        if (!_bulletPool) _bulletPool = _level->GetComponentInChildren<BulletPool>(true);
        size_t out = 0;
        for (BulletType type :
             {BulletType::Police, BulletType::SWAT, BulletType::Military, BulletType::Tutorial})
            if (_bulletPool->HasKind(type))
                out += _bulletPool->MadeCount(type) - _bulletPool->FreeCount(type);
        return static_cast<int>(out);
    }
    int ShotsFired() {
        int shots = 0;
        for (EnemyGun* gun : FindObjectsOfType<EnemyGun>()) shots += gun->ShotsFired();
        return shots;
    }
    int TopUps() const { return _topUps; }

private:
    void TopUp() {
        for (Unit* unit : _units) {
            if (unit->MemberCount() >= static_cast<size_t>(kHordeSize)) continue;
            std::array<int, 4> have{};
            for (const Ref<Infested>& member : unit->Members())
                if (Infested* infested = member.Get()) ++have[static_cast<size_t>(infested->Type())];
            const Vec3 at = unit->transform().position();
            for (size_t type = 0; type < 4; ++type) {
                for (int i = have[type]; i < kHordeMix[type]; ++i) {
                    if (!unit->TryAddNewInfested(static_cast<InfestedType>(type), at, math::Identity()))
                        break;
                    ++_topUps;
                }
            }
        }
    }

    std::unique_ptr<Engine> _engine;
    InfestedPool* _pool = nullptr;
    GameObject* _level = nullptr;
    std::vector<Unit*> _units;
    std::vector<Ref<Enemy>> _humans;
    std::vector<Ref<NavMeshAgent>> _planned;
    BulletPool* _bulletPool = nullptr;
    int _frame = 0;
    int _topUps = 0;
    bool _up = true;
};

// Frames of warming: every pool has grown, the hordes are among the humans and the guns fire.
constexpr int kWarmFrames = 600;

void ReportLevel(benchmark::State& state, StressLevel& level, int frames, uint64_t allocations,
                 int colliderChangedFrames, double bulletsOut) {
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
    state.counters["collider_changed_frames"] = colliderChangedFrames;
    state.counters["bullets_out_avg"] = bulletsOut;
    state.counters["members"] = static_cast<double>(level.MemberCount());
    state.counters["humans"] = static_cast<double>(level.HumanCount());
    state.counters["shots"] = level.ShotsFired();
    state.counters["top_ups"] = level.TopUps();
}

// (1) The simulation step (everything but drawing) of the stress level: median, 90th and 99th percentile
// milliseconds per frame, heap allocations per frame, frames in which a collider was added to or removed
// from the physics world, the bullets out on average. 20 s of play (two joystick legs up and two back) after
// the warm-up.
void BM_StressLevelFrame(benchmark::State& state) {
    const int sections = static_cast<int>(state.range(0));
    ContentDatabase content;
    if (!bench::LoadShippedContent(state, content)) return;
    StressLevel level(content, sections);
    for (int i = 0; i < kWarmFrames; ++i) level.Step();
    bench::TraceAllocationsFromHere();

    PhysicsWorld& physics = level.engine().Service<PhysicsWorld>();
    bench::Samples samples;
    int changed = 0;
    size_t colliders = physics.worldColliderCount();
    double bulletsOut = 0;
    int frames = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        const uint64_t before = bench::Allocations();
        samples.Time([&] { level.Step(); });
        allocations += bench::Allocations() - before;
        const size_t now = physics.worldColliderCount();
        if (now != colliders) ++changed;
        colliders = now;
        state.PauseTiming();
        bulletsOut += level.BulletsOut();
        state.ResumeTiming();
        ++frames;
    }
    bench::StopTracingAllocations();
    samples.Report(state);
    ReportLevel(state, level, frames, allocations, changed, bulletsOut / frames);
}
BENCHMARK(BM_StressLevelFrame)->Arg(20)->Arg(5)->Iterations(1200)->Unit(benchmark::kMillisecond);

// (2) The same step at a quarter of the population over a quarter of the road (5 sections: 125 infested, 15
// armed humans, 15 civilians), against the whole level. One engine exists at a time, so the two run in turns
// within one process: each round builds the whole level, warms it and times kRoundFrames frames, then does
// the same with the quarter. Every round replays the same frames (the runs repeat exactly), so the rounds
// differ only by the machine's noise, which falls on both alike. `ratio` = median whole frame / median
// quarter frame.
constexpr int kRoundFrames = 2 * kLegFrames;  // a leg up the road and one back

void BM_StressLevelScaling(benchmark::State& state) {
    ContentDatabase content;
    if (!bench::LoadShippedContent(state, content)) return;
    bench::Samples whole;
    bench::Samples quarter;
    auto round = [&](int sections, bench::Samples& samples) {
        StressLevel level(content, sections);
        for (int i = 0; i < kWarmFrames; ++i) level.Step();
        for (int i = 0; i < kRoundFrames; ++i) samples.Time([&] { level.Step(); });
    };
    for (auto _ : state) {
        round(20, whole);
        round(5, quarter);
    }
    whole.Report(state, "whole_");
    quarter.Report(state, "quarter_");
    state.counters["ratio"] = whole.Percentile(50) / quarter.Percentile(50);
}
BENCHMARK(BM_StressLevelScaling)->Iterations(3)->Unit(benchmark::kMillisecond);

// (3) Every navigation agent given a new destination in one frame (as when a whole squad starts catching up
// at once), once a second on the warm level, against the frames between. The paths given where the game would
// not keep one are dropped again after the frame, outside the timing, so the frames between are steady ones.
// `ratio` = median frame with the new destinations / median steady frame.
constexpr int kDestinationPeriod = 60;

void BM_StressLevelNewDestinations(benchmark::State& state) {
    ContentDatabase content;
    if (!bench::LoadShippedContent(state, content)) return;
    StressLevel level(content, 20);
    for (int i = 0; i < kWarmFrames; ++i) level.Step();
    bench::Samples steady;
    bench::Samples destinations;
    int frame = 0;
    int given = 0;
    for (auto _ : state) {
        if (++frame % kDestinationPeriod == 0) {
            destinations.Time([&] {
                given = level.GiveEveryAgentADestination();
                level.Step();
            });
            level.ForgetGivenDestinations();
        } else {
            steady.Time([&] { level.Step(); });
        }
    }
    steady.Report(state, "steady_");
    destinations.Report(state, "destinations_");
    state.counters["agents_given"] = given;
    state.counters["ratio"] = destinations.Percentile(50) / steady.Percentile(50);
}
BENCHMARK(BM_StressLevelNewDestinations)->Iterations(1200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace horde
