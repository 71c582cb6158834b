/*
 * Runs the game's command-line tools as a separate process: the content check, recording with
 * replay, and the balance table. Each test passes its arguments to Run and compares the exit
 * status, the captured output and the files written. The captured output has the same two file
 * names for every run, so a test reads it before it starts the next one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/RunGame.h"

namespace horde {
namespace {

namespace fs = std::filesystem;
using e2e::ReadFile;

// Holds the output of the latest run in the test's folder, where Lines can split it for checks by
// line.
class PlayTestToolsRunTest : public e2e::FolderTest {
protected:
    PlayTestToolsRunTest() : FolderTest("horde-tools") {}

    // Adds no arguments of its own: a test that needs a seed, a store or headless mode passes them
    // itself.
    int Run(const std::vector<std::string>& args) {
        return e2e::SpawnGame(args, dir / "stdout.txt", dir / "stderr.txt");
    }
    // A newline at the end of the file gives no extra empty entry, so the size is the number of
    // lines printed.
    std::vector<std::string> Lines(const fs::path& file) {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(file));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

TEST_F(PlayTestToolsRunTest, CheckContentListsEveryMistakeOfAFileAndPassesTheShippedFolder) {
    ASSERT_EQ(Run({"--check-content", HORDE_CONTENT_DIR}), 0) << ReadFile(dir / "stderr.txt");
    EXPECT_NE(ReadFile(dir / "stdout.txt").find("is sound"), std::string::npos);

    // The mistakes go into a copy, which leaves the shipped folder untouched for other tests.
    const fs::path content = dir / "content";
    fs::copy(HORDE_CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path level = content / "levels" / "Level_5.json";
    nlohmann::json json = nlohmann::json::parse(ReadFile(level));
    // Three different kinds of mistake: text for a number, two coordinates for a position, and an
    // unknown key. All must be reported in one pass, so the check may not stop at the first.
    json["components"][0]["_levelNumber"] = "five";
    json["children"][0]["position"] = {0, 1};
    json["children"][1]["bogus"] = true;
    std::ofstream(level) << json.dump(2);
    // The folder goes after the flag, or comes from --content.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--check-content", content.string()},
          {"--content", content.string(), "--check-content"}}) {
        ASSERT_EQ(Run(args), 2);
        const std::vector<std::string> lines = Lines(dir / "stderr.txt");
        // One line for each of the three mistakes and a closing line with the total.
        ASSERT_EQ(lines.size(), 4u) << ReadFile(dir / "stderr.txt");
        const std::string file = level.lexically_normal().generic_string() + ": ";
        // rfind with start 0 can match only at the beginning, so this is a prefix test: file, then
        // the JSON path of the value, then the message.
        EXPECT_EQ(lines[0].rfind(file + "/components/0/_levelNumber: expected", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1].rfind(file + "/children/0/position: expected", 0), 0u) << lines[1];
        EXPECT_EQ(lines[2].rfind(file + "/children/1/bogus: unknown key", 0), 0u) << lines[2];
        EXPECT_NE(lines[3].find("3 errors"), std::string::npos) << lines[3];
    }
}

// A recorded session replays to the same end: the recording run is scripted here, as the window cannot be
// driven by a test, and what is recorded is what the game saw, whoever touched the screen.
TEST_F(PlayTestToolsRunTest, ARecordedSessionReplaysToTheSameSnapshot) {
    std::ofstream(dir / "play.script")
        << "wait 0.5\ntap button:policy_accept\nwait 0.5\ntap button:buy\nwait 0.5\ndrag cell:2 cell:0\n"
           "wait 0.5\ntap button:buy\nwait 0.5\ntap button:start\nwait 1\n"
           "steer 1 1 2\nsteer -1 0.5 1.5\ndown 300 500\nmove 320 700\nwait 0.4\nup\nsteer 0 1 4\n";
    // Each name gets its own store, deleted beforehand, so the recording and the replay both begin
    // as a fresh install. The lambda returns a value, which rules out ASSERT_EQ inside it; after a
    // failed run it goes on to parse the snapshot.
    auto run = [&](const std::string& script, const std::string& name, bool record) {
        fs::remove(dir / (name + ".sqlite3"));
        std::vector<std::string> args{"--headless",
                                      "--seed",
                                      "5",
                                      "--script",
                                      script,
                                      "--prefs",
                                      (dir / (name + ".sqlite3")).string(),
                                      "--snapshot",
                                      (dir / (name + ".json")).string()};
        if (record) args.insert(args.end(), {"--record", (dir / "recorded.script").string()});
        EXPECT_EQ(Run(args), 0) << ReadFile(dir / "stderr.txt");
        return nlohmann::json::parse(ReadFile(dir / (name + ".json")));
    };
    const nlohmann::json played = run((dir / "play.script").string(), "played", true);
    const std::string recorded = ReadFile(dir / "recorded.script");
    // The recording must name the seed it was played with; the replay passes the same one.
    ASSERT_NE(recorded.find("--seed 5"), std::string::npos) << recorded;
    const nlohmann::json replayed = run((dir / "recorded.script").string(), "replayed", false);
    // Compares the entire snapshot, so anything added to it that varies between equal runs would
    // break this test.
    EXPECT_EQ(replayed, played);
    // Two sessions stuck on the board would also be equal; this and the next check prove that the
    // horde really ran.
    EXPECT_TRUE(played["level"]["started"].get<bool>()) << "the session never got past the merge phase";
    EXPECT_GT(played["unit"]["anchor"][2].get<float>(), 1.0f) << "the horde never moved";
}

// A short run of the table: its first five levels, one seed, every player. It must hold the curve's rules
// that a few levels can show, and repeat exactly.
TEST_F(PlayTestToolsRunTest, AShortBalanceRunHoldsTheCurveAndRepeats) {
    auto run = [&](const std::string& csv) {
        EXPECT_EQ(Run({"--balance", "1", "--levels", "1,2,3,4,5", "--csv", (dir / csv).string()}), 0)
            << ReadFile(dir / "stderr.txt");
        return ReadFile(dir / csv);
    };
    const std::string csv = run("a.csv");
    // Read now, because the second run below reuses stdout.txt.
    const std::string table = ReadFile(dir / "stdout.txt");
    EXPECT_EQ(table.find("curve:"), std::string::npos) << table;
    const std::vector<std::string> lines = Lines(dir / "a.csv");
    // A header and 5 levels x 3 players x 1 seed = 15 rows.
    ASSERT_EQ(lines.size(), 16u) << csv;
    EXPECT_EQ(lines[0].rfind("level,player,runs,wins,", 0), 0u);
    // Columns are level, player, runs, wins: "4,careless,1,0," is one run of level 4 by the
    // careless player, without a win. The newline put before each row ties the match to the start
    // of a line.
    for (const char* row : {"1,bot,1,1,", "1,careless,1,1,", "1,middling,1,1,", "4,bot,1,1,",
                            "4,careless,1,0,", "5,bot,1,1,", "5,careless,1,0,", "5,middling,1,1,"})
        EXPECT_NE(csv.find(std::string("\n") + row), std::string::npos) << row << "\n" << csv;
    EXPECT_EQ(run("b.csv"), csv) << "the same seeds played a different table";

    // A level past the end of the list is refused with status 2, and the message gives the number
    // of levels.
    EXPECT_EQ(Run({"--balance", "1", "--levels", "21"}), 2);
    EXPECT_NE(ReadFile(dir / "stderr.txt").find("there are 20 levels"), std::string::npos);
}

}  // namespace
}  // namespace horde
