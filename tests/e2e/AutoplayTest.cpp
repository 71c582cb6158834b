#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/RunGame.h"

namespace horde {
namespace {

namespace fs = std::filesystem;

// Runs the game with an argument vector (no shell); returns its exit status and what it printed.
int RunHorde(const std::vector<std::string>& args, const fs::path& dir, std::string& out) {
    const fs::path outPath = dir / "stdout.txt";
    const int status = e2e::SpawnGame(args, outPath, {});
    out = e2e::ReadFile(outPath);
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

class AutoplayTest : public e2e::FolderTest {
protected:
    AutoplayTest() : FolderTest("horde-autoplay") {}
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
    std::string text = e2e::ReadFile(scene);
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
