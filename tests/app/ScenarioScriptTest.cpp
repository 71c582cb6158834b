/*
 * Pins down the script parser from both sides: which text yields which commands, and the exact
 * message for text it refuses. The table tests feed each script through ParseOk or ParseError,
 * which call ParseScenarioScript with the label "s.txt", so the expected messages start with that
 * label. The parser's result is a variant holding either the command list or one ScriptError, and
 * the two helpers turn the wrong alternative into a test failure. The fixture at the end goes
 * through LoadScenarioScript with real files, where the path takes the place of the label.
 */
#include "app/ScenarioScript.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace horde {
namespace {

// A button has no use for the index, so it is set to 0; Cell likewise leaves the name empty.
ScriptTarget Button(const char* name) {
    return ScriptTarget{ScriptTarget::Kind::Button, name, 0};
}
ScriptTarget Cell(int index) {
    return ScriptTarget{ScriptTarget::Kind::Cell, "", index};
}

// Reports a script that fails to parse as a non-fatal failure and returns an empty list, so the
// caller's loop goes on to its next case. The parser's message goes into the failure text, as the
// caller's comparison would show only the missing commands.
std::vector<ScriptCommand> ParseOk(std::string_view text) {
    auto result = ParseScenarioScript(text, "s.txt");
    if (auto* error = std::get_if<ScriptError>(&result)) {
        ADD_FAILURE() << "unexpected error: " << error->message;
        return {};
    }
    return std::get<std::vector<ScriptCommand>>(result);
}

std::string ParseError(std::string_view text) {
    auto result = ParseScenarioScript(text, "s.txt");
    // std::get throws when the variant holds the other alternative, so a script that parsed by
    // mistake has to be caught first.
    if (!std::holds_alternative<ScriptError>(result)) {
        ADD_FAILURE() << "parsed without error";
        return {};
    }
    return std::get<ScriptError>(result).message;
}

// Each expected command pairs its line number, counted from 1, with its payload. The numbers
// matter as much as the payloads, because later errors refer to them. The fractions used (1.5,
// 0.25, -0.5) are exact in binary, so plain equality works without a tolerance. "wait -0" is
// accepted because negative zero is not below 0 and compares equal to it.
TEST(ScenarioScript, GoodScripts) {
    struct Case {
        const char* text;
        std::vector<ScriptCommand> expected;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"\n\n   \n# only a comment\n", {}},
        {"wait 1.5", {{1, ScriptWait{1.5}}}},
        {"wait 0\nwait 2\nwait .25\nwait -0",
         {{1, ScriptWait{0}}, {2, ScriptWait{2}}, {3, ScriptWait{0.25}}, {4, ScriptWait{0}}}},
        {"frames 10\nframes 0", {{1, ScriptFrames{10}}, {2, ScriptFrames{0}}}},
        {"tap button:buy", {{1, ScriptTap{Button("buy")}}}},
        {"tap button:rate_star:5", {{1, ScriptTap{Button("rate_star:5")}}}},
        {"tap cell:0\ntap cell:17", {{1, ScriptTap{Cell(0)}}, {2, ScriptTap{Cell(17)}}}},
        {"drag cell:2 cell:0", {{1, ScriptDrag{Cell(2), Cell(0)}}}},
        {"drag cell:3 button:start", {{1, ScriptDrag{Cell(3), Button("start")}}}},
        {"steer 0 1 3.0", {{1, ScriptSteer{0, 1, 3.0}}}},
        {"steer -0.5 2 0", {{1, ScriptSteer{-0.5f, 2, 0}}}},
        {"down 540 960\nmove 600 900\nup",
         {{1, ScriptDown{540, 960}}, {2, ScriptMove{600, 900}}, {3, ScriptUp{}}}},
        {"down 0 0\nmove 1080 1920\nup",
         {{1, ScriptDown{0, 0}}, {2, ScriptMove{1080, 1920}}, {3, ScriptUp{}}}},
        {"snapshot after_buy\nsnapshot Level-2.b",
         {{1, ScriptSnapshot{"after_buy"}}, {2, ScriptSnapshot{"Level-2.b"}}}},
        // Several commands on a line share its number.
        {"down 540 960 / move 600 900 / up      # raw touch, pixels",
         {{1, ScriptDown{540, 960}}, {1, ScriptMove{600, 900}}, {1, ScriptUp{}}}},
        // '#' starts a comment anywhere, also glued to a word; blank and comment lines still count.
        {"# set-up\n\ntap button:buy# buy one\n  frames 2#\n",
         {{3, ScriptTap{Button("buy")}}, {4, ScriptFrames{2}}}},
        // Windows line ends, tabs and repeated blanks.
        {"wait 1\r\n\tframes\t 3 \r\ntap  button:start\r\n",
         {{1, ScriptWait{1}}, {2, ScriptFrames{3}}, {3, ScriptTap{Button("start")}}}},
    };
    for (const Case& c : cases) {
        // PrintToString shows line breaks and tabs as escapes, so a multi-line script stays
        // readable in the trace. The text is made a std::string first because a bare char pointer
        // would be printed with its address.
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(ParseOk(c.text), c.expected);
    }
}

// The loop shows that the names listed here parse, and the size check after it fails when
// ScriptButtonNames() gains or loses an entry without this list following.
TEST(ScenarioScript, EveryButtonNameIsAccepted) {
    const std::vector<std::string> names = {
        "buy",           "start",          "tap_to_play",  "restart",        "continue",
        "lose_restart",  "settings",       "vibro",        "settings_close", "rate_star:1",
        "rate_star:2",   "rate_star:3",    "rate_star:4",  "rate_star:5",    "rate_close",
        "policy_accept", "policy_privacy", "policy_terms", "sound"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::vector<ScriptCommand> expected = {{1, ScriptTap{Button(name.c_str())}}};
        EXPECT_EQ(ParseOk("tap button:" + name), expected);
        // Text() has to give back the form the script uses: "buy" becomes "button:buy", just as
        // cell 12 becomes "cell:12".
        EXPECT_EQ(Button(name.c_str()).Text(), "button:" + name);
    }
    EXPECT_EQ(ScriptButtonNames().size(), names.size());
    EXPECT_EQ(Cell(12).Text(), "cell:12");
}

TEST(ScenarioScript, BadLinesNameTheLineAndWhatWasExpected) {
    // Messages are compared in full, so a new or reordered button must be changed here as well as
    // in the list of the test above.
    const std::string buttons =
        "buy, start, tap_to_play, restart, continue, lose_restart, settings, vibro, settings_close, "
        "rate_star:1, "
        "rate_star:2, rate_star:3, rate_star:4, rate_star:5, rate_close, policy_accept, policy_privacy, "
        "policy_terms, sound";
    struct Case {
        const char* text;
        std::string message;
    };
    // A wrong number of words yields the usage form, while a bad value is quoted as typed. "wait
    // 1/frames 2" is the words wait, 1/frames and 2, one too many, hence the usage form. "steer
    // 1e-300 0 3" is refused although its x is not zero as written: the value is too small for a
    // float and becomes 0, leaving no direction. "cell:99999999999" does not fit a 32-bit int and
    // must be refused, not wrapped. The "down 1 1" before "move 5 y" leaves the bad y as the only
    // error.
    const std::vector<Case> cases = {
        {"jump 3",
         "s.txt:1: expected a command (wait, frames, tap, drag, steer, down, move, up, snapshot), got "
         "'jump'"},
        {"WAIT 1",
         "s.txt:1: expected a command (wait, frames, tap, drag, steer, down, move, up, snapshot), got "
         "'WAIT'"},
        {"wait 1\n\n# c\nwait", "s.txt:4: wait: expected 'wait SECONDS'"},
        {"wait 1 2", "s.txt:1: wait: expected 'wait SECONDS'"},
        {"wait abc", "s.txt:1: wait: expected seconds >= 0, got 'abc'"},
        {"wait -1", "s.txt:1: wait: expected seconds >= 0, got '-1'"},
        {"wait 1.5s", "s.txt:1: wait: expected seconds >= 0, got '1.5s'"},
        {"wait nan", "s.txt:1: wait: expected seconds >= 0, got 'nan'"},
        {"wait inf", "s.txt:1: wait: expected seconds >= 0, got 'inf'"},
        {"frames 1.5", "s.txt:1: frames: expected a whole number >= 0, got '1.5'"},
        {"frames -2", "s.txt:1: frames: expected a whole number >= 0, got '-2'"},
        {"frames", "s.txt:1: frames: expected 'frames COUNT'"},
        {"tap", "s.txt:1: tap: expected 'tap TARGET'"},
        {"tap buy", "s.txt:1: tap: expected a target button:NAME or cell:N, got 'buy'"},
        {"tap button:shop", "s.txt:1: tap: expected a button (" + buttons + "), got 'button:shop'"},
        {"tap button:rate_star:6",
         "s.txt:1: tap: expected a button (" + buttons + "), got 'button:rate_star:6'"},
        {"tap button:", "s.txt:1: tap: expected a button (" + buttons + "), got 'button:'"},
        {"tap cell:-1", "s.txt:1: tap: expected cell:N with N a whole number >= 0, got 'cell:-1'"},
        {"tap cell:x", "s.txt:1: tap: expected cell:N with N a whole number >= 0, got 'cell:x'"},
        {"tap cell:", "s.txt:1: tap: expected cell:N with N a whole number >= 0, got 'cell:'"},
        {"tap cell:99999999999",
         "s.txt:1: tap: expected cell:N with N a whole number >= 0, got 'cell:99999999999'"},
        {"drag cell:2", "s.txt:1: drag: expected 'drag FROM TO'"},
        {"drag cell:2 cell:y", "s.txt:1: drag: expected cell:N with N a whole number >= 0, got 'cell:y'"},
        {"steer 0 1", "s.txt:1: steer: expected 'steer X Y SECONDS'"},
        {"steer 0 0 3", "s.txt:1: steer: expected a direction other than 0 0, got '0' '0'"},
        {"steer 1e-300 0 3", "s.txt:1: steer: expected a direction other than 0 0, got '1e-300' '0'"},
        {"steer up 1 3", "s.txt:1: steer: expected a direction x (a number), got 'up'"},
        {"steer 1 nan 3", "s.txt:1: steer: expected a direction y (a number), got 'nan'"},
        {"steer 0 1 -3", "s.txt:1: steer: expected seconds >= 0 to hold, got '-3'"},
        {"down 540", "s.txt:1: down: expected 'down X Y'"},
        {"down 1081 10", "s.txt:1: down: expected x from 0 to 1080 (pixels), got '1081'"},
        {"down -1 10", "s.txt:1: down: expected x from 0 to 1080 (pixels), got '-1'"},
        {"down 10 1920.5", "s.txt:1: down: expected y from 0 to 1920 (pixels), got '1920.5'"},
        {"down 10 abc", "s.txt:1: down: expected y from 0 to 1920 (pixels), got 'abc'"},
        {"down 1 1\nmove 5 y", "s.txt:2: move: expected y from 0 to 1920 (pixels), got 'y'"},
        {"up 3", "s.txt:1: up: expected 'up'"},
        {"snapshot", "s.txt:1: snapshot: expected 'snapshot NAME'"},
        {"snapshot a b", "s.txt:1: snapshot: expected 'snapshot NAME'"},
        // The separator needs a command on both sides.
        {"wait 1 /", "s.txt:1: expected a command after '/'"},
        {"/ wait 1", "s.txt:1: expected a command before '/'"},
        {"wait 1 / / up", "s.txt:1: expected a command before '/'"},
        // Without spaces '/' is part of a word, not a separator.
        {"wait 1/frames 2", "s.txt:1: wait: expected 'wait SECONDS'"},
        // The second command of a line is checked too, and reported with that line.
        {"frames 1\ndown 5 5 / move 5 5 / jump",
         "s.txt:2: expected a command (wait, frames, tap, drag, steer, down, "
         "move, up, snapshot), got 'jump'"},
        // A control byte in the script does not reach the terminal.
        {"tap button:b\x1b[0m", "s.txt:1: tap: expected a button (" + buttons + "), got 'button:b?[0m'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        const std::string message = ParseError(c.text);
        EXPECT_EQ(message, c.message);
        // Checks the one-line rule separately, so an expected text edited to contain a line break
        // would still fail.
        EXPECT_EQ(message.find('\n'), std::string::npos);
    }
}

// The finger state carries over from line to line while parsing: down needs it up, move and up
// need it down, and tap, drag and steer need it up. When a down is still open, the message holds
// two line numbers, that of the refused command and that of the open down. For the drag case these
// are 4 and 2.
TEST(ScenarioScript, RawFingerMustBeDownOrUpInOrder) {
    struct Case {
        const char* text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"move 10 10", "s.txt:1: move: expected a finger down first (down X Y)"},
        {"up", "s.txt:1: up: expected a finger down first (down X Y)"},
        {"down 1 1\nup\nup", "s.txt:3: up: expected a finger down first (down X Y)"},
        {"down 1 1\nframes 3\ndown 2 2",
         "s.txt:3: down: expected the finger up, but the down of line 1 has no up yet"},
        {"down 1 1 / tap button:buy",
         "s.txt:1: tap: expected the finger up, but the down of line 1 has no up yet"},
        {"frames 1\ndown 1 1\nwait 1\ndrag cell:0 cell:1",
         "s.txt:4: drag: expected the finger up, but the down of line 2 has no up yet"},
        {"down 1 1\nmove 2 2\nsteer 0 1 1",
         "s.txt:3: steer: expected the finger up, but the down of line 1 has no up yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(ParseError(c.text), c.message);
    }
    // Wait, frames and snapshot keep the finger where it is; a later up makes room for gestures again.
    EXPECT_EQ(ParseOk("down 1 1\nwait 1\nframes 2\nsnapshot held\nmove 3 3\nup\ntap button:buy").size(), 7u);
}

TEST(ScenarioScript, SnapshotNamesCannotLeaveTheSnapshotFolder) {
    // The last name is split into two literals because a hex escape takes in every hex digit that
    // follows: the c of "cial" would otherwise become part of \xa9. A dot is refused here at the
    // start of a name, while "Level-2.b" above shows that one further in is fine.
    for (const char* name : {"../escape", "a/b", "/abs", ".hidden", "..", "a\\b", "semi;colon",
                             "sp\xc3\xa9"
                             "cial"}) {
        SCOPED_TRACE(name);
        // rfind with position 0 can match only at the very start, so this is a prefix test; the
        // rest of the message is left open.
        EXPECT_EQ(ParseError(std::string("snapshot ") + name)
                      .rfind("s.txt:1: snapshot: expected a name of letters", 0),
                  0u);
    }
    // The longest name allowed is 100 characters, so 100 parses and 101 does not.
    EXPECT_FALSE(
        std::holds_alternative<ScriptError>(ParseScenarioScript("snapshot " + std::string(100, 'a'), "s")));
    EXPECT_TRUE(
        std::holds_alternative<ScriptError>(ParseScenarioScript("snapshot " + std::string(101, 'a'), "s")));
}

// Gives each test an empty folder on disk and removes it afterwards, also when an ASSERT ended the
// test early.
class ScenarioScriptFile : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        // Tests within one process reuse the same name one after another, which relies on TearDown
        // having removed it.
        _dir = std::filesystem::temp_directory_path() / ("horde_script_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }

    std::string Write(const char* name, const std::string& text) {
        const std::filesystem::path path = _dir / name;
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is handed to the loader. Binary mode writes the line ends exactly
        // as given.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::filesystem::path _dir;
};

TEST_F(ScenarioScriptFile, LoadsAndLabelsErrorsWithThePath) {
    const std::string good = Write("good.txt", "tap button:buy\nframes 2\n");
    auto loaded = LoadScenarioScript(good);
    // Must be an ASSERT: the std::get below would throw on the other alternative.
    ASSERT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(loaded));
    EXPECT_EQ(std::get<std::vector<ScriptCommand>>(loaded).size(), 2u);

    const std::string bad = Write("bad.txt", "frames 2\nfly\n");
    auto failed = LoadScenarioScript(bad);
    ASSERT_TRUE(std::holds_alternative<ScriptError>(failed));
    EXPECT_EQ(std::get<ScriptError>(failed).message.rfind(bad + ":2: expected a command", 0), 0u);
}

TEST_F(ScenarioScriptFile, UnreadableFilesAreOneLineErrors) {
    // Covers two kinds of failure: a path that does not exist, and the folder itself. On Linux a
    // directory can be opened for reading and fails only once it is read, so checking the open
    // alone would not be enough.
    for (const std::string& path : {(_dir / "missing.txt").string(), _dir.string()}) {
        SCOPED_TRACE(path);
        auto result = LoadScenarioScript(path);
        ASSERT_TRUE(std::holds_alternative<ScriptError>(result));
        const std::string& message = std::get<ScriptError>(result).message;
        // No line number follows the path here, since no line was ever read.
        EXPECT_EQ(message.rfind(path + ": cannot read the script", 0), 0u) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace horde
