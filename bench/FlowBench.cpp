#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/ContentTypes.h"
#include "bench/AllocationCounter.h"
#include "bench/Samples.h"
#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavMesh.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManagerBase.h"
#include "game/flow/LevelManagerController.h"

// The moments a player waits for: the start-up of the program to its first level running, the load of a level
// with its navigation mesh, and the flush of the preference store between two levels.
namespace horde {
namespace {

namespace fs = std::filesystem;

fs::path TempPath(const std::string& name) {
    return fs::temp_directory_path() / ("horde-bench-" + std::to_string(::getpid()) + "-" + name);
}

void Quiet() {
    Log::SetStderrLevel(LogLevel::Error);
    RegisterAllContentTypes(ContentRegistry::Instance());
}

Level* RunningLevel() {
    auto* controller = FindObjectOfType<LevelManagerController>();
    LevelManagerBase* manager = controller ? controller->Current() : nullptr;
    Level* level = manager ? manager->CurrentLevel() : nullptr;
    return level && level->HasBegun() ? level : nullptr;
}

// The headless program's start-up, as it runs it: read and check the whole content folder, create the
// engine, open the preference store (a fresh file), load the first scene and step frames until the first
// level has begun.
void BM_StartUpToFirstLevelRunning(benchmark::State& state) {
    Quiet();
    bench::Samples runs;
    int frames = 0;
    uint64_t allocations = 0;
    const fs::path prefs = TempPath("startup.sqlite3");
    for (auto _ : state) {
        fs::remove(prefs);
        const uint64_t before = bench::Allocations();
        runs.Time([&] {
            ContentDatabase content;
            if (auto error = ContentLoader::LoadAll(HORDE_CONTENT_DIR, content)) {
                state.SkipWithError(error->Line().c_str());
                return;
            }
            Engine engine(Engine::Options{.seed = 1});
            PlayerPrefs::Use(SqlitePrefsStore::Open(prefs.string()));
            content.ApplyBuildSettings();
            engine.world().RequestLoad(0);
            engine.world().ProcessSceneLoads();
            frames = 0;
            while (!RunningLevel() && frames < 600) {
                engine.Step(Engine::kHeadlessDeltaTime);
                ++frames;
            }
        });
        allocations += bench::Allocations() - before;
    }
    fs::remove(prefs);
    runs.Report(state);
    state.counters["frames"] = frames;
    bench::ReportAllocations(state, allocations, "allocs_per_start");
}
BENCHMARK(BM_StartUpToFirstLevelRunning)->Iterations(20)->Unit(benchmark::kMillisecond);

// One shipped level created from its template and its navigation mesh baked from the level's ground and
// obstacles; the level is thrown away again untimed.
void BM_LevelLoadWithNavMesh(benchmark::State& state) {
    Quiet();
    ContentDatabase content;
    if (auto error = ContentLoader::LoadAll(HORDE_CONTENT_DIR, content)) {
        state.SkipWithError(error->Line().c_str());
        return;
    }
    Engine engine(Engine::Options{.seed = 1});
    auto level = content.Template("Level_1");
    if (!level) {
        state.SkipWithError("no Level_1 template");
        return;
    }
    NavMesh& nav = engine.Service<NavMesh>();
    bench::Samples loads;
    uint64_t allocations = 0;
    int polygons = 0;
    for (auto _ : state) {
        GameObject* root = nullptr;
        const uint64_t before = bench::Allocations();
        loads.Time([&] {
            root = level->Instantiate(nullptr);
            nav.BuildFromScene();
        });
        allocations += bench::Allocations() - before;
        polygons = nav.polygonCount();
        state.PauseTiming();
        DestroyImmediate(root);
        nav.Clear();
        state.ResumeTiming();
    }
    loads.Report(state);
    state.counters["nav_polygons"] = polygons;
    bench::ReportAllocations(state, allocations, "allocs_per_load");
}
BENCHMARK(BM_LevelLoadWithNavMesh)->Iterations(50)->Unit(benchmark::kMillisecond);

// A flush of the preference store as the game makes one after a level: a store holding what a played game
// holds (about 40 keys), three of them changed.
void BM_PrefsFlush(benchmark::State& state) {
    Quiet();
    const fs::path path = TempPath("flush.sqlite3");
    fs::remove(path);
    auto store = SqlitePrefsStore::Open(path.string());
    if (!store) {
        state.SkipWithError("cannot open the store");
        return;
    }
    for (int i = 0; i < 36; ++i) store->SetInt("DataValue Infested_" + std::to_string(i), i % 5);
    store->SetString("Analytics_LevelPreviousNumber", "2");
    store->SetFloat("DataValue lastTry_Level_1", 0.4f);
    store->Flush();
    bench::Samples flushes;
    int value = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        ++value;
        const uint64_t before = bench::Allocations();
        flushes.Time([&] {
            store->SetInt("Level", value);
            store->SetInt("CurrentLevelNumber", value % 3);
            store->SetInt("DataValue Money", value * 7);
            if (!store->Flush()) state.SkipWithError("flush failed");
        });
        allocations += bench::Allocations() - before;
    }
    store.reset();
    fs::remove(path);
    flushes.Report(state);
    bench::ReportAllocations(state, allocations, "allocs_per_flush");
}
BENCHMARK(BM_PrefsFlush)->Iterations(500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace horde
