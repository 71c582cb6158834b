#include "app/App.h"

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/ArgumentText.h"
#include "app/AutoPlayer.h"
#include "app/BoardTargets.h"
#include "app/BotSight.h"
#include "app/OutputFiles.h"
#include "app/ScenarioScript.h"
#include "app/Snapshot.h"
#include "app/WindowedPlay.h"
#include "engine/camera/Camera.h"
#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/input/TouchScreen.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/UrlOpener.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "engine/ui/Button.h"
#include "game/ContentChecks.h"
#include "game/ContentTypes.h"
#include "game/common/ResourceHandler.h"
#include "game/common/Statistics.h"
#include "game/flow/LevelManagerBase.h"
#include "game/flow/LevelManagerController.h"
#include "game/horde/Infested.h"
#include "game/merge/MergeCell.h"
#include "game/merge/MergeManager.h"
#include "game/services/PublisherSdk.h"
#include "game/ui/MyButton.h"

namespace horde {

namespace {

constexpr int kBadInput = 2;
constexpr int kNotSaved = 1;
constexpr int kStoreInUse = 3;
constexpr int kBotStuck = 4;
// Game time the bot may spend on one level without a result before it gives up.
constexpr double kBotPatienceSeconds = 300;

int Fail(const std::string& line, int status = kBadInput) {
    std::cerr << line << "\n";
    return status;
}

// SIGINT and SIGTERM end the run at the end of the frame in progress, after which the run saves as at any
// end; the handlers are in place only while frames are played.
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void OnStopSignal(int signal) {
    g_stopSignal = signal;
}

class StopSignals {
public:
    StopSignals() {
        g_stopSignal = 0;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &_oldInt);
        sigaction(SIGTERM, &action, &_oldTerm);
    }
    // A second signal while the run saves then ends the program at once, as the person asked.
    ~StopSignals() {
        sigaction(SIGINT, &_oldInt, nullptr);
        sigaction(SIGTERM, &_oldTerm, nullptr);
    }
    int received() const { return g_stopSignal; }

private:
    struct sigaction _oldInt {};
    struct sigaction _oldTerm {};
};

bool WriteSnapshotFile(const std::string& what, const std::string& path, int hapticsPlayed) {
    std::string error;
    if (WriteFileReplacing(path, BuildSnapshot(hapticsPlayed), error)) return true;
    std::cerr << "horde: " << what << ": cannot write '" << PathForError(path) << "' (" << error << ")\n";
    return false;
}

// The process id a holder of the store wrote into its lock file, for the message; empty if unreadable.
std::string StoreHolder(const std::string& prefsPath) {
    std::ifstream in(prefsPath + ".lock");
    std::string pid;
    std::getline(in, pid);
    return ParseWhole<long>(pid) ? pid : std::string();
}

// Counts level results and prints them when asked, one line each: the level's index in the list, the number
// the game window showed for it, won or lost, the progress and the money in the bank at that moment.
// Subscribes once the game scene's manager exists.
class ResultWatcher {
public:
    explicit ResultWatcher(bool print) : _print(print) {}
    ~ResultWatcher() { Detach(); }

    void Poll() {
        if (_manager || _searched == SceneManager::GetActiveScene()) return;
        _searched = SceneManager::GetActiveScene();  // one search per scene, not per frame
        auto* controller = FindObjectOfType<LevelManagerController>();
        if (!controller || !controller->Current()) {
            _searched = nullptr;
            return;
        }
        _manager = controller->Current();
        _won = _manager->OnLevelCompleted.Subscribe([this](float p, int k) { Report(true, p, k); });
        _lost = _manager->OnLevelNotPassed.Subscribe([this](float p, int k) { Report(false, p, k); });
        _loaded = _manager->OnLevelLoaded.Subscribe([this] { Remember(); });
        // The first level may have loaded in the frame that made the manager.
        Remember();
    }
    int results() const { return _results; }

private:
    // A won level moves the saved index and number on before its result is raised, so both are taken when
    // the level starts.
    void Remember() {
        if (LevelManagerBase* m = _manager.Get()) _index = m->CurrentLevelIndex();
        _number = Statistics::PlayerLevel();
    }
    void Report(bool won, float progress, int /*kills*/) {
        ++_results;
        if (_print)
            std::cout << "level " << _results << ": index " << _index << " LEVEL " << _number << " "
                      << (won ? "won" : "lost") << " progress " << progress << " money "
                      << ResourceHandler::GetResourceCount(Enums::ResourceType::Money) << std::endl;
    }
    void Detach() {
        if (LevelManagerBase* m = _manager.Get()) {
            m->OnLevelCompleted.Unsubscribe(_won);
            m->OnLevelNotPassed.Unsubscribe(_lost);
            m->OnLevelLoaded.Unsubscribe(_loaded);
        }
    }

    bool _print;
    Ref<LevelManagerBase> _manager;
    Scene* _searched = nullptr;
    Event<float, int>::Id _won = 0, _lost = 0;
    Event<>::Id _loaded = 0;
    int _results = 0;
    int _index = 0;
    int _number = 0;
};

enum class StoreUse { Saved, NotSaved, InUse, NotAStore };

// The store is held for the whole run: a second run on the same file would overwrite this one's counters
// with older ones when it saves. A store that cannot be held or read (a folder or a link at PATH.lock, a
// read-only folder, a lock held past the wait) still shows what it holds, read without writing; the run then
// keeps its progress in memory only, and says so.
StoreUse InstallPrefs(const std::string& path, std::string& why) {
    SqlitePrefsStore::OpenFailure failure = SqlitePrefsStore::OpenFailure::None;
    if (auto store = SqlitePrefsStore::Open(path, {.exclusive = true}, &failure, &why)) {
        PlayerPrefs::Use(std::move(store));
        return StoreUse::Saved;
    }
    if (failure == SqlitePrefsStore::OpenFailure::InUse) return StoreUse::InUse;
    if (failure == SqlitePrefsStore::OpenFailure::NotAStore) return StoreUse::NotAStore;
    std::unique_ptr<MemoryPrefsStore> saved = SqlitePrefsStore::ReadSavedValues(path);
    Log::Warning("preference store '{}' cannot be used ({}); {}progress of this run will not be saved",
                 PathForError(path), why, saved ? "the saved progress is shown, but " : "");
    PlayerPrefs::Use(saved ? std::move(saved) : std::make_unique<MemoryPrefsStore>());
    return StoreUse::NotSaved;
}

}  // namespace

struct App::State {
    explicit State(RunOptions o) : options(std::move(o)) {}

    bool WriteScriptSnapshot(const std::string& name);

    RunOptions options;
    // Declared in the order of their making: the window outlives the engine that draws into it, the engine
    // outlives what watches its scenes.
    std::unique_ptr<WindowedPlay> window;
    std::optional<std::vector<ScriptCommand>> commands;
    ContentDatabase content;
    std::optional<Engine> engine;
    std::optional<ScriptPlayer> script;
    std::string snapshotDir;
    bool scriptSnapshotFailed = false;
    // No output may name an input or another output: writing one would empty or replace it.
    std::optional<RunInputs> inputs;
    std::vector<OutputPath>
        otherOutputs;  // every output but --snapshot, which a script's snapshot may rewrite
    bool progressNotSaved = false;
    ScriptPlayer::Resolver resolver = ResolveTarget;
    ScriptPlayer::SnapshotWriter scriptSnapshot;
    TouchScreen* touches = nullptr;
    std::optional<ResultWatcher> watcher;
    std::optional<AutoPlayer> bot;
    BotSight sight;
    AutoPlayer::Steerer steer;
    // A bot that cannot finish (a level it cannot win or lose) must not run for ever when no time limit was
    // given, nor end as if it had played: it stops once a level has gone that long without a result.
    bool botWatched = false;
    int resultsSeen = 0;
    double lastResultTime = 0;
    bool fingerDown = false;
    int status = 0;
    // A script or the bot owns the touch screen; the window then leaves the player's pointer out.
    bool driven = false;
    std::optional<StopSignals> stopSignals;
};

bool App::State::WriteScriptSnapshot(const std::string& name) {
    const std::string path =
        (std::filesystem::path(snapshotDir.empty() ? "." : snapshotDir) / (name + ".json")).string();
    // A script's snapshot may rewrite the --snapshot file (the end writes it again), nothing else.
    if (auto problem =
            CheckOutputConflicts({"snapshot " + PathForError(name), path}, *inputs, otherOutputs)) {
        std::cerr << *problem << "\n";
        return false;
    }
    return WriteSnapshotFile("snapshot " + name, path, Haptics::PlayedCount());
}

App::App(RunOptions options) : _state(std::make_unique<State>(std::move(options))) {}

App::~App() = default;

int App::Init() {
    State& s = *_state;
    RunOptions& options = s.options;
    if (!options.headless) {
        std::string whyNot;
        s.window = WindowedPlay::TryOpen(&whyNot);
        if (!s.window) {
            // No display: play headless, as the bot would.
            std::cerr << "horde: " << whyNot << "; running headless" << std::endl;
            FallBackToHeadless(options);
        }
    }
    // A played game opens web pages in the system's browser; a headless one only logs the address.
    UrlOpener::SetSystemOpenerEnabled(!options.headless);
    // Every output is checked by the same rule before anything is opened, the store first of all.
    // No output may name an input or another output: writing one would empty or replace it.
    const RunInputs& inputs =
        s.inputs.emplace(RunInputs{options.prefsPath, options.contentDir, options.scriptPath});
    std::vector<OutputPath> outputs;
    for (const auto& [flag, path] :
         {std::pair{"--log", &options.logPath}, std::pair{"--analytics", &options.analyticsPath},
          std::pair{"--snapshot", &options.snapshotPath}, std::pair{"--screenshot", &options.screenshotPath}})
        if (*path) outputs.push_back({flag, **path});
    if (auto problem = CheckOutputPaths(outputs, inputs)) return Fail(*problem);
    for (const OutputPath& output : outputs)
        if (output.flag != "--snapshot") s.otherOutputs.push_back(output);
    if (options.logPath && !Log::OpenFile(*options.logPath))
        return Fail("horde: --log: cannot write '" + PathForError(*options.logPath) + "'");
    if (options.screenshotPath && !s.window)
        Log::Warning("--screenshot: no window to capture; no picture is written");

    if (options.scriptPath) {
        auto parsed = LoadScenarioScript(*options.scriptPath);
        if (auto* error = std::get_if<ScriptError>(&parsed)) return Fail(error->message);
        s.commands = std::move(std::get<std::vector<ScriptCommand>>(parsed));
    }

    RegisterAllContentTypes(ContentRegistry::Instance());
    if (auto error = ContentLoader::LoadAll(options.contentDir, s.content)) return Fail(error->Line());
    if (auto error = CheckGameContent(s.content, options.contentDir)) return Fail(error->Line());

    Engine& engine = s.engine.emplace(Engine::Options{.seed = options.seed});
    if (options.analyticsPath && !PublisherSdk::SetOutputPath(*options.analyticsPath))
        return Fail("horde: --analytics: cannot write '" + PathForError(*options.analyticsPath) + "'");
    std::string storeProblem;
    const StoreUse storeUse = InstallPrefs(options.prefsPath, storeProblem);
    if (storeUse == StoreUse::InUse) {
        const std::string holder = StoreHolder(options.prefsPath);
        return Fail("horde: --prefs: '" + PathForError(options.prefsPath) +
                        "' is in use by another running game" +
                        (holder.empty() ? std::string() : " (process " + holder + ")") +
                        "; let it end, or give another --prefs",
                    kStoreInUse);
    }
    if (storeUse == StoreUse::NotAStore)
        return Fail("horde: --prefs: '" + PathForError(options.prefsPath) + "' is not a preference store (" +
                    PathForError(storeProblem) +
                    "); it is left as it is; give the path of a store, or of a file to be made");
    s.progressNotSaved = storeUse == StoreUse::NotSaved;
    if (s.progressNotSaved)
        std::cerr << "horde: --prefs: '" << PathForError(options.prefsPath) << "' cannot be used ("
                  << PathForError(storeProblem) << "); progress of this run will not be saved\n";
    s.content.ApplyBuildSettings();
    if (SceneManager::sceneCountInBuildSettings() == 0)
        return Fail(PathForError(options.contentDir) + ": build.json lists no scene");
    if (s.window) {
        std::string error;
        if (!s.window->Start(engine, s.content, options.contentDir, &error))
            return Fail("horde: renderer: " + error);
    }

    if (s.commands) s.script.emplace(std::move(*s.commands), *options.scriptPath);
    s.snapshotDir = options.snapshotPath ? std::filesystem::path(*options.snapshotPath).parent_path().string()
                                         : std::string(".");
    s.scriptSnapshot = [&s](const std::string& name) {
        if (!s.WriteScriptSnapshot(name)) s.scriptSnapshotFailed = true;
    };

    s.touches = &engine.Service<TouchScreen>();
    // The bot told how many levels to play reports each of them.
    s.watcher.emplace(options.printProgress || (options.autoplay && options.levels));

    // The first scene is there before the first frame, as on a device.
    engine.world().RequestLoad(0);
    engine.world().ProcessSceneLoads();
    // A player at a window is told on screen too, for the whole run, that nothing will be kept.
    if (s.window && s.progressNotSaved)
        if (const auto notice = s.content.Template("StoreNotice"))
            if (GameObject* shown = notice->Instantiate()) DontDestroyOnLoad(shown);

    if (options.autoplay) s.bot.emplace();
    s.steer = [&sight = s.sight]() -> std::optional<std::array<float, 2>> {
        if (auto d = sight.SteerDirection()) return std::array{d->x, d->y};
        return std::nullopt;
    };
    s.botWatched = options.autoplay && !options.seconds && !options.frames;
    s.driven = s.script.has_value() || s.bot.has_value();
    s.stopSignals.emplace();
    return 0;
}

bool App::Frame() {
    State& s = *_state;
    const RunOptions& options = s.options;
    Engine& engine = *s.engine;
    if (engine.quitRequested() || s.stopSignals->received()) return false;
    if (options.frames && Time::frameCount() >= *options.frames) return false;
    if (options.seconds && Time::time() + 1e-9 >= *options.seconds) return false;
    if (options.autoplay && options.levels && s.watcher->results() >= *options.levels) return false;
    if (s.botWatched && s.watcher->results() != s.resultsSeen) {
        s.resultsSeen = s.watcher->results();
        s.lastResultTime = Time::time();
    } else if (s.botWatched && Time::time() - s.lastResultTime >= kBotPatienceSeconds) {
        const MergeManager* board = FindObjectOfType<MergeManager>();
        s.status = Fail("horde: --autoplay: no level result in " + std::to_string(int(kBotPatienceSeconds)) +
                            " s of game time (LEVEL " + std::to_string(Statistics::PlayerLevel()) +
                            (board && !board->LevelStarted() ? ", in the merge phase" : ", during the run") +
                            ", after " + std::to_string(s.resultsSeen) +
                            " level results); the bot cannot finish this level and stops",
                        kBotStuck);
        return false;
    }
    if (s.window && !s.window->BeginFrame(*s.touches, s.driven)) return false;
    const double dt = s.window ? s.window->FrameSeconds(s.driven) : Engine::kHeadlessDeltaTime;
    std::optional<TouchSample> sample;
    if (s.script) {
        if (s.script->Finished() && !s.script->Error() && !options.frames && !options.seconds) return false;
        sample = s.script->Step(dt, s.resolver, s.scriptSnapshot);
        if (s.script->Error()) {
            s.status = Fail(*s.script->Error());
            return false;
        }
        if (s.scriptSnapshotFailed) {
            s.status = kBadInput;
            return false;
        }
    } else if (s.bot) {
        sample = s.bot->Step(ResolveForBot, FindMerge, s.steer);
    }
    if (s.driven) {
        if (sample && !s.fingerDown) {
            s.touches->Press(0, {sample->x, sample->y});
        } else if (sample) {
            s.touches->MoveTo(0, {sample->x, sample->y});
        } else if (s.fingerDown) {
            s.touches->Release(0);
        }
        s.fingerDown = sample.has_value();
    }
    engine.Step(dt);
    s.watcher->Poll();
    if (s.window) s.window->EndFrame(s.driven);
    return true;
}

int App::Shutdown() {
    State& s = *_state;
    const RunOptions& options = s.options;
    const int stoppedBy = s.stopSignals->received();
    int status = s.status;
    if (s.window && options.screenshotPath) {
        std::string error;
        if (!s.window->WriteScreenshot(*options.screenshotPath, error)) {
            std::cerr << "horde: --screenshot: cannot write '" << PathForError(*options.screenshotPath)
                      << "' (" << error << ")\n";
            if (status == 0) status = kBadInput;
        }
    }
    if (options.snapshotPath &&
        !WriteSnapshotFile("--snapshot", *options.snapshotPath, Haptics::PlayedCount()) && status == 0)
        status = kBadInput;
    if (s.progressNotSaved) {
        // A player at a window was told on screen; a headless run must not look like one that saved.
        if (!s.window) {
            std::cerr << "horde: the preference store could not be used; this run's progress is lost\n";
            if (status == 0) status = kNotSaved;
        }
    } else if (!PlayerPrefs::Save()) {
        std::cerr
            << "horde: the preference store could not be written at exit; this run's progress is lost\n";
        if (status == 0) status = kNotSaved;
    }
    // Read last, so the lines written while saving count as well.
    if (options.logPath)
        if (const auto error = Log::FileError()) {
            std::cerr << "horde: --log: cannot write '" << PathForError(*options.logPath) << "' (" << *error
                      << ")\n";
            if (status == 0) status = kBadInput;
        }
    if (options.analyticsPath)
        if (const auto error = PublisherSdk::OutputError()) {
            std::cerr << "horde: --analytics: cannot write '" << PathForError(*options.analyticsPath) << "' ("
                      << *error << ")\n";
            if (status == 0) status = kBadInput;
        }
    if (stoppedBy) return 128 + stoppedBy;
    return status;
}

}  // namespace horde
