#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace horde {

// What one run of the program does, as the command line asked for it. Paths are kept as given (relative to
// the working directory); nothing here checks that they exist, the layer that opens each one does.
struct RunOptions {
    // No window; every frame is 1/60 s of game time.
    bool headless = false;
    // Preference store file; DefaultPrefsPath() when not given.
    std::string prefsPath;
    // Content folder (levels/, settings/, fonts); the repository's content/ when not given.
    std::string contentDir;
    // Extra copy of the engine log.
    std::optional<std::string> logPath;
    // Where the publisher and analytics layer writes its calls, one JSON object a line.
    std::optional<std::string> analyticsPath;
    // Seed of every random draw. Taken from the clock when not given; seedGiven says which.
    std::uint64_t seed = 0;
    bool seedGiven = false;
    // Scenario script that drives the touch screen.
    std::optional<std::string> scriptPath;
    // A bot plays; with `levels` it stops after that many level results.
    bool autoplay = false;
    std::optional<int> levels;
    // Stop after this much game time (seconds) or this many frames; with both, whichever comes first.
    std::optional<double> seconds;
    std::optional<std::uint64_t> frames;
    // State snapshot written at exit; scripted snapshots go to the same folder.
    std::optional<std::string> snapshotPath;
    // PNG of the last frame, written at exit (needs a window, real or under Xvfb).
    std::optional<std::string> screenshotPath;
    // Print a line per level result on stdout; set by FallBackToHeadless, not by a flag.
    bool printProgress = false;
    // --check-content [DIR]: check every content file of DIR (or of contentDir) and exit.
    bool checkContent = false;
    // Every touch of the run written there as a scenario script, for --script to replay.
    std::optional<std::string> recordPath;
    // --balance N: play the levels with N seeds for each of the three players and print the table.
    std::optional<int> balanceSeeds;
    // Levels of --balance (1-based positions in the level list, in play order); empty for all of them.
    std::vector<int> balanceLevels;
    // Where --balance writes its table as CSV.
    std::string csvPath = "balance.csv";
    // One run of a --balance table (set by --balance for its own processes): the player and the levels.
    std::optional<std::string> balanceRun;
};

// Why the program ends before running: --help (usage text, exit status 0, for stdout) or a bad argument (one
// line starting "horde: ", exit status 2, for stderr). The caller prints `message` and exits with
// `exitStatus`.
struct CommandLineError {
    std::string message;
    int exitStatus = 2;
};

// Parses the program's arguments (argv[0] is the program and is skipped). Never prints and never exits.
std::variant<RunOptions, CommandLineError> ParseCommandLine(int argc, const char* const* argv);

// The preference store's default place: $XDG_DATA_HOME/horde/prefs.sqlite3 when XDG_DATA_HOME is an absolute
// path, else $HOME/.local/share/horde/prefs.sqlite3 (HOME from the password database when unset), else a path
// relative to the working directory.
std::string DefaultPrefsPath();
// Same, reading variables through `getEnv` (returns nullptr for an unset variable), so tests need not touch
// the process environment.
std::string DefaultPrefsPath(const std::function<const char*(const char*)>& getEnv);

// Windowed play was asked for (no --headless) but there is no display to open a window on: run headless and
// print progress instead. When nothing else drives the touch screen (no script, no bot), the bot plays three
// levels, as `--headless --autoplay --levels 3` would.
void FallBackToHeadless(RunOptions& options);

}  // namespace horde
