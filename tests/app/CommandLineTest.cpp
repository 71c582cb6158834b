/*
 * Checks how a command line turns into either a RunOptions or a CommandLineError, down to the
 * exact text of each message. Tests hand plain strings to Parse, which builds the argument array,
 * or to ParseOk, which also unwraps a successful result and reports a failure otherwise. Most
 * tests are tables whose rows run through one loop, with the row's arguments put in the trace. The
 * default preferences path is tested both through a lookup function passed in and through the real
 * process environment, which ScopedEnv restores afterwards. The last test takes parsed options on
 * through FallBackToHeadless, which changes them in place.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace horde {
namespace {

// Builds the array that main would get. The pointers in argv point into the strings of args, so
// the program name has to be inserted before any pointer is taken: a later insert would move the
// strings and leave the pointers dangling. Taking args by value leaves the caller's list alone and
// keeps the strings alive until the parser returns.
std::variant<RunOptions, CommandLineError> Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "horde");
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    // The closing null matches main's argv, but the count comes from args and leaves it out:
    // {"--frames", "3"} gives a count of 3 and four pointers.
    argv.push_back(nullptr);
    return ParseCommandLine(static_cast<int>(args.size()), argv.data());
}

// A failed parse is recorded without stopping the test, because gtest's fatal assertions cannot be
// used in a function that returns a value. The caller then goes on with default options, so one
// unexpected error may be followed by several field mismatches; the first message is the one to
// read.
RunOptions ParseOk(const std::vector<std::string>& args) {
    auto result = Parse(args);
    if (auto* error = std::get_if<CommandLineError>(&result)) {
        ADD_FAILURE() << "unexpected error: " << error->message;
        return {};
    }
    return std::get<RunOptions>(result);
}

// Sets or clears environment variables for one test and puts the old values back.
class ScopedEnv {
public:
    // A null value clears the variable. Only the first call for a name saves the old value, so a
    // test may change the same variable several times and still get back what was there before it
    // began.
    void Set(const char* name, const char* value) {
        if (!_saved.count(name)) {
            const char* old = std::getenv(name);
            // The value is copied because the pointer from getenv may stop being valid once setenv
            // or unsetenv runs. An empty optional records that the variable was unset, which is
            // not the same as set to an empty string.
            _saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Being a destructor, this also runs when a fatal assertion leaves the test early. Variables
    // that were unset before are removed again rather than left empty.
    ~ScopedEnv() {
        for (const auto& [name, value] : _saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    // One entry for each variable changed, holding its value from before the first change.
    std::map<std::string, std::optional<std::string>> _saved;
};

TEST(CommandLine, NoArgumentsPlaysInAWindowWithDefaults) {
    ScopedEnv env;
    // Fixes the data folder so that the default path expected below does not depend on who runs
    // the test.
    env.Set("XDG_DATA_HOME", "/xdg/data");
    const RunOptions options = ParseOk({});
    EXPECT_FALSE(options.headless);
    EXPECT_FALSE(options.autoplay);
    EXPECT_FALSE(options.printProgress);
    EXPECT_FALSE(options.seedGiven);
    EXPECT_EQ(options.prefsPath, "/xdg/data/horde/prefs.sqlite3");
    EXPECT_EQ(options.contentDir, HORDE_DEFAULT_CONTENT_DIR);
    // From here on the fields are optionals, and false means no value was given. That differs from
    // a given zero, which the limits test expects to be kept.
    EXPECT_FALSE(options.logPath);
    EXPECT_FALSE(options.analyticsPath);
    EXPECT_FALSE(options.scriptPath);
    EXPECT_FALSE(options.levels);
    EXPECT_FALSE(options.seconds);
    EXPECT_FALSE(options.frames);
    EXPECT_FALSE(options.snapshotPath);
    EXPECT_FALSE(options.screenshotPath);
}

// The values all differ from one another, so a flag stored in another flag's field shows up as a
// mismatch.
TEST(CommandLine, EveryFlagReachesItsField) {
    const RunOptions a =
        ParseOk({"--headless", "--prefs",     "p.sqlite3",    "--content", "c",        "--log",
                 "l.txt",      "--analytics", "a.jsonl",      "--seed",    "42",       "--autoplay",
                 "--levels",   "5",           "--seconds",    "2.5",       "--frames", "600",
                 "--snapshot", "out/s.json",  "--screenshot", "shot.png"});
    EXPECT_TRUE(a.headless);
    EXPECT_EQ(a.prefsPath, "p.sqlite3");
    EXPECT_EQ(a.contentDir, "c");
    EXPECT_EQ(a.logPath, "l.txt");
    EXPECT_EQ(a.analyticsPath, "a.jsonl");
    EXPECT_EQ(a.seed, 42u);
    EXPECT_TRUE(a.seedGiven);
    EXPECT_TRUE(a.autoplay);
    EXPECT_EQ(a.levels, 5);
    EXPECT_EQ(a.seconds, 2.5);
    EXPECT_EQ(a.frames, 600u);
    EXPECT_EQ(a.snapshotPath, "out/s.json");
    EXPECT_EQ(a.screenshotPath, "shot.png");
    // Asking for --headless does not turn progress printing on; the fallback test at the end
    // expects FallBackToHeadless to do that.
    EXPECT_FALSE(a.printProgress);

    // --script excludes --autoplay, so it gets its own run; the "=" form must mean the same.
    const RunOptions b = ParseOk({"--script=s.txt", "--frames=7", "--seed=0"});
    EXPECT_EQ(b.scriptPath, "s.txt");
    EXPECT_EQ(b.frames, 7u);
    EXPECT_EQ(b.seed, 0u);
    // seedGiven records that a seed was typed, even when the seed is 0.
    EXPECT_TRUE(b.seedGiven);
}

// --check-content takes a folder only when one follows; the balance flags read their own list.
TEST(CommandLine, ToolFlagsTakeWhatFollowsThem) {
    const RunOptions bare = ParseOk({"--check-content"});
    EXPECT_TRUE(bare.checkContent);
    // Here "dir" is taken as the folder and --log is still read as an option of its own. In the
    // next check an option follows directly, so no folder is taken and --content supplies it. Each
    // form ends up in contentDir.
    EXPECT_EQ(ParseOk({"--check-content", "dir", "--log", "l"}).contentDir, "dir");
    EXPECT_EQ(ParseOk({"--check-content", "--content", "other"}).contentDir, "other");
    EXPECT_EQ(ParseOk({"--check-content=d2"}).contentDir, "d2");
    EXPECT_FALSE(ParseOk({"--headless"}).checkContent);

    const RunOptions all = ParseOk({"--balance", "20"});
    EXPECT_EQ(all.balanceSeeds, 20);
    // An empty list stands for all levels, whether --levels is left out or given as "all".
    EXPECT_TRUE(all.balanceLevels.empty());
    EXPECT_EQ(all.csvPath, "balance.csv");
    EXPECT_TRUE(ParseOk({"--balance", "2", "--levels", "all"}).balanceLevels.empty());
    // Next to --balance, --levels is a list of level numbers and lands in balanceLevels; next to
    // --autoplay it is a single count and lands in levels.
    const RunOptions some = ParseOk({"--balance", "2", "--levels", "1,4,20", "--csv", "out.csv"});
    EXPECT_EQ(some.balanceLevels, (std::vector<int>{1, 4, 20}));
    EXPECT_EQ(some.csvPath, "out.csv");
    EXPECT_EQ(ParseOk({"--headless", "--record", "r.txt"}).recordPath, "r.txt");
}

TEST(CommandLine, NumbersAtTheirLimits) {
    // A field left empty in a row means the option must come out unset, so each row also checks
    // that its flag does not spill into the others.
    struct Case {
        std::vector<std::string> args;
        std::optional<std::uint64_t> frames;
        std::optional<double> seconds;
        std::optional<int> levels;
        std::optional<std::uint64_t> seed;
    };
    // The largest accepted values are 2147483647 for --levels and 18446744073709551615, which is
    // 2^64 - 1, for --seed; the table of bad arguments holds the values one higher. The "-0" row
    // passes whichever sign of zero is kept, since the two compare equal.
    const std::vector<Case> cases = {
        {{"--frames", "0"}, 0u, {}, {}, {}},
        {{"--frames", "007"}, 7u, {}, {}, {}},
        {{"--seconds", "0"}, {}, 0.0, {}, {}},
        {{"--seconds", "-0"}, {}, 0.0, {}, {}},
        {{"--seconds", "1e3"}, {}, 1000.0, {}, {}},
        {{"--seconds", ".25"}, {}, 0.25, {}, {}},
        {{"--autoplay", "--levels", "0"}, {}, {}, 0, {}},
        {{"--autoplay", "--levels", "2147483647"}, {}, {}, 2147483647, {}},
        {{"--seed", "18446744073709551615"}, {}, {}, {}, 18446744073709551615u},
        {{"--seconds", "3", "--frames", "10"}, 10u, 3.0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const RunOptions options = ParseOk(c.args);
        EXPECT_EQ(options.frames, c.frames);
        EXPECT_EQ(options.seconds, c.seconds);
        EXPECT_EQ(options.levels, c.levels);
        // Without a seed in the row its value is not compared; only seedGiven is expected to be
        // false.
        if (c.seed) {
            EXPECT_EQ(options.seed, *c.seed);
        }
        EXPECT_EQ(options.seedGiven, c.seed.has_value());
    }
}

TEST(CommandLine, BadArgumentsGiveOneLineAndStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Messages are compared whole, so changing any wording means changing its rows here. A number
    // that is well formed but too large gets a message with the range, while text that is no such
    // number gets the general one: 2147483648 against -1 for --levels. An option standing where a
    // value belongs is named as an option for paths, but simply quoted as a bad value for
    // --frames.
    const std::vector<Case> cases = {
        {{"--frames", "abc"}, "horde: --frames: expected a whole number >= 0, got 'abc'"},
        {{"--frames", "-3"}, "horde: --frames: expected a whole number >= 0, got '-3'"},
        {{"--frames", "1.5"}, "horde: --frames: expected a whole number >= 0, got '1.5'"},
        {{"--frames", "+4"}, "horde: --frames: expected a whole number >= 0, got '+4'"},
        {{"--frames", " 4"}, "horde: --frames: expected a whole number >= 0, got ' 4'"},
        {{"--frames", ""}, "horde: --frames: expected a whole number >= 0, got ''"},
        {{"--frames"}, "horde: --frames: expected a whole number >= 0, got nothing"},
        {{"--headless", "--frames"}, "horde: --frames: expected a whole number >= 0, got nothing"},
        {{"--frames", "--headless"}, "horde: --frames: expected a whole number >= 0, got '--headless'"},
        {{"--frames", "1", "--frames", "2"}, "horde: --frames: given more than once"},
        {{"--seconds", "-1"}, "horde: --seconds: expected a number of seconds >= 0, got '-1'"},
        {{"--seconds", "2s"}, "horde: --seconds: expected a number of seconds >= 0, got '2s'"},
        {{"--seconds", "nan"}, "horde: --seconds: expected a number of seconds >= 0, got 'nan'"},
        {{"--seconds", "inf"}, "horde: --seconds: expected a number of seconds >= 0, got 'inf'"},
        {{"--seconds", "1e400"}, "horde: --seconds: expected a number of seconds >= 0, got '1e400'"},
        {{"--seconds", "0x10"}, "horde: --seconds: expected a number of seconds >= 0, got '0x10'"},
        {{"--autoplay", "--levels", "-1"}, "horde: --levels: expected a whole number >= 0, got '-1'"},
        {{"--autoplay", "--levels", "2147483648"},
         "horde: --levels: expected a whole number from 0 to 2147483647, got '2147483648'"},
        {{"--levels", "3"}, "horde: --levels: needs --autoplay"},
        {{"--seed", "-1"}, "horde: --seed: expected a whole number >= 0, got '-1'"},
        {{"--seed", "18446744073709551616"},
         "horde: --seed: expected a whole number from 0 to 18446744073709551615, got '18446744073709551616'"},
        {{"--prefs", ""}, "horde: --prefs: expected a path, got ''"},
        {{"--prefs="}, "horde: --prefs: expected a path, got ''"},
        // An empty "=" value is refused rather than taking the next argument as the value.
        {{"--frames=", "3"}, "horde: --frames: expected a whole number >= 0, got ''"},
        {{"--frames=", " 3"}, "horde: --frames: expected a whole number >= 0, got ''"},
        {{"--log=", "out.txt"}, "horde: --log: expected a path, got ''"},
        {{"--content", ""}, "horde: --content: expected a folder, got ''"},
        {{"--snapshot"}, "horde: --snapshot: expected a path, got nothing"},
        {{"--log", "--headless"}, "horde: --log: expected a path, got the option '--headless'"},
        {{"--script", "--frames=3"}, "horde: --script: expected a path, got the option '--frames=3'"},
        {{"--script", "s.txt", "--autoplay"},
         "horde: --script and --autoplay both drive the touch; give one"},
        // Booleans take no value, whatever it spells.
        {{"--headless=3"}, "horde: --headless: takes no value"},
        {{"--headless=true"}, "horde: --headless: takes no value"},
        {{"--headless=1"}, "horde: --headless: takes no value"},
        {{"--headless="}, "horde: --headless: takes no value"},
        {{"--autoplay=false"}, "horde: --autoplay: takes no value"},
        {{"--foo"}, "horde: unknown option '--foo' (see --help)"},
        {{"-h"}, "horde: unknown option '-h' (see --help)"},
        {{"--frame", "3"}, "horde: unknown option '--frame' (see --help)"},
        {{"level1"}, "horde: unexpected argument 'level1' (see --help)"},
        {{"--frames", "1", "2"}, "horde: unexpected argument '2' (see --help)"},
        // A typed escape must not reach the terminal.
        {{"--frames", "a\x1b[2Jb"}, "horde: --frames: expected a whole number >= 0, got 'a?[2Jb'"},
        {{"--balance", "0"}, "horde: --balance: expected a number of seeds from 1 to 10000, got '0'"},
        {{"--balance", "3", "--levels", "1,,2"},
         "horde: --levels: expected all or a list of level numbers from 1 such as 1,4,7, got '1,,2'"},
        {{"--balance", "3", "--levels", "0"},
         "horde: --levels: expected all or a list of level numbers from 1 such as 1,4,7, got '0'"},
        {{"--balance", "3", "--autoplay"},
         "horde: --balance runs its own headless games; give it only --levels, --csv, --content"},
        {{"--balance", "3", "--headless"},
         "horde: --balance runs its own headless games; give it only --levels, --csv, --content"},
        {{"--csv", "t.csv"}, "horde: --csv: needs --balance"},
        {{"--record", "r.txt", "--autoplay"},
         "horde: --record: the bot's touches are not recorded; drop --autoplay"},
        {{"--balance-run", "bot:1"}, "horde: --balance-run: needs --autoplay"},
        {{"--check-content", "a", "--check-content"}, "horde: --check-content: given more than once"},
        {{"--check-content="}, "horde: --check-content: expected a folder, got ''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        auto result = Parse(c.args);
        // Has to be fatal, since std::get below would throw on the other alternative. It ends the
        // whole test, so later rows are not tried.
        ASSERT_TRUE(std::holds_alternative<CommandLineError>(result));
        const CommandLineError& error = std::get<CommandLineError>(result);
        EXPECT_EQ(error.message, c.message);
        EXPECT_EQ(error.exitStatus, 2);
        // This also holds the table to one line per message: an expected text containing a newline
        // would match above and fail here.
        EXPECT_EQ(error.message.find('\n'), std::string::npos);
    }
}

// The bad value has 501 characters, five hundred sevens and an x. The message keeps the first 60
// and adds three dots, so the x never shows.
TEST(CommandLine, LongBadValueIsCutInTheMessage) {
    const std::string value(500, '7');
    auto result = Parse({"--seconds", value + "x"});
    ASSERT_TRUE(std::holds_alternative<CommandLineError>(result));
    const std::string& message = std::get<CommandLineError>(result).message;
    EXPECT_EQ(message,
              "horde: --seconds: expected a number of seconds >= 0, got '" + std::string(60, '7') + "...'");
}

// Help comes back through the error alternative, with the help text as its message, and status 0
// is what sets it apart from a real error. The second row shows that it takes effect after another
// option too.
TEST(CommandLine, HelpListsEveryFlagAndExitsZero) {
    for (const auto& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"--headless", "--help"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        auto result = Parse(args);
        ASSERT_TRUE(std::holds_alternative<CommandLineError>(result));
        const CommandLineError& help = std::get<CommandLineError>(result);
        EXPECT_EQ(help.exitStatus, 0);
        // This list is kept by hand, so a flag is looked for only once it is named here.
        for (const char* flag :
             {"--headless", "--prefs", "--content", "--log", "--analytics", "--seed", "--script",
              "--autoplay", "--levels", "--seconds", "--frames", "--snapshot", "--screenshot", "--help"})
            EXPECT_NE(help.message.find(flag), std::string::npos) << flag;
    }
}

// The lookup is passed in as a function, so no row touches the real environment. A trailing slash
// on either folder must not be doubled in the result.
TEST(CommandLine, DefaultPrefsPathFollowsTheEnvironment) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"/x/data", "/home/u", "/x/data/horde/prefs.sqlite3"},
        {"/x/data/", "/home/u", "/x/data/horde/prefs.sqlite3"},
        {nullptr, "/home/u", "/home/u/.local/share/horde/prefs.sqlite3"},
        {nullptr, "/home/u/", "/home/u/.local/share/horde/prefs.sqlite3"},
        {"", "/home/u", "/home/u/.local/share/horde/prefs.sqlite3"},
        // Relative XDG_DATA_HOME is invalid and ignored.
        {"rel/data", "/home/u", "/home/u/.local/share/horde/prefs.sqlite3"},
    };
    for (const Case& c : cases) {
        // HOME goes into the string as it stands, so every row needs a non-null home; only xdg may
        // be null.
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") + " HOME=" + c.home);
        // Answers null for any other name, as getenv does for an unset variable.
        auto getEnv = [&](const char* name) -> const char* {
            if (std::string(name) == "XDG_DATA_HOME") return c.xdg;
            if (std::string(name) == "HOME") return c.home;
            return nullptr;
        };
        EXPECT_EQ(DefaultPrefsPath(getEnv), c.expected);
    }
}

// With a lookup that finds nothing, the path is expected to start from the home folder in the
// user's password entry. Accounts without one, as may happen in a container, skip the test.
TEST(CommandLine, DefaultPrefsPathWithoutHomeUsesTheAccount) {
    const passwd* entry = getpwuid(getuid());
    if (!entry || !entry->pw_dir || !*entry->pw_dir) GTEST_SKIP() << "no password entry for this user";
    // Copied because getpwuid returns storage that a later call may overwrite.
    std::string home = entry->pw_dir;
    // Adds a slash only where needed, so a home of "/" gives "/.local/share/horde/prefs.sqlite3"
    // with a single slash at the front.
    if (home.back() != '/') home += '/';
    EXPECT_EQ(DefaultPrefsPath([](const char*) -> const char* { return nullptr; }),
              home + ".local/share/horde/prefs.sqlite3");
}

TEST(CommandLine, DefaultPrefsPathReadsTheProcessEnvironment) {
    ScopedEnv env;
    // XDG_DATA_HOME has to be cleared first, or a value from the user's session would win over
    // HOME. When it is set again below, HOME is still set, which shows which of the two comes
    // first.
    env.Set("XDG_DATA_HOME", nullptr);
    env.Set("HOME", "/home/tester");
    EXPECT_EQ(ParseOk({}).prefsPath, "/home/tester/.local/share/horde/prefs.sqlite3");
    env.Set("XDG_DATA_HOME", "/data");
    EXPECT_EQ(ParseOk({}).prefsPath, "/data/horde/prefs.sqlite3");
    // A given path wins over the environment.
    EXPECT_EQ(ParseOk({"--prefs", "mine.sqlite3"}).prefsPath, "mine.sqlite3");
}

TEST(CommandLine, FallBackToHeadlessWithoutDisplay) {
    struct Case {
        std::vector<std::string> args;
        bool autoplay;
        std::optional<int> levels;
    };
    const std::vector<Case> cases = {
        {{}, true, 3},                                 // bare run: the bot plays three levels
        {{"--frames", "100"}, true, 3},                // a time limit does not replace the bot
        {{"--autoplay"}, true, std::nullopt},          // the bot was asked for without a level count
        {{"--autoplay", "--levels", "5"}, true, 5},    // the given count stays
        {{"--script", "s.txt"}, false, std::nullopt},  // the script drives the finger, no bot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        RunOptions options = ParseOk(c.args);
        // Works on options that are already parsed, so it can add a level count that the user
        // never typed.
        FallBackToHeadless(options);
        EXPECT_TRUE(options.headless);
        EXPECT_TRUE(options.printProgress);
        EXPECT_EQ(options.autoplay, c.autoplay);
        // Comparing optionals tells "no count" apart from a count of zero.
        EXPECT_EQ(options.levels, c.levels);
    }
}

}  // namespace
}  // namespace horde
