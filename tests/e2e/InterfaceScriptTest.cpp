/*
 * Drives the game binary through its on-screen buttons and checks what the interface shows at
 * chosen moments. A test passes a scenario script to Run, which writes it to a file, spawns the
 * game and waits; the script's snapshot commands leave JSON files that Windows reads back by name,
 * and Haptics picks the vibration lines out of the log. The store stays in the test's folder
 * between calls, so a second Run is the next launch by the same player, and results of the first
 * have to be read before it. Exit status comes first in each test, because the snapshots of a
 * failed run may be missing.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

// Declared by hand, as POSIX asks, and handed to the spawned game so that it inherits the test's
// environment.
extern char** environ;

namespace horde {
namespace {

namespace fs = std::filesystem;

// Gives an empty string for a file that cannot be opened; parsing that as JSON throws, so a
// snapshot that was never written fails the test.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The shipped game driven through its interface by a scenario script, on a store of its own.
class InterfaceScriptTest : public ::testing::Test {
protected:
    InterfaceScriptTest() {
        // Named after the process and the test, so tests running in parallel never share a store.
        dir = fs::temp_directory_path() / ("horde-ui-e2e-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~InterfaceScriptTest() override { fs::remove_all(dir); }

    // Runs the game with an argument vector (no shell) and a script, or the bot when `script` is empty;
    // returns its exit status.
    int Run(const std::string& script) {
        std::ofstream(dir / "run.script") << script;
        std::vector<std::string> driver{"--script", (dir / "run.script").string()};
        // The bot replaces the script arguments altogether. It gets a time limit because it has no
        // last command to end on, while the script file, empty here, is left unused.
        if (script.empty()) driver = {"--autoplay", "--seconds", "2"};
        std::vector<std::string> args{HORDE_BINARY, "--headless",
                                      "--seed",     "1",
                                      "--prefs",    (dir / "prefs.sqlite3").string(),
                                      "--log",      (dir / "log.txt").string(),
                                      "--snapshot", (dir / "end.json").string()};
        args.insert(args.end(), driver.begin(), driver.end());
        // The pointers lead into `args`, which must stay as it is until the spawn; the null at the
        // end closes the list.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        // Kept when the game does not start, and set again below when a signal ends it, so neither
        // can look like an exit code.
        int status = -1;
        if (posix_spawn(&pid, HORDE_BINARY, &actions, nullptr, argv.data(), environ) == 0) {
            int raw = 0;
            waitpid(pid, &raw, 0);
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        return status;
    }
    // The name is the one given to a snapshot command in the script; "end" would read the final
    // snapshot instead.
    nlohmann::json Windows(const char* snapshot) {
        return nlohmann::json::parse(ReadFile(dir / (std::string(snapshot) + ".json")))["windows"];
    }
    // The log's haptic lines, in order.
    std::vector<std::string> Haptics() {
        // Each line is cut to begin at "Haptic: ", so whatever the log puts before it does not
        // disturb an exact comparison.
        std::vector<std::string> lines;
        std::istringstream log(ReadFile(dir / "log.txt"));
        for (std::string line; std::getline(log, line);)
            if (auto at = line.find("Haptic: "); at != std::string::npos) lines.push_back(line.substr(at));
        return lines;
    }

    fs::path dir;
};

TEST_F(InterfaceScriptTest, AFreshInstallAcceptsThePoliciesTapsToPlayAndRestarts) {
    const int status =
        Run("wait 0.5\n"
            "snapshot asked\n"
            "tap button:policy_accept\n"
            "wait 0.5\n"
            "snapshot accepted\n"
            "tap button:tap_to_play\n"
            "wait 1.5\n"
            "snapshot playing\n"
            "tap button:settings\n"
            "wait 0.5\n"
            "snapshot settings\n"
            "tap button:settings_close\n"
            "wait 0.5\n"
            "tap button:restart\n"
            "wait 1\n"
            "snapshot restarted\n");
    // Stops here on failure: without a completed script the snapshots read below may not exist.
    ASSERT_EQ(status, 0) << ReadFile(dir / "stderr.txt");

    nlohmann::json asked = Windows("asked");
    EXPECT_TRUE(asked["policy_popup"].get<bool>());
    // Paired with the opposite values after the tap, so the test shows that the tap accepted the
    // policies and not that they were accepted all along.
    EXPECT_FALSE(asked["policies_accepted"].get<bool>());
    EXPECT_TRUE(asked["game"].get<bool>()) << "the pop-up sits over the first level";

    nlohmann::json accepted = Windows("accepted");
    EXPECT_FALSE(accepted["policy_popup"].get<bool>());
    EXPECT_TRUE(accepted["policies_accepted"].get<bool>());
    EXPECT_EQ(accepted["game_window"]["level_text"], "LEVEL 1");
    EXPECT_TRUE(accepted["game_window"]["level_text_visible"].get<bool>());
    EXPECT_FALSE(accepted["victory"].get<bool>());
    EXPECT_FALSE(accepted["losing"].get<bool>());

    nlohmann::json playing = Windows("playing");
    EXPECT_FALSE(playing["game_window"]["level_text_visible"].get<bool>()) << "faded after tap to play";
    // Only the text and the tap button have gone; the window itself is still fully visible and
    // takes input, or the settings and restart taps below could not work.
    EXPECT_EQ(playing["game_window"]["alpha"], 1.0);
    EXPECT_TRUE(playing["game_window"]["interactable"].get<bool>());
    EXPECT_FALSE(playing["game_window"]["tap_to_play"]["shown"].get<bool>()) << "tapped, it goes away";
    EXPECT_EQ(playing["game_window"]["tap_to_play"]["scale"], 0.0);

    // Taken between opening and closing. The false after the restart is the other half of this
    // check.
    EXPECT_TRUE(Windows("settings")["settings_open"].get<bool>());

    nlohmann::json restarted = Windows("restarted");
    EXPECT_TRUE(restarted["game"].get<bool>());
    EXPECT_FALSE(restarted["settings_open"].get<bool>());
    EXPECT_TRUE(restarted["game_window"]["level_text_visible"].get<bool>()) << "a new level shows its number";
    EXPECT_EQ(restarted["game_window"]["restart"]["scale"], 1.0);
    EXPECT_EQ(restarted["game_window"]["tap_to_play"]["scale"], 1.0) << "a new level offers it again";

    // One light pulse for each of the five taps and for each of the five coins that fly in with the
    // tutorial's first grant of 100, each in its own frame.
    EXPECT_EQ(Haptics(), std::vector<std::string>(10, "Haptic: LightImpact"));
    // The game's own count agrees with the log: 5 taps + 5 coins = 10. Read here because the
    // launches below use the same log and final snapshot.
    EXPECT_EQ(nlohmann::json::parse(ReadFile(dir / "end.json"))["haptics_played"], 10);

    // The next launch asks nothing: the policy button is not on screen.
    ASSERT_EQ(Run("wait 0.5\nsnapshot second\n"), 0);
    EXPECT_FALSE(Windows("second")["policy_popup"].get<bool>());
    // Tapping a button that is not on screen is a script error, which exits with 2, and the
    // message on stderr names the target. That proves the button's absence independently of the
    // snapshot.
    EXPECT_EQ(Run("wait 0.5\ntap button:policy_accept\n"), 2);
    EXPECT_NE(ReadFile(dir / "stderr.txt").find("button:policy_accept"), std::string::npos);
}

TEST_F(InterfaceScriptTest, GoingToTheBoardWithoutTappingToPlaySendsTheTapToPlayButtonAway) {
    // No command taps tap_to_play; buying on the board has to be enough to send the button away.
    const int status =
        Run("wait 0.5\n"
            "tap button:policy_accept\n"
            "wait 0.5\n"
            "snapshot merge\n"
            // The first level's tutorial lets the run start only after a buy, a merge and a second buy.
            "tap button:buy\n"
            "wait 0.5\n"
            "snapshot bought\n"
            "drag cell:2 cell:0\n"
            "wait 0.5\n"
            "tap button:buy\n"
            "wait 0.5\n"
            "tap button:start\n"
            "wait 1\n"
            "snapshot run\n");
    ASSERT_EQ(status, 0) << ReadFile(dir / "stderr.txt");
    // Shown at first, so its absence in the next snapshot is a result of the purchase.
    EXPECT_TRUE(Windows("merge")["game_window"]["tap_to_play"]["shown"].get<bool>());
    EXPECT_FALSE(Windows("bought")["game_window"]["tap_to_play"]["shown"].get<bool>())
        << "it would cover the board";
    // Guards the checks after it: a hidden button says nothing about the run if the start tap did
    // not work.
    ASSERT_GT(nlohmann::json::parse(ReadFile(dir / "run.json"))["unit"]["members"].get<int>(), 0)
        << "the run has started";
    nlohmann::json run = Windows("run");
    EXPECT_TRUE(run["game"].get<bool>());
    EXPECT_FALSE(run["game_window"]["tap_to_play"]["shown"].get<bool>()) << "it would cover the run";
    EXPECT_EQ(run["game_window"]["tap_to_play"]["scale"], 0.0);
    EXPECT_EQ(run["game_window"]["restart"]["scale"], 1.0) << "only the tap-to-play button goes";
}

TEST_F(InterfaceScriptTest, TheBotAcceptsThePoliciesThroughTheTouchScreen) {
    // The empty script selects the bot, which has two seconds on a fresh store and leaves only the
    // final snapshot.
    ASSERT_EQ(Run(""), 0) << ReadFile(dir / "stderr.txt");
    nlohmann::json windows = nlohmann::json::parse(ReadFile(dir / "end.json"))["windows"];
    EXPECT_TRUE(windows["policies_accepted"].get<bool>());
    EXPECT_FALSE(windows["policy_popup"].get<bool>());
    // A pulse comes with a button tap, so an empty list would mean that the policies were accepted
    // by some way around the button.
    EXPECT_FALSE(Haptics().empty()) << "the tap went through a button";
}

}  // namespace
}  // namespace horde
