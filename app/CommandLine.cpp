/*
 * Turns the argument vector into a RunOptions, or into the message and exit status to end with.
 * --check-content is lifted out by hand, a first pass refuses `=` forms that CLI11 would accept or
 * misread, and CLI11 then splits the rest into the lists held by Flags. Those texts are checked
 * before they are converted and copied into the options, so later conversions can rely on them. A
 * --balance run leaves early with options of its own. The default store path and the switch to
 * headless play are worked out here too.
 */
#include "app/CommandLine.h"

#include "app/ArgumentText.h"

#include <pwd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <array>
#include <cassert>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

#ifndef HORDE_DEFAULT_CONTENT_DIR
// Used when the build names no folder; being relative, it is looked up from the working directory.
#define HORDE_DEFAULT_CONTENT_DIR "content"
#endif

namespace horde {
namespace {

constexpr int kBadArguments = 2;

// Adds the program's prefix, so callers pass only the flag and the complaint.
CommandLineError Bad(std::string line) {
    return CommandLineError{"horde: " + std::move(line), kBadArguments};
}

// Tells a number that is too large from text that is no number, once ParseWhole has refused it:
// 99999999999999999999 is all digits and gets the message with the range, 12x gets the plain one.
bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A flag that takes a value. Values are collected as given so that each flag can say in its own words what it
// expected; CLI11 only splits the arguments.
enum class ValueKind { Path, Folder, Whole, Seconds };

// One row per flag: what CLI11 needs to declare it and print its help, and where the parse leaves
// what it found. The kind picks both the check and the wording of the error.
struct ValueFlag {
    const char* name;  // without the leading "--"
    ValueKind kind;
    const char* typeName;
    const char* help;
    // Empty when the flag was not given. Every occurrence is kept, so that a repeated flag can be
    // refused by name later.
    std::vector<std::string> values;
};

// Gives the middle of an error line, before ", got ...". With no default label, a compiler can
// warn when a new kind is not handled here.
const char* Expected(ValueKind kind) {
    switch (kind) {
        case ValueKind::Path:
            return "expected a path";
        case ValueKind::Folder:
            return "expected a folder";
        case ValueKind::Whole:
            return "expected a whole number >= 0";
        case ValueKind::Seconds:
            return "expected a number of seconds >= 0";
    }
    return "expected a value";
}

// The array is both the list of options registered with CLI11 and the place their values land.
// CLI11 holds references to the vectors inside, so the object must not move or die before the
// parse has run. A new value flag needs a row here, a larger array size and a lookup in
// ParseCommandLine.
struct Flags {
    bool headless = false;
    bool autoplay = false;
    std::array<ValueFlag, 15> values{{
        {"prefs",
         ValueKind::Path,
         "PATH",
         "preference store file (default: $XDG_DATA_HOME/horde/prefs.sqlite3)",
         {}},
        {"content", ValueKind::Folder, "DIR", "content folder (default: the repository's content/)", {}},
        {"log", ValueKind::Path, "PATH", "also write the engine log there", {}},
        {"analytics", ValueKind::Path, "PATH", "write the analytics calls there, one JSON object a line", {}},
        {"seed", ValueKind::Whole, "N", "seed of every random draw (default: from the clock)", {}},
        {"script", ValueKind::Path, "PATH", "drive the touch screen from a scenario script", {}},
        {"levels",
         ValueKind::Whole,
         "N",
         "with --autoplay: stop after N level results; with --balance: all or a list such as 1,4,7",
         {}},
        {"seconds", ValueKind::Seconds, "S", "stop after S seconds of game time", {}},
        {"frames", ValueKind::Whole, "N", "stop after N frames", {}},
        {"snapshot", ValueKind::Path, "PATH", "at exit, write the state snapshot there", {}},
        {"screenshot",
         ValueKind::Path,
         "PATH",
         "at exit, write a PNG of the last frame there (needs a window)",
         {}},
        {"record", ValueKind::Path, "PATH", "write every touch there as a scenario script for --script", {}},
        {"balance",
         ValueKind::Whole,
         "N",
         "play every level headless with N seeds for three players; print the table, write --csv",
         {}},
        {"csv", ValueKind::Path, "PATH", "where --balance writes its table (default: balance.csv)", {}},
        {"balance-run",
         ValueKind::Path,
         "PLAYER:LEVELS",
         "one run of a --balance table (used by --balance)",
         {}},
    }};

    // Takes the name without its dashes. A name with no row is a programming error: it asserts,
    // and where asserts are compiled out the first row is returned.
    const ValueFlag& Value(std::string_view name) const {
        for (const ValueFlag& flag : values)
            if (name == flag.name) return flag;
        assert(false && "Flags::Value: add the flag to Flags::values");
        return values.front();
    }
};

// Compares only what stands between "--" and the first '=', so --log and --log=x both count while
// --mylog does not.
bool IsOurFlag(std::string_view arg, const Flags& flags) {
    if (arg.substr(0, 2) != "--") return false;
    arg.remove_prefix(2);
    arg = arg.substr(0, arg.find('='));
    if (arg == "headless" || arg == "autoplay" || arg == "help") return true;
    for (const ValueFlag& flag : flags.values)
        if (arg == flag.name) return true;
    return false;
}

// Turns CLI11's complaint about a flag into our one line, naming the flag and what it expected.
CommandLineError Mismatch(const CLI::ParseError& error, const Flags& flags) {
    // The match is on the wording of CLI11's messages: a complaint about a value flag is expected
    // to start with "--name:", one about a switch with "name was given". Anything worded otherwise
    // falls through to the end and is passed on as CLI11 wrote it.
    const std::string_view what = error.what();
    for (const ValueFlag& flag : flags.values) {
        // The colon keeps --balance from matching a message about --balance-run.
        const std::string prefix = std::string("--") + flag.name + ":";
        if (what.substr(0, prefix.size()) == prefix)
            return Bad(std::string("--") + flag.name + ": " + Expected(flag.kind) + ", got nothing");
    }
    for (const char* name : {"headless", "autoplay"}) {
        const std::string prefix = std::string(name) + " was given";
        if (what.substr(0, prefix.size()) == prefix)
            return Bad(std::string("--") + name + ": takes no value");
    }
    // An error must fit on one line. Without a line break, find gives npos and the whole text is
    // kept.
    std::string line(what.substr(0, what.find('\n')));
    return Bad(line);
}

std::uint64_t SeedFromClock() {
    // The program's edge, not game logic: the clock only picks the seed, which the run then reports.
    auto x = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    // splitmix64 finaliser, so runs started a moment apart get unrelated seeds.
    x += 0x9e3779b97f4a7c15ull;
    // Each step can be undone modulo 2^64 (xor with a shifted copy, multiplication by an odd
    // number), so two different clock readings cannot end in the same seed.
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

// Returns at the first problem, so the order of the stages decides which one is reported:
// --check-content, `=` forms, CLI11's own errors, unknown arguments, bad values, then flags that
// do not go together.
std::variant<RunOptions, CommandLineError> ParseCommandLine(int argc, const char* const* argv) {
    // execve allows an empty argument vector; treat it as a bare run.
    static const char* const kBare[] = {"horde", nullptr};
    if (argc < 1 || argv == nullptr) {
        argc = 1;
        argv = kBare;
    }
    // --check-content takes its folder only when one follows, which CLI11 cannot say; it is taken out here.
    bool checkContent = false;
    std::optional<std::string> checkDir;
    // Holds the caller's pointers and copies no text. argv is pointed at this vector below, so it
    // must stay unchanged until the parse is over.
    std::vector<const char*> kept;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        if (i > 0 && arg == "--check-content") {
            if (checkContent) return Bad("--check-content: given more than once");
            checkContent = true;
            // The next argument is the folder unless it is empty or starts with '-':
            // "--check-content data" takes data, while "--check-content --seed 1" takes nothing
            // and leaves the folder to --content or its default. A folder whose name starts with
            // '-' needs the `=` form.
            if (i + 1 < argc && argv[i + 1] && argv[i + 1][0] != '-' && argv[i + 1][0] != '\0')
                checkDir = argv[++i];
            continue;
        }
        if (i > 0 && arg.starts_with("--check-content=")) {
            if (checkContent) return Bad("--check-content: given more than once");
            checkContent = true;
            // 16 is the length of "--check-content=", equals sign included.
            checkDir = std::string(arg.substr(16));
            if (checkDir->empty()) return Bad("--check-content: expected a folder, got ''");
            continue;
        }
        kept.push_back(argv[i]);
    }
    // Restores the null entry that ends an argument vector; argc does not count it.
    kept.push_back(nullptr);
    argc = static_cast<int>(kept.size()) - 1;
    argv = kept.data();
    Flags flags;
    // Read before CLI11, which accepts "--headless=true" (but not "=1") and reads "--frames=" as asking for
    // the next argument ("--frames= 3").
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i] ? argv[i] : "";
        // CLI11 treats what follows a bare "--" as positional, so an '=' there belongs to no flag.
        if (arg == "--") break;
        const std::size_t equals = arg.find('=');
        if (arg.substr(0, 2) != "--" || equals == std::string_view::npos) continue;
        // For "--seed=7" the '=' is at 6, so the name is the 4 characters from 2 on: "seed".
        const std::string_view name = arg.substr(2, equals - 2);
        if (name == "headless" || name == "autoplay" || name == "help")
            return Bad("--" + std::string(name) + ": takes no value");
        // Only our own flags are refused here; an unknown one such as "--foo=" goes on to be
        // reported as unknown.
        if (equals + 1 == arg.size())
            for (const ValueFlag& flag : flags.values)
                if (name == flag.name)
                    return Bad("--" + std::string(name) + ": " + Expected(flag.kind) + ", got ''");
    }
    CLI::App app{"Horde: buy and merge infested, then steer the horde through the level.", "horde"};
    app.set_help_flag("--help", "print this usage and exit");
    app.footer("Without flags: play in a window; with no display, as --headless --autoplay --levels 3.");
    // Unknown arguments are reported by us, one at a time, in the order given.
    app.allow_extras();
    app.add_flag("--headless", flags.headless, "no window; every frame is 1/60 s of game time")
        ->disable_flag_override();
    app.add_flag("--autoplay", flags.autoplay, "a bot plays; see --levels")->disable_flag_override();
    // The loop variable must be a reference: CLI11 writes into flag.values during the parse, after
    // this loop has ended. Each occurrence takes exactly one argument, and TakeAll keeps them all,
    // so a repeat reaches our own check.
    for (ValueFlag& flag : flags.values) {
        app.add_option(std::string("--") + flag.name, flag.values, flag.help)
            ->type_name(flag.typeName)
            ->expected(1)
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    }

    // CLI11 reports --help as an exception as well. CallForHelp derives from ParseError, so it has
    // to be caught first or the usage text would come out as an error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return CommandLineError{app.help(), 0};
    } catch (const CLI::ParseError& error) {
        return Mismatch(error, flags);
    }

    // The program takes no positional arguments, so any leftover is an error; only the first is
    // named.
    const std::vector<std::string> extras = app.remaining();
    if (!extras.empty()) {
        const std::string& first = extras.front();
        if (!first.empty() && first[0] == '-')
            return Bad("unknown option " + QuoteForError(first) + " (see --help)");
        return Bad("unexpected argument " + QuoteForError(first) + " (see --help)");
    }

    RunOptions options;
    options.headless = flags.headless;
    options.autoplay = flags.autoplay;
    // Checks every given flag before its value is used, so the lookups below need not report bad
    // text again.
    for (const ValueFlag& flag : flags.values) {
        if (flag.values.empty()) continue;
        const std::string dashed = std::string("--") + flag.name;
        if (flag.values.size() > 1) return Bad(dashed + ": given more than once");
        const std::string& value = flag.values.front();
        switch (flag.kind) {
            case ValueKind::Path:
            case ValueKind::Folder:
                if (value.empty()) return Bad(dashed + ": " + Expected(flag.kind) + ", got ''");
                // CLI11 hands the next argument over as the value, so "--log --headless" would log to a file
                // named "--headless".
                if (IsOurFlag(value, flags))
                    return Bad(dashed + ": " + Expected(flag.kind) + ", got the option " +
                               QuoteForError(value));
                break;
            case ValueKind::Whole:
                // --balance takes a list of levels, read below.
                if (flag.name == std::string_view("levels") && !flags.Value("balance").values.empty()) break;
                if (!ParseWhole<std::uint64_t>(value)) {
                    if (AllDigits(value))
                        return Bad(dashed + ": expected a whole number from 0 to " +
                                   std::to_string(std::numeric_limits<std::uint64_t>::max()) + ", got " +
                                   QuoteForError(value));
                    return Bad(dashed + ": " + Expected(flag.kind) + ", got " + QuoteForError(value));
                }
                break;
            case ValueKind::Seconds:
                if (!ParseSeconds(value))
                    return Bad(dashed + ": " + Expected(flag.kind) + ", got " + QuoteForError(value));
                break;
        }
    }

    // Returns a flag's raw text whatever its kind; --balance reads --levels through it, as a list.
    auto path = [&](std::string_view name) -> std::optional<std::string> {
        const ValueFlag& flag = flags.Value(name);
        if (flag.values.empty()) return std::nullopt;
        return flag.values.front();
    };
    // An empty result means the flag was not given, since the loop above has refused text that
    // does not parse. The exception, --levels next to --balance, is not read through here.
    auto whole = [&](std::string_view name) -> std::optional<std::uint64_t> {
        const ValueFlag& flag = flags.Value(name);
        if (flag.values.empty()) return std::nullopt;
        return ParseWhole<std::uint64_t>(flag.values.front());
    };

    options.prefsPath = path("prefs").value_or(DefaultPrefsPath());
    options.contentDir = path("content").value_or(HORDE_DEFAULT_CONTENT_DIR);
    options.logPath = path("log");
    options.analyticsPath = path("analytics");
    options.scriptPath = path("script");
    options.snapshotPath = path("snapshot");
    options.screenshotPath = path("screenshot");
    if (auto seed = whole("seed")) {
        options.seed = *seed;
        options.seedGiven = true;
    } else {
        options.seed = SeedFromClock();
    }
    // A balance run returns from inside this block, so what follows it applies to other runs only.
    if (!flags.Value("balance").values.empty()) {
        const std::uint64_t seeds = *whole("balance");
        if (seeds < 1 || seeds > 10000)
            return Bad("--balance: expected a number of seeds from 1 to 10000, got " +
                       QuoteForError(flags.Value("balance").values.front()));
        // The limit of 10000 checked above keeps this cast from losing anything.
        options.balanceSeeds = static_cast<int>(seeds);
        if (auto list = path("levels"); list && *list != "all") {
            std::string_view rest = *list;
            // Cuts one number off the front each turn. "1,4,7" gives 1 and leaves "4,7", then 4
            // and "7"; the last turn finds no comma, takes all that is left and ends the loop. A
            // trailing comma leaves one more, empty piece to parse. Order and duplicates are kept
            // as given.
            while (true) {
                const std::size_t comma = rest.find(',');
                const auto number = ParseWhole<std::uint64_t>(rest.substr(0, comma));
                if (!number || *number < 1 || *number > 100000)
                    return Bad(
                        "--levels: expected all or a list of level numbers from 1 such as 1,4,7, got " +
                        QuoteForError(*list));
                options.balanceLevels.push_back(static_cast<int>(*number));
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
        }
        if (options.autoplay || options.scriptPath || options.snapshotPath || options.screenshotPath ||
            flags.headless || whole("frames") || !flags.Value("seconds").values.empty() || flags.autoplay)
            return Bad("--balance runs its own headless games; give it only --levels, --csv, --content");
        if (auto csv = path("csv")) options.csvPath = *csv;
        options.contentDir = path("content").value_or(HORDE_DEFAULT_CONTENT_DIR);
        return options;
    }
    if (path("csv")) return Bad("--csv: needs --balance");
    options.balanceRun = path("balance-run");
    if (options.balanceRun && !options.autoplay) return Bad("--balance-run: needs --autoplay");
    options.recordPath = path("record");
    if (options.recordPath && options.autoplay)
        return Bad("--record: the bot's touches are not recorded; drop --autoplay");
    // The earlier check allowed any 64-bit number, but the option is an int: where int has 32
    // bits, 3000000000 is refused here and would otherwise change its value in the cast.
    if (auto levels = whole("levels")) {
        constexpr auto kMaxLevels = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
        if (*levels > kMaxLevels)
            return Bad("--levels: expected a whole number from 0 to " + std::to_string(kMaxLevels) +
                       ", got " + QuoteForError(flags.Value("levels").values.front()));
        options.levels = static_cast<int>(*levels);
    }
    options.frames = whole("frames");
    if (const auto& seconds = flags.Value("seconds").values; !seconds.empty())
        options.seconds = ParseSeconds(seconds.front());

    // Only the bot counts level results; a limit nobody applies would be silently ignored.
    if (options.levels && !options.autoplay) return Bad("--levels: needs --autoplay");
    // One finger on the screen: the script and the bot would fight over it.
    if (options.scriptPath && options.autoplay)
        return Bad("--script and --autoplay both drive the touch; give one");
    // Comes after --content has been applied, so a folder given to --check-content wins.
    if (checkContent) {
        options.checkContent = true;
        if (checkDir) options.contentDir = *checkDir;
    }
    return options;
}

// An empty HOME counts as unset and leads on to the password database. The joining slash is added
// only when missing, so /home/x and /home/x/ give the same result.
std::string DefaultPrefsPath(const std::function<const char*(const char*)>& getEnv) {
    constexpr const char* kTail = "horde/prefs.sqlite3";
    // The base-directory convention says a relative XDG_DATA_HOME is to be ignored.
    if (const char* xdg = getEnv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        std::string base = xdg;
        if (base.back() != '/') base += '/';
        return base + kTail;
    }
    std::string home;
    if (const char* env = getEnv("HOME"); env && *env) {
        home = env;
    } else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir) {
        home = entry->pw_dir;
    }
    // Also guards the call to back() below, which needs at least one character.
    if (home.empty()) return std::string(".local/share/") + kTail;
    if (home.back() != '/') home += '/';
    return home + ".local/share/" + kTail;
}

std::string DefaultPrefsPath() {
    return DefaultPrefsPath([](const char* name) -> const char* { return std::getenv(name); });
}

// A script or bot that was asked for stays in charge. ParseCommandLine refuses --levels without
// --autoplay, so its options get the 3 here; options built another way keep a limit they already
// have.
void FallBackToHeadless(RunOptions& options) {
    options.headless = true;
    options.printProgress = true;
    if (!options.scriptPath && !options.autoplay) {
        options.autoplay = true;
        if (!options.levels) options.levels = 3;
    }
}

}  // namespace horde
