#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/RunGame.h"
#include "tests/render/XvfbDisplay.h"

namespace horde::e2e {
namespace {

constexpr double kRate = 44100;

struct Level {
    double rms = 0, peak = 0;
};

// sox's measure of a stretch of the recording (raw mono 16-bit at 44.1 kHz, as the game opens the device).
std::optional<Level> Measure(const fs::path& raw, const fs::path& scratch, double start, double seconds) {
    const std::vector<std::string> args = {
        "sox", "-t", "raw", "-r",         "44100", "-e",   "signed-integer",      "-b",
        "16",  "-c", "1",   raw.string(), "-n",    "trim", std::to_string(start), std::to_string(seconds),
        "stat"};
    std::vector<char*> argv;
    std::vector<std::string> owned = args;
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int raw_status = -1;
    const bool started = posix_spawnp(&pid, "sox", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) return std::nullopt;
    waitpid(pid, &raw_status, 0);
    if (!WIFEXITED(raw_status) || WEXITSTATUS(raw_status) != 0) return std::nullopt;
    const std::string text = ReadFile(scratch);
    // "RMS     amplitude:     0.164856"
    auto value = [&](const std::string& label) -> std::optional<double> {
        const size_t at = text.find(label);
        if (at == std::string::npos) return std::nullopt;
        const size_t colon = text.find(':', at);
        if (colon == std::string::npos) return std::nullopt;
        return std::strtod(text.c_str() + colon + 1, nullptr);
    };
    const auto rms = value("RMS     amplitude");
    const auto peak = value("Maximum amplitude");
    if (!rms || !peak) return std::nullopt;
    return Level{*rms, *peak};
}

class SoundRecordingTest : public FolderTest {
protected:
    SoundRecordingTest() : FolderTest("horde-sound") {}
    static void SetUpTestSuite() { _display = new testing::XvfbDisplay(); }
    static void TearDownTestSuite() {
        delete _display;
        _display = nullptr;
    }
    static testing::XvfbDisplay* _display;
};
testing::XvfbDisplay* SoundRecordingTest::_display = nullptr;

// A short scripted run in a window, its sound written by SDL's disk driver: the file is as long as the game
// time played, the effects stand out of the music where the log says they played, nothing else does, and the
// sound switch silences it all.
TEST_F(SoundRecordingTest, ARecordedRunSoundsWhereItsEventsWereAndTheSwitchSilencesIt) {
    ASSERT_TRUE(_display->ok()) << "the recording needs Xvfb: " << _display->error;
    const fs::path script = dir / "run.txt";
    {
        std::ofstream out(script);
        out << "wait 0.5\n"
               "tap button:policy_accept\n"
               "wait 1.0\n"
               "tap button:buy\n"
               "wait 1.5\n"
               "tap button:settings\n"
               "wait 1.0\n"
               "tap button:sound\n"
               "wait 1.5\n";
    }
    const fs::path recording = dir / "sound.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
    // As fast as the game goes: the recording waits for the game either way.
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    // Mesa's software driver keeps allocations until exit that no suppression can name.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const int status =
        SpawnGame({"--script", script.string(), "--seed", "3", "--prefs", (dir / "prefs.sqlite3").string(),
                   "--log", (dir / "log.txt").string(), "--snapshot", (dir / "end.json").string()},
                  dir / "stdout.txt", dir / "stderr.txt");
    ASSERT_EQ(status, 0) << ReadFile(dir / "stderr.txt");
    ASSERT_TRUE(fs::exists(recording)) << "no recording: " << ReadFile(dir / "log.txt");

    const nlohmann::json end = nlohmann::json::parse(ReadFile(dir / "end.json"));
    const double played = end["frame"].get<int>() / 60.0;
    const double length = static_cast<double>(fs::file_size(recording)) / 2 / kRate;
    // Nothing is lost on the way: the device writes whole buffers of 1,024 samples, and a few of silence may
    // follow the last frame while it closes (more on a loaded machine). Where the sound sits in the file is
    // checked against the events below.
    EXPECT_GE(length, played - 1.0 / 60);
    EXPECT_LE(length, played + 0.3);

    // Frame N's sounds start at the game time N-1 frames in.
    std::vector<std::pair<double, std::string>> events;
    std::istringstream log(ReadFile(dir / "log.txt"));
    for (std::string l; std::getline(log, l);) {
        // "[32] [info] Sound: Sfx_Button"
        const size_t sound = l.find("] [info] Sound: ");
        if (l.empty() || l[0] != '[' || sound == std::string::npos) continue;
        events.emplace_back((std::stoi(l.substr(1, sound - 1)) - 1) / 60.0, l.substr(sound + 16));
    }
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(static_cast<int>(events.size()), end["sounds_played"].get<int>());
    const auto hasEvent = [&](const std::string& name) {
        return std::any_of(events.begin(), events.end(), [&](const auto& e) { return e.second == name; });
    };
    EXPECT_TRUE(hasEvent("Sfx_Button"));
    EXPECT_TRUE(hasEvent("Sfx_Buy"));

    const fs::path scratch = dir / "sox.txt";
    const auto whole = Measure(recording, scratch, 0, length);
    ASSERT_TRUE(whole) << "sox could not read the recording (is sox installed? ./test installs it)";
    EXPECT_GT(whole->peak, 0.1) << "not silent";
    EXPECT_LT(whole->peak, 0.99) << "and not clipped";

    // The last frames come after the switch went off (plus the music's fade): silence.
    const double switchedOff = events.back().first;
    ASSERT_LT(switchedOff + 0.6, length - 0.5);
    const auto tail = Measure(recording, scratch, switchedOff + 0.6, length - switchedOff - 0.7);
    ASSERT_TRUE(tail);
    EXPECT_LT(tail->peak, 0.002) << "the sound switch stops the music too";

    // Music only, far from any effect (until the switch), against 50 ms from the start of each effect.
    constexpr double kWindow = 0.05;
    std::vector<double> quiet;
    for (double t = 0.4; t + kWindow < switchedOff; t += 0.1) {
        const bool nearEvent = std::any_of(events.begin(), events.end(), [&](const auto& e) {
            return t + kWindow > e.first - 0.02 && t < e.first + 0.6;
        });
        if (nearEvent) continue;
        const auto level = Measure(recording, scratch, t, kWindow);
        ASSERT_TRUE(level);
        quiet.push_back(level->rms);
    }
    ASSERT_GE(quiet.size(), 5u);
    std::sort(quiet.begin(), quiet.end());
    const double loudestQuiet = quiet.back();
    EXPECT_GT(quiet[quiet.size() / 2], 0.005) << "the music plays between the effects";
    for (const auto& [at, name] : events) {
        SCOPED_TRACE(name + " at " + std::to_string(at) + " s");
        const auto level = Measure(recording, scratch, at, kWindow);
        ASSERT_TRUE(level);
        EXPECT_GT(level->rms, 2.0 * loudestQuiet) << "an effect stands out of the music";
    }
}

}  // namespace
}  // namespace horde::e2e
