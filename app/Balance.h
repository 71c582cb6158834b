#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/AutoPlayer.h"
#include "app/CommandLine.h"

namespace horde {

// The three players of a balance table: the bot at its best; a careless player who holds straight ahead and
// merges only what the first level taught; a middling one, the bot slower to react and less exact.
inline constexpr std::array<std::string_view, 3> kBalancePlayers{"bot", "careless", "middling"};
inline constexpr int kMiddlingReactionFrames = 36;
inline constexpr float kMiddlingAimJitterDegrees = 60;

// How `player` (one of kBalancePlayers) plays with `seed`; nullopt for another name.
std::optional<AutoPlayer::Style> BalanceStyle(std::string_view player, std::uint64_t seed);

// "PLAYER:1,2,3": the player and the levels (1-based, in play order) of one run.
std::optional<std::pair<std::string, std::vector<int>>> ParseBalanceRun(std::string_view text);

// One level result of one run, as a run prints it ("balance LEVEL WON PROGRESS MONEY SECONDS"); a level
// that ended in no result at all ("balance LEVEL stuck") counts as lost where it stood.
struct BalanceResult {
    int level = 0;
    bool won = false;
    bool stuck = false;
    double progress = 0;
    double money = 0;
    double seconds = 0;
};
std::vector<BalanceResult> ParseBalanceOutput(std::string_view text);

// One row of the table: a level and a player over all seeds.
struct BalanceRow {
    int level = 0;
    std::string player;
    int runs = 0;
    int wins = 0;
    int stuck = 0;
    std::optional<double> medianLossProgress;  // none when the level was never lost
    double medianMoney = 0;
    double medianSeconds = 0;
    double WinRate() const { return runs ? static_cast<double>(wins) / runs : 0; }
};
// Rows by level, then in the order of kBalancePlayers; `results[p]` are player p's results of every seed.
std::vector<BalanceRow> SummarizeBalance(const std::array<std::vector<BalanceResult>, 3>& results);
std::string BalanceTable(const std::vector<BalanceRow>& rows);
std::string BalanceCsv(const std::vector<BalanceRow>& rows);
// Reads back what BalanceCsv wrote (the header line first); nullopt for anything else.
std::optional<std::vector<BalanceRow>> ParseBalanceCsv(std::string_view text);

// What the table's curve must show, one line per broken rule (empty: the curve holds). The rules: the bot
// wins every level at least 80% of the time; the middling player starts at 100% and ends, over the last five
// levels, between 40% and 70% without a steep fall between neighbours; the careless player loses every level
// from the fourth on; every level is won by someone.
std::vector<std::string> CheckBalanceCurve(const std::vector<BalanceRow>& rows);

// --balance N: runs every (player, seed) as a headless process of this program, as many at once as there
// are cores, prints the table and writes the CSV. 0, or 2 with one line.
int RunBalance(const RunOptions& options);

}  // namespace horde
