/*
 * Checks the tools that play levels without a person and judge the outcome. Recorded touches are
 * written as a script and played back, and the steering bot is driven by a scripted sight. Balance
 * runs are parsed, summarised into one row per level and player, taken through CSV and held
 * against the curve's rules. The last test applies the same rules to the table in the README, so a
 * change to a rule can fail there as well as on the made-up curves.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/Balance.h"
#include "app/ScenarioScript.h"
#include "app/ScriptRecorder.h"

namespace horde {
namespace {

using Frame = std::optional<TouchSample>;

// A frame with the finger down at this point; an empty optional is a frame with no finger.
Frame D(float x, float y) {
    return TouchSample{true, x, y};
}

// Plays a script's text as the runner does and returns the finger of each frame.
std::vector<Frame> Replay(const std::string& text) {
    // The parser returns either an error or the commands. An error is recorded as a failure with
    // the script's text, and the empty result then also fails the caller's comparison.
    auto parsed = ParseScenarioScript(text, "rec.txt");
    if (auto* error = std::get_if<ScriptError>(&parsed)) {
        ADD_FAILURE() << error->message << "\n" << text;
        return {};
    }
    ScriptPlayer player(std::get<std::vector<ScriptCommand>>(parsed), "rec.txt");
    // The cap of 100000 frames stops a script that never finishes from hanging the test.
    std::vector<Frame> frames;
    // No target can be resolved here, so a recording has to replay from plain screen points alone.
    const ScriptPlayer::Resolver none = [](const ScriptTarget&) { return std::nullopt; };
    while (!player.Finished() && frames.size() < 100000) frames.push_back(player.Step(1.0f / 60, none, {}));
    return frames;
}

TEST(ScriptRecorderTest, WhatItWritesReplaysFrameByFrameToTheSameFinger) {
    const Frame none = std::nullopt;
    const std::vector<Frame> cases[] = {
        // idle, a tap, idle, a drag with held frames, a release on the last frame
        {none, none, D(100, 200), none, none, none, D(10.25f, 20.5f), D(10.25f, 20.5f), D(11.1234567f, 25),
         D(11.1234567f, 25), D(30, 40), none},
        // starts with the finger down and ends with it held
        {D(540, 960), D(690, 960), D(690, 960), D(690, 960)},
        // points on the screen's very edges, and one slid off it, which is kept at the edge
        {D(0, 0), D(1080, 1920), none, D(0.000012f, 1919.99988f)},
        {none},
    };
    for (const auto& frames : cases) {
        ScriptRecorder recorder;
        for (const Frame& f : frames) recorder.Frame(f);
        const std::string text = recorder.Text(7);
        SCOPED_TRACE(text);
        EXPECT_NE(text.find("--seed 7"), std::string::npos);
        // The comparison is exact, so the text must carry enough digits to give back the same
        // floats, such as 11.1234567f, and must keep the idle frames and the length of each hold.
        EXPECT_EQ(Replay(text), frames);
        EXPECT_EQ(recorder.frames(), frames.size());
    }
    // A point off the screen is clamped on each axis by itself: (-20, 2000) comes back as (0,
    // 1920).
    ScriptRecorder off;
    off.Frame(D(-20, 2000));
    off.Frame(std::nullopt);
    EXPECT_EQ(Replay(off.Text(1)), (std::vector<Frame>{D(0, 1920), std::nullopt}));
}

// The joystick direction of each held frame of a steering bot whose sight says `wanted(look)`.
std::vector<std::array<float, 2>> Steering(AutoPlayer bot, int frames,
                                           const std::function<std::array<float, 2>(int)>& wanted) {
    // The bot is taken by value, so each call starts from a fresh player and runs can be compared.
    const ScriptPlayer::Resolver none = [](const ScriptTarget&) { return std::nullopt; };
    int looks = 0;
    const AutoPlayer::Steerer steer = [&]() -> std::optional<std::array<float, 2>> {
        // The sight is told how many times it has been asked, not the frame number, because the
        // bot decides when to look.
        return wanted(looks++);
    };
    std::vector<std::array<float, 2>> out;
    for (int i = 0; i < frames; ++i) {
        const auto s = bot.Step(none, {}, steer);
        // This undoes the joystick mapping: the centre (540, 960) becomes (0, 0), and a finger
        // moved right by the full reach becomes (1, 0). Frames without a finger add nothing to the
        // result.
        if (s)
            out.push_back({(s->x - 540) / AutoPlayer::kSteerReach, (s->y - 960) / AutoPlayer::kSteerReach});
    }
    return out;
}

TEST(AutoPlayerStyleTest, ASlowPlayerTurnsLateAnInexactOneTurnsOffAndACarelessOneNotAtAll) {
    const int frames = 20 * AutoPlayer::kSteerLookFrames;
    // The sight turns right at the fifth look and stays so.
    auto rightFromFive = [](int look) {
        return look < 5 ? std::array<float, 2>{0, 1} : std::array<float, 2>{1, 0};
    };
    // Gives the index of the first held frame pointing clearly right, or -1 if there is none.
    auto firstRight = [&](const std::vector<std::array<float, 2>>& dirs) {
        for (std::size_t i = 0; i < dirs.size(); ++i)
            if (dirs[i][0] > 0.9f) return static_cast<int>(i);
        return -1;
    };
    const int atOnce = firstRight(Steering(AutoPlayer(), frames, rightFromFive));
    // Rules out both -1, never turning, and 0, being turned from the start; either would make the
    // comparison below meaningless.
    ASSERT_GT(atOnce, 0);
    AutoPlayer::Style slow;
    slow.reactionFrames = 3 * AutoPlayer::kSteerLookFrames;
    // The delay must be exact: a reaction time of three looks moves the turn by three times
    // `kSteerLookFrames`.
    EXPECT_EQ(firstRight(Steering(AutoPlayer(slow), frames, rightFromFive)), atOnce + slow.reactionFrames);

    AutoPlayer::Style careless;
    careless.steer = false;
    const auto straight = Steering(AutoPlayer(careless), frames, rightFromFive);
    // After the press at the joystick's centre, straight ahead for good.
    for (std::size_t i = 1; i < straight.size(); ++i) {
        const auto& d = straight[i];
        EXPECT_EQ(d[0], 0.0f);
        EXPECT_EQ(d[1], 1.0f);
    }

    AutoPlayer::Style inexact;
    inexact.aimJitterDegrees = 30;
    inexact.seed = 5;
    const auto ahead = [](int) { return std::array<float, 2>{0, 1}; };
    const auto jittered = Steering(AutoPlayer(inexact), frames, ahead);
    int off = 0;
    for (const auto& d : jittered) {
        // With x as the first argument the angle is measured from straight ahead, so (0, 1) is 0
        // degrees and (1, 0) is 90. The centred press, (0, 0), also gives 0 and passes.
        const double angle = std::atan2(d[0], d[1]) * 180 / 3.14159265358979;
        // The small excess over 30 allows for rounding in the float positions.
        EXPECT_LE(std::abs(angle), 30.001);
        if (std::abs(angle) > 1) ++off;
    }
    EXPECT_GT(off, static_cast<int>(jittered.size()) / 2);
    // The same seed aims the same way; another seed does not.
    EXPECT_EQ(Steering(AutoPlayer(inexact), frames, ahead), jittered);
    inexact.seed = 6;
    EXPECT_NE(Steering(AutoPlayer(inexact), frames, ahead), jittered);
}

TEST(BalanceTest, RunOutputIsReadBackAndBadLinesAreSkipped) {
    // A finished run reads as level, won flag, progress, money and seconds; a stuck one as level,
    // the word stuck and an optional progress. Four of the seven lines fit, so `results[2]` is
    // level 4 and `results[3]` level 5.
    const auto results = ParseBalanceOutput(
        "level 1: index 0 LEVEL 1 won progress 1 money 40\n"
        "balance 1 1 1 40 21.5\n"
        "balance 2 0 0.42 55 30\n"
        "balance 3 2 0.5 1 1\n"  // neither won nor lost
        "balance x 1 1 1 1\n"
        "balance 4 stuck\n"
        "balance 5 stuck 0.25\n");
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[3].progress, 0.25);
    EXPECT_TRUE(results[0].won);
    EXPECT_EQ(results[0].seconds, 21.5);
    EXPECT_FALSE(results[1].won);
    EXPECT_EQ(results[1].progress, 0.42);
    EXPECT_TRUE(results[2].stuck);
    EXPECT_EQ(results[2].level, 4);

    EXPECT_EQ(ParseBalanceRun("middling:1,4,20"),
              (std::pair{std::string("middling"), std::vector<int>{1, 4, 20}}));
    // In turn: no colon, no player name, no levels, a level below 1, a gap between commas and a
    // level that is no number.
    for (const char* bad : {"bot", ":1", "bot:", "bot:0", "bot:1,,2", "bot:x"})
        EXPECT_FALSE(ParseBalanceRun(bad)) << bad;
}

// The two flags after the level are won and stuck; a won run has progress 1.
BalanceResult Won(int level, double money = 10, double seconds = 20) {
    return {level, true, false, 1, money, seconds};
}
BalanceResult Lost(int level, double progress) {
    return {level, false, false, progress, 5, 15};
}

TEST(BalanceTest, RowsTakeMediansPerLevelAndPlayerAndSurviveTheCsv) {
    // The array's position gives the player: bot, careless, middling.
    std::array<std::vector<BalanceResult>, 3> results;
    results[0] = {Won(1, 10), Won(1, 30), Won(1, 20), Won(2), Lost(2, 0.6), Lost(2, 0.2)};
    results[1] = {Lost(1, 0.5), Won(1)};
    results[2] = {Won(1), {2, false, true, 0, 0, 0}};
    const auto rows = SummarizeBalance(results);
    // Rows go by level, then by player, and a pair without runs gets no row. The careless player
    // has no run on level 2, so there are five rows instead of six, and `rows[4]` is the middling
    // player's.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].player, "bot");
    EXPECT_EQ(rows[0].wins, 3);
    EXPECT_EQ(rows[0].medianMoney, 20);
    // Without a lost run there is no median, which is kept apart from a median of 0.
    EXPECT_FALSE(rows[0].medianLossProgress);
    EXPECT_EQ(rows[1].player, "careless");
    EXPECT_EQ(rows[1].medianLossProgress, 0.5);
    EXPECT_EQ(rows[3].level, 2);
    EXPECT_NEAR(rows[3].WinRate(), 1.0 / 3, 1e-9);
    // With an even count the median is the mean of the middle two: 0.2 and 0.6 give 0.4.
    EXPECT_NEAR(*rows[3].medianLossProgress, 0.4, 1e-9);
    EXPECT_EQ(rows[4].stuck, 1);
    EXPECT_EQ(rows[4].wins, 0);

    const auto back = ParseBalanceCsv(BalanceCsv(rows));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ((*back)[i].level, rows[i].level);
        EXPECT_EQ((*back)[i].player, rows[i].player);
        EXPECT_EQ((*back)[i].wins, rows[i].wins);
        EXPECT_EQ((*back)[i].medianLossProgress.has_value(), rows[i].medianLossProgress.has_value());
    }
    EXPECT_FALSE(ParseBalanceCsv("level,player\n1,bot\n"));
    // A stuck run still counts as a run, so this row shows one run and 0% won.
    EXPECT_NE(BalanceTable(rows).find("|     2 | middling |    1 |       0% |"), std::string::npos)
        << BalanceTable(rows);
}

// A table of `levels` levels: the bot wins `bot`, the careless player `careless(level)`, the middling one
// `middling(level)` out of 20.
std::vector<BalanceRow> Curve(
    int levels, const std::function<int(int)>& middling,
    const std::function<int(int)>& careless = [](int l) { return l < 4 ? 20 : 0; }, int bot = 20) {
    std::vector<BalanceRow> rows;
    for (int level = 1; level <= levels; ++level) {
        // Each row has 20 runs, so one win is worth 5%. The bot's rows carry no median loss
        // progress.
        rows.push_back({level, "bot", 20, bot, 0, std::nullopt, 0, 0});
        rows.push_back({level, "careless", 20, careless(level), 0, 0.5, 0, 0});
        rows.push_back({level, "middling", 20, middling(level), 0, 0.5, 0, 0});
    }
    return rows;
}

TEST(BalanceTest, TheCurveRulesCatchEachKindOfBadLevel) {
    // 100% falling by one win a level to 55% at level 20: sound.
    auto gentle = [](int level) { return level <= 1 ? 20 : 20 - (level - 1) * 9 / 19; };
    // The division is on integers, so wins fall in steps: level 3 still has 20, level 4 has 20 -
    // 27 / 19 = 19 and level 20 has 11, which is 55%.
    EXPECT_EQ(CheckBalanceCurve(Curve(20, gentle)), std::vector<std::string>{});
    struct Case {
        const char* name;
        std::vector<BalanceRow> rows;
        const char* says;
    };
    // Each curve is bent to break the rule whose message it looks for. The wall, for example,
    // drops level 10 from 16 wins to 4, and 15 bot wins of 20 read as 75%.
    const Case cases[] = {
        {"the bot loses too often",
         Curve(
             20, gentle, [](int l) { return l < 4 ? 20 : 0; }, 15),
         "the bot wins 75%"},
        {"the careless player wins level 6", Curve(20, gentle, [](int l) { return l < 4 || l == 6 ? 2 : 0; }),
         "level 6, careless"},
        {"a wall at level 10", Curve(20, [&](int l) { return l == 10 ? 4 : gentle(l); }),
         "level 10, middling"},
        {"the end is too hard", Curve(20, [](int l) { return l <= 2 ? 20 : 4; }), "over the last five"},
        {"the end is too easy", Curve(20, [](int) { return 20; }), "over the last five"},
        {"a hard start", Curve(20, [&](int l) { return l == 1 ? 18 : gentle(l); }), "100% at the start"},
        {"a level nobody wins",
         Curve(
             5, [](int) { return 0; }, [](int) { return 0; }, 0),
         "never won"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto broken = CheckBalanceCurve(c.rows);
        ASSERT_FALSE(broken.empty());
        bool found = false;
        // One matching line is enough, since a bent curve may break other rules too.
        for (const std::string& line : broken) found = found || line.find(c.says) != std::string::npos;
        EXPECT_TRUE(found) << ::testing::PrintToString(broken);
    }
}

}  // namespace
}  // namespace horde

namespace horde {
namespace {

// The balance table the README shows for the shipped levels: 20 seeds for every level and player, and the
// curve's rules hold on it. A level added or changed without a new table fails here.
TEST(ShippedBalanceTableTest, TheReadmeTableCoversEveryShippedLevelAndHoldsTheCurve) {
    std::ifstream readme(HORDE_README);
    ASSERT_TRUE(readme) << HORDE_README;
    std::vector<BalanceRow> rows;
    bool inSection = false;
    for (std::string line; std::getline(readme, line);) {
        // Any line starting with # switches the section on or off, so the table must come before
        // the next heading, even a deeper one.
        if (line.starts_with("#")) inSection = line == "### Balance";
        if (!inSection || !line.starts_with("|") || line.find("---") != std::string::npos) continue;
        std::vector<std::string> cells;
        // The leading bar is dropped so that it makes no empty first cell; the closing bar makes
        // none either, as `getline` finds nothing after it.
        std::stringstream split(line.substr(1));
        for (std::string cell; std::getline(split, cell, '|');) {
            // For a blank cell the search returns `npos`, which erases the whole cell; the next
            // line then adds one to `npos`, wraps to 0 and erases from the start.
            cell.erase(0, cell.find_first_not_of(' '));
            cell.erase(cell.find_last_not_of(' ') + 1);
            cells.push_back(cell);
        }
        // Skips the header row and rows that do not have exactly eight columns.
        if (cells.size() != 8 || cells[0] == "level") continue;
        BalanceRow row;
        row.level = std::stoi(cells[0]);
        row.player = cells[1];
        row.runs = std::stoi(cells[2]);
        // The table gives a percentage, which `stod` reads up to the % sign. Wins are worked back
        // from it: 55% of 20 runs is 11. Rounding keeps a product just under a whole number from
        // losing a win.
        row.wins = static_cast<int>(std::lround(std::stod(cells[3]) / 100.0 * row.runs));
        row.stuck = std::stoi(cells[7]);
        rows.push_back(row);
    }
    std::ifstream list(std::string(HORDE_DEFAULT_CONTENT_DIR) + "/settings/PrefabsContainer.json");
    const int levels = static_cast<int>(nlohmann::json::parse(list)["levels"].size());
    // Stops here on a missing or extra row, because the loop below derives level and player from
    // the row's position.
    ASSERT_EQ(rows.size(), static_cast<size_t>(3 * levels));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Three rows make a level: row 4 is level 4 / 3 + 1 = 2 and player 4 % 3 = 1.
        EXPECT_EQ(rows[i].level, static_cast<int>(i / 3) + 1);
        EXPECT_EQ(rows[i].player, kBalancePlayers[i % 3]);
        EXPECT_EQ(rows[i].runs, 20);
    }
    EXPECT_EQ(CheckBalanceCurve(rows), std::vector<std::string>{});
}

}  // namespace
}  // namespace horde
