#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/SqlitePrefsStore.h"
#include "tests/e2e/RunGame.h"
#include "tests/soak/WinnableContent.h"

namespace horde {
namespace {

namespace fs = std::filesystem;
using e2e::ReadFile;
using e2e::SpawnGame;

// Losing, retrying, the level list's order and saved progress, through the real program on stores of its own.
class ProgressRunTest : public e2e::FolderTest {
protected:
    ProgressRunTest() : FolderTest("horde-progress") {}

    fs::path Store() const { return dir / "prefs.sqlite3"; }

    // Runs the game headless (seed 1, this test's store and log, an argument vector, no shell) with `extra`;
    // stdout and stderr go to files of the test's folder. Returns the exit status.
    int Run(std::vector<std::string> extra) {
        std::vector<std::string> args{"--headless",
                                      "--seed",
                                      seed,
                                      "--prefs",
                                      Store().string(),
                                      "--log",
                                      (dir / "log.txt").string(),
                                      "--snapshot",
                                      (dir / "end.json").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return SpawnGame(args, dir / "stdout.txt", dir / "stderr.txt");
    }
    int RunScript(const std::string& script, std::vector<std::string> extra = {}) {
        std::ofstream(dir / "run.script") << script;
        extra.insert(extra.begin(), {"--script", (dir / "run.script").string()});
        return Run(extra);
    }
    nlohmann::json Snapshot(const std::string& name) {
        return nlohmann::json::parse(ReadFile(dir / (name + ".json")));
    }
    // A returning player past the tutorial who accepted the policies, with `ints` written over that.
    void WriteStore(const std::vector<std::pair<std::string, int>>& ints) {
        auto store = SqlitePrefsStore::Open(Store().string());
        ASSERT_TRUE(store);
        store->SetInt("DataValue TutorialState", 1);
        store->SetInt("PrivacyPolicyAccepted", 1);
        store->SetInt("TermOfServiceAccepted", 1);
        for (const auto& [key, value] : ints) store->SetInt(key, value);
        ASSERT_TRUE(store->Flush());
    }
    std::optional<int> StoredInt(const std::string& key) {
        auto store = SqlitePrefsStore::Open(Store().string());
        return store ? store->GetInt(key) : std::nullopt;
    }
    std::optional<float> StoredFloat(const std::string& key) {
        auto store = SqlitePrefsStore::Open(Store().string());
        return store ? store->GetFloat(key) : std::nullopt;
    }
    // The log lines that start a level, end one or go through the advertisement façade, in order, cut to
    // what tells them apart: "start N" (N the level's index), "win", "lose", "interstitial".
    std::vector<std::string> FlowLines() {
        std::vector<std::string> lines;
        std::istringstream log(ReadFile(dir / "log.txt"));
        for (std::string line; std::getline(log, line);) {
            if (auto at = line.find("Analytics - LevelStart:"); at != std::string::npos) {
                const std::string name = "levelName: ";
                lines.push_back("start " +
                                std::to_string(std::stoi(line.substr(line.find(name) + name.size()))));
            } else if (line.find("Analytics - LevelWin:") != std::string::npos) {
                lines.push_back("win");
            } else if (line.find("Analytics - LevelFailed:") != std::string::npos) {
                lines.push_back("lose");
            } else if (line.find("[MyAds] InterstitialShow") != std::string::npos) {
                lines.push_back("interstitial");
            }
        }
        return lines;
    }

    std::string seed = "1";
};

// A copy of the shipped content where the second level has a wall of fire across the road just ahead of the
// horde: whatever squad walks forward burns.
std::string MakeContentWithAPyre(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive, ec);
    if (ec) return ec.message();
    const fs::path file = to / "levels" / "Level_2.json";
    nlohmann::json level = nlohmann::json::parse(ReadFile(file), nullptr, false);
    if (level.is_discarded() || !level.contains("children")) return file.string() + ": no children";
    level["children"].push_back(nlohmann::json::parse(R"({
        "name": "Pyre", "template": "Fire", "position": [0, 0, 4],
        "components": [{"type": "BoxCollider", "size": [20, 3, 2]}, {"type": "Fire", "_damage": 100000}]
    })"));
    std::ofstream(file, std::ios::trunc) << level.dump();
    return "";
}

// The horde burns on the second level: the losing window shows the progress it made, the level's best try is
// saved, and the window's restart button plays the same level again, passing through the advertisement
// façade, with the game window's marker at the saved best try.
TEST_F(ProgressRunTest, ALossSavesTheBestTryAndTheLosingWindowRestartsTheSameLevel) {
    const fs::path content = dir / "content";
    ASSERT_EQ(MakeContentWithAPyre(HORDE_CONTENT_DIR, content), "");
    WriteStore({{"Level", 2}, {"CurrentLevelNumber", 1}, {"DataValue Money", 40}});
    ASSERT_EQ(RunScript("wait 0.5\n"
                        "snapshot before\n"
                        "tap button:start\n"
                        "wait 0.3\n"
                        "steer 0 1 2\n"
                        "wait 2.5\n"
                        "snapshot lost\n"
                        "tap button:lose_restart\n"
                        "wait 1\n"
                        "snapshot retry\n",
                        {"--content", content.string()}),
              0)
        << ReadFile(dir / "stderr.txt");

    const nlohmann::json before = Snapshot("before"), lost = Snapshot("lost"), retry = Snapshot("retry");
    EXPECT_EQ(before["level"]["name"], "Level_2");
    EXPECT_EQ(before["windows"]["game_window"]["last_try"], 0.0) << "no try yet";

    EXPECT_EQ(lost["level"]["state"], "lost");
    EXPECT_TRUE(lost["windows"]["losing"].get<bool>());
    EXPECT_FALSE(lost["windows"]["victory"].get<bool>());
    const float progress = lost["windows"]["losing_window"]["progress"].get<float>();
    EXPECT_GT(progress, 0.0f) << "the horde walked into the fire";
    EXPECT_LT(progress, 0.2f);
    const std::optional<float> saved = StoredFloat("DataValue lastTry_Level_2");
    ASSERT_TRUE(saved) << "the best try is saved at the loss";
    EXPECT_FLOAT_EQ(*saved, progress);

    EXPECT_EQ(retry["level"]["name"], "Level_2");
    EXPECT_EQ(retry["current_level_index"], 1) << "a loss keeps the level";
    EXPECT_EQ(retry["player_level"], 2);
    EXPECT_TRUE(retry["windows"]["game"].get<bool>());
    EXPECT_FALSE(retry["windows"]["losing"].get<bool>());
    EXPECT_FLOAT_EQ(retry["windows"]["game_window"]["last_try"].get<float>(), *saved);
    EXPECT_EQ(FlowLines(), (std::vector<std::string>{"start 1", "lose", "interstitial", "start 1"}));
}

// With the randomizer off, the bot's wins walk the list in order and then start it again from the loop start,
// never from the tutorial; every result passes through the advertisement façade before the next level starts;
// and the saved progress says so.
TEST_F(ProgressRunTest, WithoutTheRandomizerTheListRepeatsInOrderFromTheLoopStartAfterTheLastLevel) {
    const fs::path content = dir / "content";
    ASSERT_EQ(testing::MakeWinnableContent(HORDE_CONTENT_DIR, content, false), "");
    const int count = testing::ShippedLevelCount(content), loopStart = testing::ShippedLoopStart(content);
    ASSERT_GT(loopStart, 0) << "the shipped list comes back to its first level";
    ASSERT_LT(loopStart, count - 1);
    ASSERT_EQ(Run({"--autoplay", "--levels", std::to_string(count + 2), "--content", content.string()}), 0)
        << ReadFile(dir / "stderr.txt");
    std::vector<int> indices;
    for (int i = 0; i < count; ++i) indices.push_back(i);
    indices.insert(indices.end(), {loopStart, loopStart + 1});
    std::vector<std::string> expected;
    for (int index : indices)
        expected.insert(expected.end(), {"interstitial", "start " + std::to_string(index), "win"});
    // The bot stops at the tenth result, before the next level is asked for.
    expected.erase(expected.begin());
    EXPECT_EQ(FlowLines(), expected);
    const nlohmann::json end = Snapshot("end");
    EXPECT_EQ(end["player_level"], count + 3);
    EXPECT_EQ(end["current_level_index"], loopStart + 2);
    EXPECT_EQ(StoredInt("AllLevelsCompleted"), 1);
}

// With the randomizer on, the first random draw (after the last level of the first pass) is not the level
// just won either; seed 8 drew it again when the draw did not know it.
TEST_F(ProgressRunTest, WithTheRandomizerTheDrawAfterTheFirstPassIsNotTheLastLevelAgain) {
    const fs::path content = dir / "content";
    ASSERT_EQ(testing::MakeWinnableContent(HORDE_CONTENT_DIR, content, true), "");
    const int count = testing::ShippedLevelCount(content), loopStart = testing::ShippedLoopStart(content);
    ASSERT_GT(count, 1);
    for (const char* s : {"8", "1", "2", "3"}) {
        SCOPED_TRACE(std::string("seed ") + s);
        seed = s;
        ASSERT_EQ(Run({"--autoplay", "--levels", std::to_string(count + 1), "--content", content.string()}),
                  0)
            << ReadFile(dir / "stderr.txt");
        std::vector<int> starts;
        for (const std::string& line : FlowLines())
            if (line.starts_with("start ")) starts.push_back(std::stoi(line.substr(6)));
        ASSERT_EQ(starts.size(), static_cast<size_t>(count + 1));
        for (int i = 0; i < count; ++i) EXPECT_EQ(starts[static_cast<size_t>(i)], i);
        EXPECT_NE(starts.back(), count - 1);
        EXPECT_GE(starts.back(), loopStart) << "the draw brought back a first lesson";
        fs::remove(Store());
    }
}

// Values no play can save, written into the store by hand: the bot still plays a level on each store to its
// result and the game exits normally, each bad value either named in a warning or read as a sane one, and
// what the game saves afterwards is in range.
TEST_F(ProgressRunTest, OutOfRangeSavedValuesAreWarnedOrReadAsSaneOnesAndTheGamePlaysOn) {
    const fs::path content = dir / "content";
    ASSERT_EQ(testing::MakeWinnableContent(HORDE_CONTENT_DIR, content, false), "");
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> ints;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"types, money, counts, index and tutorial",
         {{"DataValue InfestedCountInUnit", 3},
          {"DataValue Infested_0", 7},
          {"DataValue Infested_1", -2},
          {"DataValue Infested_2", 1},
          {"DataValue Money", -500},
          {"DataValue BuyButtonPressedCount", -40},
          {"CurrentLevelNumber", 10000},
          {"Level", -3},
          {"DataValue TutorialState", 5},
          {"AllLevelsCompleted", 7},
          {"PrivacyPolicyAccepted", 5},
          {"Vibration", -1},
          {"NumberOfSessions", -9},
          {"NeverShowPopup", 4},
          {"Analytics_LevelIncrementalNumber", -5},
          {"Analytics_TotalLevelStartCounter", -5},
          {"Analytics_SessionCounter", -1},
          {"TutorialStepNumber", -3}},
         {"saved squad position 0 has type 7, which is no infested type; restored as Weak",
          "saved squad position 1 has type -2, which is no infested type; restored as Weak",
          "saved DataValue Money is -500, below 0; counted as 0"}},
        {"negative squad size and level index",
         {{"DataValue InfestedCountInUnit", -3}, {"CurrentLevelNumber", -7}, {"DataValue Money", INT_MIN}},
         {"saved squad size -3 is negative; the start squad is restored",
          "saved DataValue Money is -2147483648, below 0; counted as 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Store());
        WriteStore(c.ints);
        {
            // A best try past both ends of the bar.
            auto store = SqlitePrefsStore::Open(Store().string());
            store->SetFloat("DataValue lastTry_Level_8", -3.0f);
            store->SetFloat("DataValue lastTry_Level_1", 1e30f);
            ASSERT_TRUE(store->Flush());
        }
        ASSERT_EQ(Run({"--autoplay", "--levels", "1", "--content", content.string()}), 0)
            << ReadFile(dir / "stderr.txt");
        const std::string log = ReadFile(dir / "log.txt");
        for (const std::string& warning : c.warnings) EXPECT_NE(log.find(warning), std::string::npos) << log;
        EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
        const std::string out = ReadFile(dir / "stdout.txt");
        EXPECT_NE(out.find("level 1: "), std::string::npos) << out;
        EXPECT_NE(out.find(" won "), std::string::npos) << out;

        const nlohmann::json end = Snapshot("end");
        EXPECT_EQ(end["player_level"], 2) << "a level number below 1 reads as 1, and the win counts";
        EXPECT_GE(end["money"].get<int>(), 0);
        ASSERT_FALSE(end["squad"].empty());
        for (const auto& type : end["squad"]) EXPECT_TRUE(type >= 0 && type <= 3) << type;
        EXPECT_EQ(StoredInt("Level"), 2);
        EXPECT_GE(StoredInt("DataValue Money").value_or(-1), 0);
        const int size = StoredInt("DataValue InfestedCountInUnit").value_or(0);
        EXPECT_GT(size, 0);
        for (int i = 0; i < size; ++i) {
            // A position never written reads as Weak.
            const int type = StoredInt("DataValue Infested_" + std::to_string(i)).value_or(0);
            EXPECT_TRUE(type >= 0 && type <= 3) << i << ": " << type;
        }
        const int index = StoredInt("CurrentLevelNumber").value_or(-1);
        EXPECT_TRUE(index >= 0 && index < 8) << index;
        // Nothing else is lost: the values the run had no reason to rewrite are still there.
        EXPECT_TRUE(StoredFloat("DataValue lastTry_Level_8"));
        EXPECT_TRUE(StoredInt("TermOfServiceAccepted"));
    }
}

// Counters a long life of play (or a hand-edited store) leaves at the top of the 32-bit range stay there: a
// counter that wrapped showed LEVEL 1 and saved 2 (and is undefined behaviour, which the sanitizer build
// stops at).
TEST_F(ProgressRunTest, SavedCountersAtTheTopOfTheRangeStayThere) {
    const fs::path content = dir / "content";
    ASSERT_EQ(testing::MakeWinnableContent(HORDE_CONTENT_DIR, content, false), "");
    constexpr int kTop = INT_MAX;
    WriteStore({{"Level", kTop},
                {"Analytics_SessionCounter", kTop},
                {"Analytics_TotalLevelStartCounter", kTop},
                {"Analytics_LevelIncrementalNumber", kTop},
                {"DataValue BuyButtonPressedCount", kTop},
                {"TutorialStepNumber", kTop},
                {"NumberOfSessions", kTop}});
    ASSERT_EQ(Run({"--autoplay", "--levels", "1", "--content", content.string()}), 0)
        << ReadFile(dir / "stderr.txt");
    const std::string out = ReadFile(dir / "stdout.txt");
    EXPECT_NE(out.find("LEVEL 2147483647 won"), std::string::npos) << out;
    const nlohmann::json end = Snapshot("end");
    EXPECT_EQ(end["player_level"], kTop);
    EXPECT_EQ(end["windows"]["game_window"]["level_text"], "LEVEL 2147483647");
    for (const char* key : {"Level", "Analytics_SessionCounter", "Analytics_TotalLevelStartCounter",
                            "Analytics_LevelIncrementalNumber", "DataValue BuyButtonPressedCount"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(StoredInt(key), kTop);
    }
    // The session count reached the rate-us threshold, which starts it again.
    EXPECT_EQ(StoredInt("NumberOfSessions"), 0);
    const std::string log = ReadFile(dir / "log.txt");
    EXPECT_NE(log.find("currentLevel: 2147483647"), std::string::npos) << log;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
}

// A saved squad size no board holds (a damaged or hand-edited store) kept the first frame busy for minutes,
// or ran out of memory, on every start: it is read as the start squad, with a warning, and written back.
TEST_F(ProgressRunTest, ASavedSquadLargerThanTheBoardIsReadAsTheStartSquad) {
    const fs::path content = dir / "content";
    ASSERT_EQ(testing::MakeWinnableContent(HORDE_CONTENT_DIR, content, false), "");
    for (const int size : {10, 100000, INT_MAX}) {
        SCOPED_TRACE(size);
        fs::remove(Store());
        WriteStore({{"DataValue InfestedCountInUnit", size}, {"CurrentLevelNumber", 1}});
        ASSERT_EQ(Run({"--frames", "5", "--content", content.string()}), 0) << ReadFile(dir / "stderr.txt");
        const std::string log = ReadFile(dir / "log.txt");
        EXPECT_NE(log.find("saved squad size " + std::to_string(size) +
                           " is more than the board holds (9); the start squad is restored"),
                  std::string::npos)
            << log;
        const nlohmann::json end = Snapshot("end");
        EXPECT_EQ(end["squad"].size(), 1u) << end["squad"];
        EXPECT_EQ(StoredInt("DataValue InfestedCountInUnit"), 1);
    }
    {
        SCOPED_TRACE("a full board is no damage");
        fs::remove(Store());
        WriteStore({{"DataValue InfestedCountInUnit", 9}, {"CurrentLevelNumber", 1}});
        ASSERT_EQ(Run({"--frames", "5", "--content", content.string()}), 0) << ReadFile(dir / "stderr.txt");
        EXPECT_EQ(ReadFile(dir / "log.txt").find("saved squad size"), std::string::npos);
        EXPECT_EQ(Snapshot("end")["squad"].size(), 9u);
    }
}

}  // namespace
}  // namespace horde
