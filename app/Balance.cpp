/*
 * Plays the game's levels with three kinds of automatic player over many seeds, and turns the
 * outcomes into a table, a CSV and a list of broken difficulty rules. RunBalance checks the
 * content and paths first, then starts one child process per player and seed, with at most Jobs()
 * alive at once. Each child writes "balance ..." lines to its own file, and once no child is left
 * those files are parsed, grouped into rows per level and player, and printed. The text formats
 * are shared by both ends: ParseBalanceRun reads the argument Spawn builds, and ParseBalanceCsv
 * reads what BalanceCsv writes. CheckBalanceCurve relies on the row order SummarizeBalance
 * produces.
 */
#include "app/Balance.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/ArgumentText.h"
#include "app/OutputFiles.h"
#include "engine/content/ContentDatabase.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "game/ContentChecks.h"
#include "game/ContentTypes.h"
#include "game/flow/PrefabsContainer.h"

// POSIX leaves it to the program to declare this variable; Spawn hands it on so that each run
// inherits the parent's environment.
extern char** environ;

namespace horde {
namespace {

// Keeps empty parts: "a,,b" gives three parts, and an empty text gives one empty part, so the
// result always has an element 0. The parts are views into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t at = text.find(by);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// Takes its own copy because it sorts. An even count averages the two middle values, so {4, 1, 3,
// 2} gives 2.5; an empty list gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::string Fixed(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

// Rounds to a whole percent for display only, so 0.796 reads "80%"; comparisons must use the rate
// itself.
std::string Percent(double rate) {
    return Fixed(rate * 100, 0) + "%";
}

// The program itself, to run the table's games as processes of their own: the engine keeps one game per
// process.
std::string SelfPath() {
    // The error_code overload reports failure without throwing. A failure becomes an empty path,
    // which RunBalance tests before it starts anything.
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

// One child process: `player` is an index into kBalancePlayers, while `prefs` and `out` are paths
// that belong to this run alone, so parallel runs do not write over each other.
struct Job {
    int player = 0;
    std::uint64_t seed = 0;
    std::string prefs, out;
    pid_t pid = -1;
};

// Starts one run with an argument vector (no shell: the content path is passed as it is); its stdout goes to
// `job.out`, its stderr is dropped (a run's warnings are not the table's business; a failed run shows as
// missing results).
bool Spawn(const std::string& self, const RunOptions& options, const std::string& levels, Job& job) {
    // The strings must stay alive and unchanged until posix_spawn returns, because `argv` below
    // holds pointers into them. The player argument looks like "bot:1,2,3", the form
    // ParseBalanceRun reads.
    std::vector<std::string> args{self,
                                  "--headless",
                                  "--autoplay",
                                  "--balance-run",
                                  std::string(kBalancePlayers[job.player]) + ":" + levels,
                                  "--seed",
                                  std::to_string(job.seed),
                                  "--prefs",
                                  job.prefs,
                                  "--content",
                                  options.contentDir};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    // The argument vector has to end in a null pointer; that is how its length is known.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, job.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawn returns the error number directly instead of setting errno, so 0 means the child
    // was created. It says nothing about how the run itself ends.
    const int error = posix_spawn(&job.pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0;
}

int Jobs() {
    // A shared machine may ask for fewer than every core.
    if (const char* jobs = std::getenv("HORDE_JOBS"))
        if (const auto n = ParseWhole<std::uint64_t>(jobs); n && *n > 0 && *n < 1024)
            return static_cast<int>(*n);
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; at least one slot is needed or
    // RunBalance would start nothing.
    return cores ? static_cast<int>(cores) : 1;
}

}  // namespace

// The player of one --balance run, by the name the table uses.
std::optional<AutoPlayer::Style> BalanceStyle(std::string_view player, std::uint64_t seed) {
    AutoPlayer::Style style;
    // The multiplication spreads neighbouring seeds far apart, and unsigned overflow simply wraps.
    // Adding 1 turns seed 0 into 1.
    style.seed = seed * 0x9e3779b97f4a7c15ull + 1;
    if (player == kBalancePlayers[0]) return style;
    if (player == kBalancePlayers[1]) {
        style.steer = false;
        return style;
    }
    if (player == kBalancePlayers[2]) {
        style.reactionFrames = kMiddlingReactionFrames;
        style.aimJitterDegrees = kMiddlingAimJitterDegrees;
        return style;
    }
    return std::nullopt;
}

// "bot:1,2,3" gives "bot" and {1, 2, 3}. One bad level rejects the whole text, as does an empty
// player name. The name is not compared with kBalancePlayers here; BalanceStyle returns nullopt
// for an unknown one.
std::optional<std::pair<std::string, std::vector<int>>> ParseBalanceRun(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::vector<int> levels;
    for (std::string_view part : Split(text.substr(colon + 1), ',')) {
        const auto n = ParseWhole<std::uint64_t>(part);
        // The upper bound also keeps the cast to int below in range.
        if (!n || *n < 1 || *n > 100000) return std::nullopt;
        levels.push_back(static_cast<int>(*n));
    }
    return std::pair{std::string(text.substr(0, colon)), std::move(levels)};
}

std::vector<BalanceResult> ParseBalanceOutput(std::string_view text) {
    std::vector<BalanceResult> results;
    for (std::string_view line : Split(text, '\n')) {
        // Other output on the same stream is skipped; the 8 below is the length of this prefix.
        if (!line.starts_with("balance ")) continue;
        std::vector<std::string_view> f = Split(line.substr(8), ' ');
        BalanceResult r;
        const auto level = ParseWhole<std::uint64_t>(f[0]);
        if (!level) continue;
        r.level = static_cast<int>(*level);
        // The progress after "stuck" is optional and counts as 0 when absent or unreadable. `won`
        // keeps its default of false, so the level later counts as a loss.
        if ((f.size() == 2 || f.size() == 3) && f[1] == "stuck") {
            r.stuck = true;
            if (f.size() == 3) r.progress = ParseNumber(f[2]).value_or(0);
            results.push_back(r);
            continue;
        }
        // A line cut short or with extra fields is dropped rather than half read. "balance 3 1 1
        // 250 41.5" is level 3, won, progress 1, money 250, 41.5 seconds.
        if (f.size() != 5) continue;
        const auto progress = ParseNumber(f[2]), money = ParseNumber(f[3]), seconds = ParseNumber(f[4]);
        if ((f[1] != "0" && f[1] != "1") || !progress || !money || !seconds) continue;
        r.won = f[1] == "1";
        r.progress = *progress;
        r.money = *money;
        r.seconds = *seconds;
        results.push_back(r);
    }
    return results;
}

// Collects every level that appears for at least one player, then builds one row per level and
// player. For a win, a loss at 0.6 and a stuck run at 0.2, the row has 3 runs, 1 win, 1 stuck and
// a median loss progress of 0.4, while money and seconds come from the first two runs only.
std::vector<BalanceRow> SummarizeBalance(const std::array<std::vector<BalanceResult>, 3>& results) {
    std::vector<int> levels;
    for (const auto& player : results)
        for (const BalanceResult& r : player) levels.push_back(r.level);
    std::sort(levels.begin(), levels.end());
    // std::unique removes only adjacent duplicates, hence the sort before it.
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    std::vector<BalanceRow> rows;
    for (int level : levels)
        for (std::size_t p = 0; p < results.size(); ++p) {
            BalanceRow row;
            row.level = level;
            row.player = kBalancePlayers[p];
            std::vector<double> losses, money, seconds;
            for (const BalanceResult& r : results[p]) {
                if (r.level != level) continue;
                ++row.runs;
                if (r.won) ++row.wins;
                if (r.stuck) ++row.stuck;
                if (!r.won) losses.push_back(r.progress);
                // A stuck run has no final money or time, and its zeros would pull the medians
                // down.
                if (!r.stuck) {
                    money.push_back(r.money);
                    seconds.push_back(r.seconds);
                }
            }
            // A player with no result for this level gets no row, so callers cannot assume three
            // rows per level.
            if (row.runs == 0) continue;
            if (!losses.empty()) row.medianLossProgress = Median(losses);
            row.medianMoney = Median(money);
            row.medianSeconds = Median(seconds);
            rows.push_back(row);
        }
    return rows;
}

std::string BalanceTable(const std::vector<BalanceRow>& rows) {
    std::string text =
        "| level | player   | runs | win rate | progress at a loss | money  | seconds | stuck |\n"
        "|------:|----------|-----:|---------:|-------------------:|-------:|--------:|------:|\n";
    for (const BalanceRow& r : rows) {
        char line[256];
        // The strings made by Percent live until the end of this statement, so the pointers passed
        // here stay valid during the call. A level that was never lost shows "-".
        std::snprintf(line, sizeof line, "| %5d | %-8s | %4d | %8s | %18s | %6.0f | %7.1f | %5d |\n", r.level,
                      r.player.c_str(), r.runs, Percent(r.WinRate()).c_str(),
                      r.medianLossProgress ? Percent(*r.medianLossProgress).c_str() : "-", r.medianMoney,
                      r.medianSeconds, r.stuck);
        text += line;
    }
    return text;
}

std::string BalanceCsv(const std::vector<BalanceRow>& rows) {
    std::string text =
        "level,player,runs,wins,win_rate,median_loss_progress,median_money,median_seconds,stuck\n";
    // Fields are joined without quoting, so a player name must not contain a comma. A level that
    // was never lost leaves its progress field empty, which ParseBalanceCsv reads back as none.
    // Decimals are rounded, so medians may come back slightly changed.
    for (const BalanceRow& r : rows)
        text += std::to_string(r.level) + "," + r.player + "," + std::to_string(r.runs) + "," +
                std::to_string(r.wins) + "," + Fixed(r.WinRate(), 3) + "," +
                (r.medianLossProgress ? Fixed(*r.medianLossProgress, 3) : std::string()) + "," +
                Fixed(r.medianMoney, 0) + "," + Fixed(r.medianSeconds, 1) + "," + std::to_string(r.stuck) +
                "\n";
    return text;
}

std::optional<std::vector<BalanceRow>> ParseBalanceCsv(std::string_view text) {
    std::vector<std::string_view> lines = Split(text, '\n');
    // An empty table is just the header, so the expected line is taken from the writer itself,
    // less its final newline, which Split has removed.
    if (lines.empty() || lines[0] != BalanceCsv({}).substr(0, BalanceCsv({}).size() - 1)) return std::nullopt;
    std::vector<BalanceRow> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // The newline after the last row leaves an empty final part.
        if (lines[i].empty()) continue;
        const std::vector<std::string_view> f = Split(lines[i], ',');
        if (f.size() != 9) return std::nullopt;
        BalanceRow r;
        const auto level = ParseWhole<std::uint64_t>(f[0]), runs = ParseWhole<std::uint64_t>(f[2]),
                   wins = ParseWhole<std::uint64_t>(f[3]), stuck = ParseWhole<std::uint64_t>(f[8]);
        const auto money = ParseNumber(f[6]), seconds = ParseNumber(f[7]);
        // Field 4, the win rate, is not read: WinRate() works it out again from wins and runs.
        if (!level || !runs || !wins || !stuck || !money || !seconds || *wins > *runs) return std::nullopt;
        r.level = static_cast<int>(*level);
        r.player = std::string(f[1]);
        r.runs = static_cast<int>(*runs);
        r.wins = static_cast<int>(*wins);
        r.stuck = static_cast<int>(*stuck);
        if (!f[5].empty()) {
            const auto progress = ParseNumber(f[5]);
            if (!progress) return std::nullopt;
            r.medianLossProgress = *progress;
        }
        r.medianMoney = *money;
        r.medianSeconds = *seconds;
        rows.push_back(r);
    }
    return rows;
}

// Expects rows in ascending level order, as SummarizeBalance gives them, because neighbours in
// `middling` are treated as neighbouring levels. `middling` points into `rows`.
std::vector<std::string> CheckBalanceCurve(const std::vector<BalanceRow>& rows) {
    std::vector<std::string> broken;
    std::vector<const BalanceRow*> middling;
    std::vector<int> levels;
    for (const BalanceRow& r : rows) {
        const std::string at = "level " + std::to_string(r.level) + ", " + r.player + ": ";
        if (r.player == kBalancePlayers[0] && r.WinRate() < 0.8)
            broken.push_back(at + "the bot wins " + Percent(r.WinRate()) + ", expected at least 80%");
        if (r.player == kBalancePlayers[1] && r.level >= 4 && r.wins > 0)
            broken.push_back(at + "the careless player wins " + Percent(r.WinRate()) + ", expected never");
        if (r.player == kBalancePlayers[2]) middling.push_back(&r);
        if (std::find(levels.begin(), levels.end(), r.level) == levels.end()) levels.push_back(r.level);
    }
    for (int level : levels) {
        int wins = 0;
        for (const BalanceRow& r : rows)
            if (r.level == level) wins += r.wins;
        if (wins == 0) broken.push_back("level " + std::to_string(level) + ": never won by anyone");
    }
    if (middling.empty()) return broken;
    // This is the lowest level present, which need not be level 1 when only some levels were run.
    // A single loss there breaks the rule.
    if (middling.front()->WinRate() < 1)
        broken.push_back("level " + std::to_string(middling.front()->level) + ", middling: wins " +
                         Percent(middling.front()->WinRate()) + ", expected 100% at the start");
    // A wall: a level the middling player wins far less often than the levels on either side of it.
    for (std::size_t i = 1; i + 1 < middling.size(); ++i) {
        const double here = middling[i]->WinRate();
        // Both neighbours must be more than 0.3 higher: 0.4 between 0.8 and 0.75 is a wall, while
        // 0.4 between 0.8 and 0.6 is only a slope. The first and last levels lack a neighbour and
        // are not tested.
        if (here + 0.3 < middling[i - 1]->WinRate() && here + 0.3 < middling[i + 1]->WinRate())
            broken.push_back("level " + std::to_string(middling[i]->level) + ", middling: wins " +
                             Percent(here) + ", a wall between " + Percent(middling[i - 1]->WinRate()) +
                             " and " + Percent(middling[i + 1]->WinRate()));
    }
    // With fewer than ten levels the last five would reach into the first half, so the rule is not
    // applied.
    if (middling.size() >= 10) {
        double sum = 0;
        for (std::size_t i = middling.size() - 5; i < middling.size(); ++i) sum += middling[i]->WinRate();
        const double mean = sum / 5;
        // The small tolerance keeps a mean of exactly 40% or 70% from failing through
        // floating-point rounding.
        if (mean < 0.4 - 1e-9 || mean > 0.7 + 1e-9)
            broken.push_back("middling: wins " + Percent(mean) +
                             " over the last five levels, expected 40% to 70%");
    }
    return broken;
}

int RunBalance(const RunOptions& options) {
    RegisterAllContentTypes(ContentRegistry::Instance());
    ContentDatabase content;
    if (auto error = ContentLoader::LoadAll(options.contentDir, content)) {
        std::cerr << error->Line() << "\n";
        return 2;
    }
    if (auto error = CheckGameContent(content, options.contentDir)) {
        std::cerr << error->Line() << "\n";
        return 2;
    }
    const auto containers = content.Records<PrefabsContainer>();
    if (containers.empty()) {
        std::cerr << "horde: --balance: the content has no level list\n";
        return 2;
    }
    const int count = static_cast<int>(containers.front().second->Levels().size());
    std::vector<int> levels = options.balanceLevels;
    if (levels.empty())
        for (int i = 1; i <= count; ++i) levels.push_back(i);
    for (int level : levels)
        if (level > count) {
            std::cerr << "horde: --levels: there are " << count << " levels, got " << level << "\n";
            return 2;
        }
    std::string list;
    // Keeps the order of `levels`, since results are matched to it by position further down.
    for (int level : levels) list += (list.empty() ? "" : ",") + std::to_string(level);
    // Checked before any run starts, so a bad path does not cost a whole table's worth of games.
    if (auto problem =
            CheckOutputPaths({{"--csv", options.csvPath}}, RunInputs{"", options.contentDir, {}})) {
        std::cerr << *problem << "\n";
        return 2;
    }

    const std::string self = SelfPath();
    // mkdtemp writes the chosen name into this array, so it must be writable; `folder` points into
    // it.
    char folderTemplate[] = "/tmp/horde-balance-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (self.empty() || !folder) {
        std::cerr << "horde: --balance: cannot start the runs (no program path or temporary folder)\n";
        return 2;
    }
    std::vector<Job> jobs;
    for (int p = 0; p < static_cast<int>(kBalancePlayers.size()); ++p)
        for (int s = 1; s <= *options.balanceSeeds; ++s) {
            Job job;
            job.player = p;
            job.seed = static_cast<std::uint64_t>(s);
            const std::string stem =
                std::string(folder) + "/" + std::string(kBalancePlayers[p]) + "-" + std::to_string(s);
            job.prefs = stem + ".sqlite3";
            job.out = stem + ".out";
            jobs.push_back(job);
        }
    const int parallel = Jobs();
    std::size_t next = 0;
    int running = 0;
    bool failed = false;
    // Fills the free slots, then blocks until one child ends. After a failed start no more are
    // launched, but those already running are still waited for, so the folder is not removed while
    // they write to it.
    while (next < jobs.size() || running > 0) {
        while (!failed && running < parallel && next < jobs.size()) {
            if (!Spawn(self, options, list, jobs[next])) {
                std::cerr << "horde: --balance: cannot start a run\n";
                failed = true;
                break;
            }
            ++next;
            ++running;
        }
        // Reached when a start failed and no child is left; there is nothing to wait for.
        if (running == 0) break;
        int status = 0;
        // Any child frees a slot, whichever ends first. Its exit status is not examined: a failed
        // run shows through the results it lacks.
        if (waitpid(-1, &status, 0) > 0) --running;
    }

    std::array<std::vector<BalanceResult>, 3> results;
    for (const Job& job : jobs) {
        std::ifstream in(job.out);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<BalanceResult> got = ParseBalanceOutput(text.str());
        // A run that ended early (the bot gave up on a level) lost that level where it stood; the levels
        // after it were never reached and are left out.
        if (got.size() < levels.size()) {
            BalanceResult stuck;
            // With levels 1,2,3,4 and two results, index 2 marks level 3 as stuck. Its progress
            // stays 0.
            stuck.level = levels[got.size()];
            stuck.stuck = true;
            got.push_back(stuck);
        }
        results[static_cast<std::size_t>(job.player)].insert(
            results[static_cast<std::size_t>(job.player)].end(), got.begin(), got.end());
    }
    // Only now have all output files been read; this comes before the failure return so that the
    // folder goes either way.
    std::filesystem::remove_all(folder);
    if (failed) return 2;

    const std::vector<BalanceRow> rows = SummarizeBalance(results);
    std::cout << BalanceTable(rows);
    std::string error;
    if (!WriteFileReplacing(options.csvPath, BalanceCsv(rows), error)) {
        std::cerr << "horde: --csv: cannot write '" << PathForError(options.csvPath) << "' (" << error
                  << ")\n";
        return 2;
    }
    // Broken rules are reported on stdout but do not change the exit code, which stays 0.
    for (const std::string& line : CheckBalanceCurve(rows)) std::cout << "curve: " << line << "\n";
    return 0;
}

}  // namespace horde
