#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/SqlitePrefsStore.h"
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

// Every store the tutorial level can leave behind when the player quits part way: the squad comes back packed
// into the first cells, not where the lesson put it. The bot (and so a player) must still get through the
// lesson to a result; it once dragged a pair the lesson kept locked, over and over, and stood there for good.
TEST_F(AutoplayTest, TheBotFinishesTheTutorialLevelFromEveryStoreItCanLeave) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> ints;
    };
    const std::vector<Case> cases = {
        {"quit after the first purchase",
         {{"DataValue InfestedCountInUnit", 2},
          {"DataValue Infested_0", 0},
          {"DataValue Infested_1", 0},
          {"DataValue BuyButtonPressedCount", 1},
          {"TutorialStepNumber", 1},
          {"DataValue Money", 0}}},
        {"quit after the merge",
         {{"DataValue InfestedCountInUnit", 1},
          {"DataValue Infested_0", 1},
          {"DataValue BuyButtonPressedCount", 1},
          {"TutorialStepNumber", 2},
          {"DataValue Money", 0}}},
        {"quit after the second purchase",
         {{"DataValue InfestedCountInUnit", 2},
          {"DataValue Infested_0", 1},
          {"DataValue Infested_1", 0},
          {"DataValue BuyButtonPressedCount", 2},
          {"TutorialStepNumber", 3},
          {"DataValue Money", 50}}},
    };
    const std::string prefs = (dir / "p.sqlite3").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(prefs);
        {
            auto store = SqlitePrefsStore::Open(prefs);
            ASSERT_NE(store, nullptr);
            store->SetInt("PrivacyPolicyAccepted", 1);
            store->SetInt("TermOfServiceAccepted", 1);
            for (const auto& [key, value] : c.ints) store->SetInt(key, value);
            ASSERT_TRUE(store->Flush());
        }
        std::string out;
        ASSERT_EQ(RunHorde({"--headless", "--autoplay", "--levels", "1", "--seed", "1", "--prefs", prefs,
                            "--content", HORDE_CONTENT_DIR},
                           dir, out),
                  0)
            << out;
        const auto lines = Lines(out);
        ASSERT_EQ(lines.size(), 1u) << out;
        EXPECT_EQ(lines[0].index, 0) << out;
        EXPECT_EQ(SqlitePrefsStore::Open(prefs)->GetInt("DataValue TutorialState"), 1);
    }
}

// A level the bot cannot finish (here nobody to play it with, so nobody to lose, and a finish line out of
// reach) must not end as if the bot had played: it stops after five minutes of game time without a result,
// says why in one line, and exits with status 4.
TEST_F(AutoplayTest, ABotThatCannotFinishALevelSaysWhyAndExitsWith4) {
    const fs::path content = dir / "content";
    fs::copy(HORDE_CONTENT_DIR, content, fs::copy_options::recursive);
    std::function<void(nlohmann::json&)> spoil = [&](nlohmann::json& node) {
        if (node.is_object()) {
            if (node.contains("_startInfestedCount")) node["_startInfestedCount"] = 0;
            if (node.value("name", "") == "LevelEnd") node["position"] = {0, 1, 100000};
        }
        if (node.is_structured())
            for (auto& child : node) spoil(child);
    };
    for (const fs::path& folder : {content / "levels", content / "templates" / "levels"})
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.path().extension() != ".json") continue;
            nlohmann::json level = nlohmann::json::parse(e2e::ReadFile(entry.path()));
            spoil(level);
            std::ofstream(entry.path(), std::ios::trunc) << level.dump(2);
        }
    const std::string prefs = (dir / "p.sqlite3").string();
    {
        auto store = SqlitePrefsStore::Open(prefs);
        store->SetInt("PrivacyPolicyAccepted", 1);
        store->SetInt("TermOfServiceAccepted", 1);
        store->SetInt("DataValue TutorialState", 1);
        store->SetInt("CurrentLevelNumber", 1);
        store->SetInt("Level", 2);
        store->SetInt("DataValue Money", 0);
        ASSERT_TRUE(store->Flush());
    }
    const fs::path err = dir / "stderr.txt";
    const int status = e2e::SpawnGame({"--headless", "--autoplay", "--levels", "3", "--seed", "1", "--prefs",
                                       prefs, "--content", content.string()},
                                      {}, err);
    EXPECT_EQ(status, 4);
    const std::string stderrText = e2e::ReadFile(err);
    EXPECT_NE(stderrText.find("horde: --autoplay: no level result in 300 s of game time (LEVEL 2, "),
              std::string::npos)
        << stderrText;
    EXPECT_NE(stderrText.find(", after 0 level results); the bot cannot finish this level and stops\n"),
              std::string::npos)
        << stderrText;
}

}  // namespace
}  // namespace horde
