#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/AutoPlayer.h"
#include "app/BoardTargets.h"
#include "app/BotSight.h"
#include "bench/AllocationCounter.h"
#include "bench/Samples.h"
#include "engine/camera/Camera.h"
#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchScreen.h"
#include "engine/nav/NavMesh.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "engine/ui/Button.h"
#include "game/ContentTypes.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManagerBase.h"
#include "game/flow/LevelManagerController.h"
#include "game/horde/Infested.h"
#include "game/merge/MergeCell.h"
#include "game/merge/MergeManager.h"
#include "game/ui/MyButton.h"

// The moments a player waits for: the start-up of the program to its first level running, the load of a level
// with its navigation mesh and the flush of the preference store between two levels; and how much faster than
// real time a shipped level plays headless.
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

// The game as `horde --headless --autoplay` plays it: the engine on the fixed 1/60 s frame, the bot's finger
// on the touch screen, a level result seen through the level manager's events.
class HeadlessBotRun {
public:
    // Starts the game at level `index` of the list, with the policies already accepted.
    HeadlessBotRun(ContentDatabase& content, int index) : _engine(Engine::Options{.seed = 1}), _index(index) {
        auto store = std::make_unique<MemoryPrefsStore>();
        store->SetInt("CurrentLevelNumber", index);
        store->SetInt("Level", index + 1);
        store->SetInt("PrivacyPolicyAccepted", 1);
        store->SetInt("TermOfServiceAccepted", 1);
        PlayerPrefs::Use(std::move(store));
        content.ApplyBuildSettings();
        _engine.world().RequestLoad(0);
        _engine.world().ProcessSceneLoads();
        _touches = &_engine.Service<TouchScreen>();
    }
    ~HeadlessBotRun() {
        if (LevelManagerBase* m = _manager.Get()) {
            m->OnLevelCompleted.Unsubscribe(_won);
            m->OnLevelNotPassed.Unsubscribe(_lost);
        }
    }

    struct Played {
        int frames = 0;
        bool won = false;
        bool finished = false;
        uint64_t allocations = 0;     // by the game's frames
        uint64_t botAllocations = 0;  // by the bot looking at the screen
        // Frames while the horde runs (from the start button to the result) and what they allocated.
        int runningFrames = 0;
        uint64_t runningAllocations = 0;
        double wallSeconds = 0;
    };
    // Plays frames until the next level result (at most `maxFrames`). The level played next is the same one
    // again: its index is put back as the result comes.
    Played PlayToResult(int maxFrames, bench::Samples* frameTimes) {
        Played played;
        _result.reset();
        const auto start = std::chrono::steady_clock::now();
        while (!_result && played.frames < maxFrames) {
            const uint64_t beforeBot = bench::Allocations();
            std::optional<TouchSample> sample = _bot.Step(
                ResolveForBot, [] { return FindMerge(InfestedType::Super); }, [this] { return Steer(); });
            if (sample && !_fingerDown)
                _touches->Press(0, {sample->x, sample->y});
            else if (sample)
                _touches->MoveTo(0, {sample->x, sample->y});
            else if (_fingerDown)
                _touches->Release(0);
            _fingerDown = sample.has_value();
            const bool running = Running();
            const uint64_t beforeGame = bench::Allocations();
            played.botAllocations += beforeGame - beforeBot;
            if (frameTimes)
                frameTimes->Time([this] { _engine.Step(Engine::kHeadlessDeltaTime); });
            else
                _engine.Step(Engine::kHeadlessDeltaTime);
            const uint64_t allocated = bench::Allocations() - beforeGame;
            played.allocations += allocated;
            ++played.frames;
            if (running) {
                ++played.runningFrames;
                played.runningAllocations += allocated;
            }
            if (!_manager) Watch();
        }
        played.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        played.finished = _result.has_value();
        played.won = _result.value_or(false);
        return played;
    }

private:
    bool Running() const {
        LevelManagerBase* manager = _manager.Get();
        Level* level = manager ? manager->CurrentLevel() : nullptr;
        return level && level != _finishedLevel.Get() && level->LevelStarted();
    }
    std::optional<std::array<float, 2>> Steer() {
        if (auto d = _sight.SteerDirection()) return std::array{d->x, d->y};
        return std::nullopt;
    }
    void Watch() {
        auto* controller = FindObjectOfType<LevelManagerController>();
        LevelManagerBase* manager = controller ? controller->Current() : nullptr;
        if (!manager) return;
        _manager = manager;
        _won = manager->OnLevelCompleted.Subscribe([this](float, int) { Result(true); });
        _lost = manager->OnLevelNotPassed.Subscribe([this](float, int) { Result(false); });
    }
    void Result(bool won) {
        _result = won;
        _finishedLevel = _manager->CurrentLevel();
        PlayerPrefs::SetInt("CurrentLevelNumber", _index);
    }

    Engine _engine;
    int _index;
    TouchScreen* _touches = nullptr;
    AutoPlayer _bot;
    BotSight _sight;
    bool _fingerDown = false;
    Ref<LevelManagerBase> _manager;
    Ref<Level> _finishedLevel;  // the level of the last result, until the next one is made
    Event<float, int>::Id _won = 0, _lost = 0;
    std::optional<bool> _result;
};

// A shipped level played headless by the bot, from the game's start to the level's result (the first play,
// untimed, warms the pools), then again and again: each iteration is one play from the previous result (the
// result window, continue, the load) to the next result. Reports the real-time factor (simulated seconds /
// wall seconds), the time per frame and the heap allocations per frame of the game (and of the bot apart).
// range(0) is the level's index in the list: 1 is the first after the tutorial, 7 the busiest.
void BM_ShippedLevelStartToResult(benchmark::State& state) {
    Quiet();
    ContentDatabase content;
    if (auto error = ContentLoader::LoadAll(HORDE_CONTENT_DIR, content)) {
        state.SkipWithError(error->Line().c_str());
        return;
    }
    constexpr int kMaxFrames = 300 * 60;  // the bot's own budget per level
    HeadlessBotRun run(content, static_cast<int>(state.range(0)));
    const HeadlessBotRun::Played first = run.PlayToResult(kMaxFrames, nullptr);
    if (!first.finished) {
        state.SkipWithError("the bot reached no result within 300 s of game time");
        return;
    }
    bench::Samples frames(1 << 20);
    int totalFrames = 0;
    int wins = 0;
    double wall = 0;
    uint64_t allocations = 0;
    uint64_t botAllocations = 0;
    int runningFrames = 0;
    uint64_t runningAllocations = 0;
    for (auto _ : state) {
        const HeadlessBotRun::Played played = run.PlayToResult(kMaxFrames, &frames);
        if (!played.finished) {
            state.SkipWithError("the bot reached no result within 300 s of game time");
            return;
        }
        totalFrames += played.frames;
        wins += played.won ? 1 : 0;
        wall += played.wallSeconds;
        allocations += played.allocations;
        botAllocations += played.botAllocations;
        runningFrames += played.runningFrames;
        runningAllocations += played.runningAllocations;
    }
    const double simulated = totalFrames * Engine::kHeadlessDeltaTime;
    state.counters["realtime_factor"] = wall > 0 ? simulated / wall : 0;
    state.counters["sim_s_per_level"] = simulated / static_cast<double>(state.iterations());
    state.counters["won"] = static_cast<double>(wins) / static_cast<double>(state.iterations());
    state.counters["first_play_frames"] = first.frames;
    state.counters["allocs_per_frame"] = totalFrames ? static_cast<double>(allocations) / totalFrames : 0;
    state.counters["running_allocs_per_frame"] =
        runningFrames ? static_cast<double>(runningAllocations) / runningFrames : 0;
    state.counters["bot_allocs_per_frame"] =
        totalFrames ? static_cast<double>(botAllocations) / totalFrames : 0;
    frames.Report(state, "frame_");
    // The slowest frame is the one that makes the next level (its template, pools and navigation mesh).
    state.counters["frame_max_ms"] = frames.Percentile(100);
}
BENCHMARK(BM_ShippedLevelStartToResult)->Arg(1)->Arg(7)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace horde
