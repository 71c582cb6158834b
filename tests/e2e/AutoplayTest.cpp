#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace horde {
namespace {

namespace fs = std::filesystem;

// Runs the game with an argument vector (no shell); returns its exit status and what it printed.
int RunHorde(const std::vector<std::string>& args, const fs::path& dir, std::string& out) {
    std::vector<std::string> all{HORDE_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path outPath = dir / "stdout.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, HORDE_BINARY, &actions, nullptr, argv.data(), environ) == 0) {
        int raw = 0;
        waitpid(pid, &raw, 0);
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(outPath);
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return status;
}

struct LevelLine {
    int result, index, number;
    bool won;
    float progress;
    int money;
};

std::vector<LevelLine> Lines(const std::string& out) {
    std::vector<LevelLine> lines;
    std::istringstream in(out);
    for (std::string text; std::getline(in, text);) {
        LevelLine l{};
        char result[8] = {};
        if (std::sscanf(text.c_str(), "level %d: index %d LEVEL %d %7s progress %f money %d", &l.result,
                        &l.index, &l.number, result, &l.progress, &l.money) != 6)
            continue;
        l.won = std::string(result) == "won";
        lines.push_back(l);
    }
    return lines;
}

class AutoplayTest : public ::testing::Test {
protected:
    AutoplayTest() {
        dir = fs::temp_directory_path() / ("horde-autoplay-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~AutoplayTest() override { fs::remove_all(dir); }
    fs::path dir;
};

// A fresh player: the bot accepts the policies, plays the tutorial level and the next one through the touch
// screen, and wins both; the lines name each level and the money it has earned. The same seed repeats the
// run exactly.
TEST_F(AutoplayTest, TheBotWinsTheFirstTwoShippedLevelsAndRepeatsForASeed) {
    const std::vector<std::string> args{"--headless", "--autoplay",
                                        "--levels",   "2",
                                        "--seed",     "1",
                                        "--prefs",    (dir / "p.sqlite3").string(),
                                        "--content",  HORDE_CONTENT_DIR};
    std::string out;
    ASSERT_EQ(RunHorde(args, dir, out), 0) << out;
    const auto lines = Lines(out);
    ASSERT_EQ(lines.size(), 2u) << out;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lines[i].result, i + 1);
        EXPECT_EQ(lines[i].index, i) << out;
        EXPECT_EQ(lines[i].number, i + 1) << out;
        EXPECT_TRUE(lines[i].won) << out;
        EXPECT_GT(lines[i].progress, 0.9f) << out;
    }
    EXPECT_GT(lines[1].money, 0) << out;  // the people it turned paid

    fs::remove(dir / "p.sqlite3");
    std::string again;
    ASSERT_EQ(RunHorde(args, dir, again), 0);
    EXPECT_EQ(again, out);
}

// Either level manager can be chosen in content: switched to the scene-based one, the game plays the same
// shipped levels from their level scenes.
TEST_F(AutoplayTest, TheSceneBasedManagerPlaysTheShippedLevelScenes) {
    const fs::path content = dir / "content";
    fs::copy(HORDE_CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path scene = content / "scenes" / "game.json";
    std::string text;
    {
        std::ifstream in(scene);
        std::stringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    }
    const std::string prefabs = R"("_baseType": "Prefabs")";
    const size_t at = text.find(prefabs);
    ASSERT_NE(at, std::string::npos) << "the game scene no longer chooses its level manager";
    text.replace(at, prefabs.size(), R"("_baseType": "Scenes")");
    std::ofstream(scene, std::ios::trunc) << text;

    std::string out;
    ASSERT_EQ(RunHorde({"--headless", "--autoplay", "--levels", "1", "--seed", "1", "--prefs",
                        (dir / "p.sqlite3").string(), "--content", content.string()},
                       dir, out),
              0)
        << out;
    const auto lines = Lines(out);
    ASSERT_EQ(lines.size(), 1u) << out;
    EXPECT_EQ(lines[0].index, 0);
    EXPECT_EQ(lines[0].number, 1);
    EXPECT_TRUE(lines[0].won) << out;
}

}  // namespace
}  // namespace horde
