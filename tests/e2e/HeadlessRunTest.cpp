/*
 * Runs the real game binary headless as a child process and judges it by what it leaves behind:
 * exit status, stderr, log, analytics calls, JSON snapshots and the SQLite prefs store. A test
 * passes flags or a written input script to RunHorde, waits for the exit status, then parses the
 * files found in the fixture's folder. The prefs file is the state that carries over between runs:
 * keeping it makes the next run a returning player, while removing it or never creating it makes a
 * new one. Stores are therefore seeded before the process starts and read after it has ended.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "tests/e2e/RunGame.h"
#include "tests/soak/WinnableContent.h"

namespace horde {
namespace {

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;
    std::string stderrText;
};

// Runs the game binary with an argument vector (no shell), stderr captured into a file.
RunResult RunHorde(const std::vector<std::string>& args, const fs::path& dir) {
    // One fixed name serves all runs in a folder, so the text is read into the result at once,
    // before a later run writes to the same file.
    const fs::path errPath = dir / "stderr.txt";
    RunResult result;
    result.status = e2e::SpawnGame(args, {}, errPath);
    result.stderrText = e2e::ReadFile(errPath);
    return result;
}

using e2e::ReadFile;

class HeadlessRunTest : public e2e::FolderTest {
protected:
    HeadlessRunTest() : FolderTest("horde-e2e") {}

    // Repeated calls within a test share the prefs, log and snapshot paths. The second call
    // therefore continues from the first one's store, and the log and snapshot must be read before
    // calling again. Flags that should differ per run go in extra, which is appended after the
    // fixed ones.
    RunResult Play(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--headless",
                                      "--seed",
                                      "1",
                                      "--seconds",
                                      "3",
                                      "--prefs",
                                      (dir / "prefs.sqlite3").string(),
                                      "--log",
                                      (dir / "log.txt").string(),
                                      "--snapshot",
                                      (dir / "snapshot.json").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunHorde(args, dir);
    }
    // Gives -1 both when the store cannot be opened and when the key has no value, so a mismatch
    // showing -1 does not tell which happened. It works as a marker because the tests expect only
    // positive values.
    int StoredInt(const std::string& key) {
        auto store = SqlitePrefsStore::Open((dir / "prefs.sqlite3").string());
        return store ? store->GetInt(key).value_or(-1) : -1;
    }
};

// Two runs on one store: the first must report itself as the first session, the second must not,
// and the stored counter must go from 1 to 2.
TEST_F(HeadlessRunTest, FreshRunStartsTheFirstLevelAndCountsTheSession) {
    RunResult run = Play({"--analytics", (dir / "first.jsonl").string()});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_NE(ReadFile(dir / "first.jsonl").find("\"name\":\"session_first\""), std::string::npos);
    std::string log = ReadFile(dir / "log.txt");
    EXPECT_NE(
        log.find("Analytics - LevelStart: currentLevel: 1 levelName: 0 totalLevelsPlayed: 1 levelLoop: 1 "
                 "levelDiff: easy levelRandom: False"),
        std::string::npos)
        << log;
    EXPECT_EQ(StoredInt("Analytics_SessionCounter"), 1);
    auto snapshot = nlohmann::json::parse(ReadFile(dir / "snapshot.json"));
    EXPECT_EQ(snapshot["player_level"], 1);
    EXPECT_EQ(snapshot["current_level_index"], 0);
    EXPECT_EQ(snapshot["level"]["state"], "running");
    EXPECT_TRUE(snapshot["windows"]["game"].get<bool>());
    // Play asks for 3 seconds, and 180 frames means 60 frames to the second. A change of the
    // headless frame rate shows up here.
    EXPECT_EQ(snapshot["frame"], 180);

    // The calls go to a file of their own, so the search for session_first below cannot hit the
    // one the first run rightly wrote.
    RunResult second = Play({"--analytics", (dir / "second.jsonl").string()});
    ASSERT_EQ(second.status, 0) << second.stderrText;
    EXPECT_EQ(StoredInt("Analytics_SessionCounter"), 2);
    std::string secondCalls = ReadFile(dir / "second.jsonl");
    EXPECT_EQ(secondCalls.find("session_first"), std::string::npos) << secondCalls;
    EXPECT_NE(secondCalls.find("\"name\":\"session_start\""), std::string::npos);
}

// The zero-based level indices of the level starts in a log, in order.
std::vector<int> StartedLevels(const std::string& log) {
    std::vector<int> levels;
    const std::string marker = "levelName: ";
    // Searching on from at + 1 steps past the match just handled; searching from at would find it
    // again without end.
    for (size_t at = log.find("Analytics - LevelStart:"); at != std::string::npos;
         at = log.find("Analytics - LevelStart:", at + 1)) {
        // Takes the first marker after the start of the entry, so each LevelStart entry has to
        // carry a levelName. stoi stops at the first character that is not a digit: "0
        // totalLevelsPlayed..." gives 0.
        const size_t name = log.find(marker, at) + marker.size();
        levels.push_back(std::stoi(log.substr(name)));
    }
    return levels;
}

TEST_F(HeadlessRunTest, TheSeedDecidesTheRandomLevelsAndTheSameSeedRepeatsTheRunExactly) {
    const fs::path content = dir / "content";
    ASSERT_EQ(testing::MakeWinnableContent(HORDE_CONTENT_DIR, content), "");
    const int count = testing::ShippedLevelCount(content), loopStart = testing::ShippedLoopStart(content);
    ASSERT_GT(count, 1);
    ASSERT_GE(loopStart, 0);
    // One full pass through the shipped list plus four more starts, the ones the seed has to
    // decide.
    const std::string results = std::to_string(count + 4);
    struct Run {
        std::string log, snapshot, calls;
    };
    auto run = [&](const char* seed, const std::string& name) {
        // Without this the second and third runs would resume from the progress of the one before,
        // and a difference could no longer be put down to the seed. The output files are named per
        // run instead, so that all three can be compared.
        fs::remove(dir / "prefs.sqlite3");
        const fs::path log = dir / (name + ".log"), snapshot = dir / (name + ".json"),
                       calls = dir / (name + ".jsonl");
        RunResult r = RunHorde({"--headless", "--seed", seed, "--autoplay", "--levels", results, "--content",
                                content.string(), "--prefs", (dir / "prefs.sqlite3").string(), "--log",
                                log.string(), "--snapshot", snapshot.string(), "--analytics", calls.string()},
                               dir);
        EXPECT_EQ(r.status, 0) << r.stderrText;
        return Run{ReadFile(log), ReadFile(snapshot), ReadFile(calls)};
    };
    const Run first = run("1", "a"), again = run("1", "b"), other = run("999", "c");

    const std::vector<int> levels = StartedLevels(first.log);
    ASSERT_EQ(levels.size(), static_cast<size_t>(count + 4)) << first.log;
    std::vector<int> inOrder(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) inOrder[static_cast<size_t>(i)] = i;
    EXPECT_EQ(std::vector<int>(levels.begin(), levels.begin() + count), inOrder)
        << "the first pass goes through the list in order";
    // Starts at 1 because each entry is compared with the one before it. With count 10 and
    // loopStart 3, for example, starts 1 to 9 may be any index from 0 to 9, but starts 10 to 13
    // must lie between 3 and 9.
    for (size_t i = 1; i < levels.size(); ++i) {
        EXPECT_NE(levels[i], levels[i - 1]) << "the same level twice in a row at start " << i;
        // After the first pass the first lessons, the tutorial above all, never come back.
        const int lowest = i < static_cast<size_t>(count) ? 0 : loopStart;
        EXPECT_TRUE(levels[i] >= lowest && levels[i] < count) << levels[i] << " at start " << i;
    }
    EXPECT_EQ(again.log, first.log) << "the same seed played a different game";
    EXPECT_EQ(again.snapshot, first.snapshot);
    EXPECT_EQ(again.calls, first.calls);
    // Compares the level lists rather than the whole logs, so that a difference elsewhere in the
    // log cannot pass for a different draw.
    EXPECT_NE(StartedLevels(other.log), levels)
        << "seeds 1 and 999 drew the same levels: the seed is not used";
}

// The cases cover the command line, the content, script parsing and script execution. All must
// exit with 2 and name the culprit; for scripts that includes the line number, which is 2 because
// the first line of both scripts is valid.
TEST_F(HeadlessRunTest, BadInputsExitWithTwoAndOneLine) {
    fs::create_directories(dir / "badcontent");
    std::ofstream(dir / "badcontent" / "build.json") << "{ not json";
    std::ofstream(dir / "bad.script") << "wait 1\nfly 3\n";
    // No merge phase yet, so there is no buy button on screen: a run-time script error naming the line.
    std::ofstream(dir / "offscreen.script") << "wait 0.5\ntap button:continue\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string expected;        // part of the one stderr line
        bool startsPlaying = false;  // the engine log shares stderr: the error is then its last line
    };
    const std::vector<Case> cases = {
        {"unknown flag", {"--headless", "--warp"}, "--warp"},
        {"bad number", {"--headless", "--frames", "abc"}, "--frames"},
        {"bad content",
         {"--headless", "--frames", "1", "--content", (dir / "badcontent").string()},
         "build.json"},
        {"bad script", {"--headless", "--script", (dir / "bad.script").string()}, "bad.script:2"},
        {"target not on screen",
         {"--headless", "--prefs", (dir / "p.sqlite3").string(), "--script",
          (dir / "offscreen.script").string()},
         "offscreen.script:2: button:continue",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = RunHorde(c.args, dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.stderrText.find(c.expected), std::string::npos) << r.stderrText;
        if (c.startsPlaying) {
            // The search begins at size - 2 to skip the newline that ends the text. For "a\nb\n"
            // it finds the newline at index 1 and yields "b\n". With a single line rfind returns
            // npos, and adding 1 wraps to 0, which takes the whole text.
            std::string last = r.stderrText.substr(r.stderrText.rfind('\n', r.stderrText.size() - 2) + 1);
            EXPECT_NE(last.find(c.expected), std::string::npos) << r.stderrText;
        } else {
            EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
        }
    }
}

// The merge phase through the real program: on a store where the tutorial is done and money is given, a
// script buys two, drags cell 2 onto cell 0 to merge them, starts and steers to the end; the next run of the
// program puts the same squad back in the same order and keeps the purchase count.
TEST_F(HeadlessRunTest, AScriptedMergePhaseWinsAndTheNextRunRestoresTheSquad) {
    {
        // The inner scope closes the store before the game opens the same file, and the asserted
        // Flush makes sure that the values are there to be read.
        auto store = SqlitePrefsStore::Open((dir / "prefs.sqlite3").string());
        ASSERT_TRUE(store);
        store->SetInt("DataValue Money", 1000);
        store->SetInt("DataValue TutorialState", 1);
        // A returning player: the policy pop-up was accepted before.
        store->SetInt("PrivacyPolicyAccepted", 1);
        store->SetInt("TermOfServiceAccepted", 1);
        ASSERT_TRUE(store->Flush());
    }
    // Each snapshot command is read back below as a JSON file of that name in the test folder. The
    // short waits let the game handle one input before the next arrives.
    std::ofstream(dir / "merge.script")
        << "wait 0.5\nsnapshot bought0\ntap button:buy\nwait 0.2\ntap button:buy\n"
           "wait 0.2\nsnapshot bought\ndrag cell:2 cell:0\nwait 0.2\nsnapshot merged\n"
           "tap button:start\nwait 0.5\nsnapshot started\nsteer 0 1 20\n";
    RunResult run =
        RunHorde({"--headless", "--seed", "1", "--prefs", (dir / "prefs.sqlite3").string(), "--script",
                  (dir / "merge.script").string(), "--snapshot", (dir / "end.json").string()},
                 dir);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    auto at = [&](const char* name) {
        return nlohmann::json::parse(ReadFile(dir / (std::string(name) + ".json")));
    };
    // Reduces the cells to their types in cell order, with null for an empty cell, so that a whole
    // board compares in one line.
    auto types = [](const nlohmann::json& snapshot) {
        std::vector<nlohmann::json> cells;
        for (const auto& cell : snapshot["cells"]) cells.push_back(cell["type"]);
        return nlohmann::json(cells);
    };
    const nlohmann::json e = nullptr;
    // First play: one Weak in cell 0. Purchases cost 50, then 62 (12.5 rounds to 12).
    EXPECT_EQ(at("bought0")["squad"], nlohmann::json::array({0}));
    EXPECT_EQ(at("bought0")["money"], 1000);
    EXPECT_EQ(at("bought")["squad"], nlohmann::json::array({0, 0, 0}));
    EXPECT_EQ(types(at("bought")), nlohmann::json::array({0, 0, 0, e, e, e, e, e, e}));
    // 1000 - 50 - 62 = 888. The price grows with the purchases already made: 50 + 50 * 0 * 0.25 =
    // 50, then 50 + 50 * 1 * 0.25 = 62.5, paid as 62.
    EXPECT_EQ(at("bought")["money"], 888);
    // The squad order is not the cell order: the merged infested (type 1) comes last in the squad
    // although it stands in cell 0.
    EXPECT_EQ(at("merged")["squad"], nlohmann::json::array({0, 1}));
    EXPECT_EQ(types(at("merged")), nlohmann::json::array({1, 0, e, e, e, e, e, e, e}));
    // Nobody belongs to the unit during the merge phase; the two squad members join it once the
    // level starts.
    EXPECT_EQ(at("merged")["unit"]["members"], 0);
    EXPECT_EQ(at("started")["unit"]["members"], 2);
    EXPECT_EQ(at("started")["squad"], nlohmann::json::array({0, 1}));
    EXPECT_EQ(at("end")["level"]["state"], "won");
    EXPECT_EQ(StoredInt("DataValue BuyButtonPressedCount"), 2);
    // Parsed now because the next run writes its final snapshot to the same end.json.
    const nlohmann::json won = at("end");
    EXPECT_GT(won["money"].get<int>(), 888) << "the win paid";

    std::ofstream(dir / "again.script") << "wait 0.5\nsnapshot restored\n";
    RunResult again =
        RunHorde({"--headless", "--seed", "1", "--prefs", (dir / "prefs.sqlite3").string(), "--script",
                  (dir / "again.script").string(), "--snapshot", (dir / "end.json").string()},
                 dir);
    ASSERT_EQ(again.status, 0) << again.stderrText;
    EXPECT_EQ(at("restored")["level"]["name"], "Level_2");
    EXPECT_EQ(at("restored")["current_level_index"], 1);
    EXPECT_EQ(at("restored")["player_level"], 2);
    EXPECT_EQ(at("restored")["money"], won["money"]) << "the money earned is kept across the restart";
    EXPECT_EQ(at("restored")["squad"], nlohmann::json::array({0, 1}));
    // Only the squad order survives a restart, not the cells: the squad {0, 1} is laid out from
    // cell 0, so the merged one moves from cell 0 to cell 1.
    EXPECT_EQ(types(at("restored")), nlohmann::json::array({0, 1, e, e, e, e, e, e, e}));
    EXPECT_EQ(StoredInt("DataValue BuyButtonPressedCount"), 2);
}

// A new player's first level, as the guided tutorial leads it: accept the policies, buy, drag the bought
// infested onto the starting one, buy again, start, run into the humans and the bushes, reach the end.
TEST_F(HeadlessRunTest, ANewPlayerIsGuidedThroughTheFirstLevelAndTheNextLevelPricesByTheFormula) {
    // No store is prepared, so the script has to get past the policy pop-up and the title tap
    // itself. The tutorial accepts the steps in this order: buy, merge, buy, start.
    std::ofstream(dir / "first.script")
        << "wait 0.5\ntap button:policy_accept\nwait 0.5\ntap button:tap_to_play\nwait 0.5\nsnapshot setup\n"
           "tap button:buy\nwait 0.5\ndrag cell:2 cell:0\nwait 0.5\nsnapshot merged\ntap button:buy\nwait "
           "0.5\n"
           "tap button:start\nwait 0.5\nsnapshot started\nsteer 0 1 25\nwait 3\nsnapshot won\n"
           "tap button:continue\nwait 1\ntap button:tap_to_play\nwait 0.5\nsnapshot next\ntap button:buy\n"
           "wait 0.5\nsnapshot boughtNext\n";
    RunResult run = RunHorde({"--headless", "--seed", "1", "--prefs", (dir / "prefs.sqlite3").string(),
                              "--log", (dir / "log.txt").string(), "--script",
                              (dir / "first.script").string(), "--snapshot", (dir / "end.json").string()},
                             dir);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    auto at = [&](const char* name) {
        return nlohmann::json::parse(ReadFile(dir / (std::string(name) + ".json")));
    };
    const nlohmann::json e = nullptr;
    // Set-up tops the money up to 100; both tutorial purchases cost 100; the merge grants up to 150.
    EXPECT_EQ(at("setup")["money"], 100);
    EXPECT_EQ(at("merged")["money"], 150);
    EXPECT_EQ(at("merged")["cells"][0]["type"], 1) << "the two Weak merged into an Average in cell 0";
    // 100 - 100 = 0 after the first purchase, raised to 150 by the merge, then 150 - 100 = 50.
    EXPECT_EQ(at("started")["money"], 50);
    EXPECT_EQ(at("started")["squad"], nlohmann::json::array({1, 0}));
    EXPECT_FALSE(at("setup")["tutorial"]["done"]);
    EXPECT_TRUE(at("started")["tutorial"]["done"]) << "saved as done when the level starts";
    EXPECT_EQ(at("won")["level"]["state"], "won");
    // The unit started with two, so anything above that was gained on the way.
    EXPECT_GT(at("won")["squad"].size(), 2u) << "the humans ahead were turned";

    std::vector<std::string> funnel;
    std::istringstream log(ReadFile(dir / "log.txt"));
    for (std::string line; std::getline(log, line);) {
        const size_t at = line.find("Analytics - Funnel: ");
        // 20 is the length of the searched marker, including its last space, and has to change
        // along with it. The rest of the line is kept whole, so text added after the step name
        // would fail the comparison.
        if (at != std::string::npos) funnel.push_back(line.substr(at + 20));
    }
    // Comparing the whole list also catches a step that is reported twice, out of order or in the
    // second level.
    EXPECT_EQ(funnel, (std::vector<std::string>{"BuyFirstZombie", "MergeZombies", "StartFirstLevel",
                                                "AttackCivilians"}));
    EXPECT_EQ(StoredInt("DataValue TutorialState"), 1);
    // Two purchases in the tutorial and one in the next level.
    EXPECT_EQ(StoredInt("DataValue BuyButtonPressedCount"), 3);

    // The next level has no tutorial and counts the two tutorial purchases: 50 + 50 * 2 * 0.25 = 75.
    EXPECT_EQ(at("next")["level"]["name"], "Level_2");
    // Checked as a difference because the balance at the start of this level depends on what the
    // first one paid.
    EXPECT_EQ(at("boughtNext")["money"].get<int>(), at("next")["money"].get<int>() - 75);
}

}  // namespace
}  // namespace horde
