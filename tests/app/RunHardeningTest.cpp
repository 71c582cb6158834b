// The program run as a tester would run it, on outputs, stores and signals that try to hurt it: each case
// ends with its documented exit status and one line, and never costs the saved progress.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/OutputFiles.h"
#include "engine/prefs/SqlitePrefsStore.h"

// POSIX leaves it to the program to declare this. It is handed to posix_spawn so the child gets
// the test's own environment.
extern char** environ;

namespace horde {
namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so a check that searches the result for some text fails
// for a file that was not written.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Counts newline characters, so a last line without one is not counted.
size_t Lines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Leaves out the closing newline. For "a\nbc\n" the end is 4, the search back from 3 finds the
// newline at 1, and the two characters from 2 on give "bc".
std::string LastLine(const std::string& text) {
    if (text.empty()) return text;
    size_t end = text.back() == '\n' ? text.size() - 1 : text.size();
    size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1));
}

// Gives each test its own folder and runs the real program there as a child process. Start() and
// Wait() are a pair, Run() joins them for runs that end by themselves, and SeedStore() and
// StoredSessions() look at the saved progress from outside the program.
class RunHardeningTest : public ::testing::Test {
protected:
    RunHardeningTest() {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("horde-harden-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that was killed may have left a folder with this name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Only the path is set; no store is created, and one test relies on the file not existing.
        prefs = (dir / "prefs.sqlite3").string();
    }
    ~RunHardeningTest() override { fs::remove_all(dir); }

    // Starts the program with an argument vector (no shell); stderr goes to a file.
    pid_t Start(const std::vector<std::string>& args) {
        std::vector<std::string> all{HORDE_BINARY};
        // All strings are in place before their addresses are taken below, since growing the
        // vector afterwards could move them.
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        const fs::path errPath = dir / "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // Truncated at each start, so the text read later belongs to one run. The name is fixed,
        // so a run must be waited for before the next one starts.
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        // posix_spawn returns its error number directly, so 0 is the only success.
        EXPECT_EQ(posix_spawn(&pid, HORDE_BINARY, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    // The exit status, or -signal when a signal ended the program.
    int Wait(pid_t pid) {
        int raw = 0;
        // Blocks until the program has ended, so the error text read next is complete.
        waitpid(pid, &raw, 0);
        stderrText = ReadFile(dir / "stderr.txt");
        // Negative values keep a crash apart from the exit statuses: a segmentation fault gives
        // -11, which matches none of the expected 0, 2 or 3.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    }
    // The 30-frame limit makes the run end by itself. Arguments are added after the fixed ones and
    // must not repeat --frames, which the parser refuses when given twice.
    int Run(std::vector<std::string> args) {
        std::vector<std::string> base{"--headless", "--seed", "1", "--frames", "30", "--prefs", prefs};
        base.insert(base.end(), args.begin(), args.end());
        return Wait(Start(base));
    }
    // A store holding a session count, to see that nothing below costs it.
    void SeedStore(int sessions) {
        auto store = SqlitePrefsStore::Open(prefs);
        ASSERT_NE(store, nullptr);
        store->SetInt("Analytics_SessionCounter", sessions);
        // Flushed while the store is still open; it then goes out of scope, before the program
        // under test opens the same file.
        ASSERT_TRUE(store->Flush());
    }
    // Returns -1 when the counter is missing and -2 when the store does not open, so neither can
    // be taken for a real count. A completed run raises the counter by one.
    int StoredSessions() {
        auto store = SqlitePrefsStore::Open(prefs);
        return store ? store->GetInt("Analytics_SessionCounter").value_or(-1) : -2;
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
    std::string prefs;
    std::string stderrText;
};

// ---- outputs ----

TEST_F(RunHardeningTest, AnOutputNamingTheStoreIsRefusedBeforeTheStoreIsTouched) {
    SeedStore(7);
    // The exact bytes are kept, so even a change that leaves the counter alone would be noticed.
    const std::string before = ReadFile(prefs);
    fs::create_symlink(prefs, dir / "link-to-prefs");
    fs::create_hard_link(prefs, dir / "hard-link-to-prefs");
    // The same store under other names: a symbolic link, a hard link, a path through "sub/..", and
    // the files kept beside it. The folder "sub" is not created, so that path must be recognised
    // without it.
    const struct {
        const char* flag;
        std::string path;
    } cases[] = {
        {"--log", prefs},
        {"--analytics", Path("link-to-prefs")},
        {"--snapshot", Path("hard-link-to-prefs")},
        {"--snapshot", Path("sub/../prefs.sqlite3")},
        {"--log", prefs + ".lock"},
        // The write-ahead log holds saves not yet checkpointed into the file, after a killed run too.
        {"--analytics", prefs + "-wal"},
        {"--snapshot", prefs + "-shm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flag) + " " + c.path);
        EXPECT_EQ(Run({c.flag, c.path}), 2);
        EXPECT_EQ(stderrText,
                  "horde: " + std::string(c.flag) + ": '" + c.path +
                      "' is the preference store (--prefs); writing there would destroy the saved "
                      "progress\n");
        EXPECT_EQ(ReadFile(prefs), before);
    }
    // Read after the loop, so the test's own opening of the store cannot disturb the byte
    // comparisons.
    EXPECT_EQ(StoredSessions(), 7);
}

TEST_F(RunHardeningTest, EveryOutputFollowsOneRuleForFoldersWithOneLine) {
    fs::create_directories(dir / "folder");
    for (const char* flag : {"--log", "--analytics", "--snapshot"}) {
        SCOPED_TRACE(flag);
        EXPECT_EQ(Run({flag, Path("folder")}), 2);
        EXPECT_EQ(stderrText, "horde: " + std::string(flag) + ": '" + Path("folder") +
                                  "' is a folder; expected a file path\n");
        // This test does not seed a store, so the file would exist only if the refused run had
        // created it.
        EXPECT_FALSE(fs::exists(prefs));  // checked before the store is opened
    }
    // Missing folders are made for each of them alike.
    EXPECT_EQ(Run({"--log", Path("a/log.txt"), "--analytics", Path("b/calls.jsonl"), "--snapshot",
                   Path("c/snapshot.json")}),
              0)
        << stderrText;
    EXPECT_TRUE(fs::is_regular_file(dir / "a/log.txt"));
    EXPECT_TRUE(fs::is_regular_file(dir / "b/calls.jsonl"));
    EXPECT_TRUE(fs::is_regular_file(dir / "c/snapshot.json"));
}

TEST_F(RunHardeningTest, ASnapshotThatCannotBeWrittenFailsTheRun) {
    // On Linux /dev/full can be opened but fails every write as if the disk were full, so the
    // error comes from the write itself.
    EXPECT_EQ(Run({"--snapshot", "/dev/full"}), 2);
    EXPECT_EQ(LastLine(stderrText), "horde: --snapshot: cannot write '/dev/full' (No space left on device)");

    // A script's snapshot: NAME.json is taken by a folder, so it cannot be written.
    fs::create_directories(dir / "shots/first.json");
    // A snapshot named in a script goes into the folder of the --snapshot path, here
    // shots/first.json. The script continues after it, yet the run must still end with status 2.
    std::ofstream(dir / "shot.script") << "frames 2\nsnapshot first\nframes 2\n";
    EXPECT_EQ(Run({"--script", Path("shot.script"), "--snapshot", Path("shots/end.json")}), 2);
    EXPECT_NE(
        LastLine(stderrText).find("horde: snapshot first: cannot write '" + Path("shots/first.json") + "'"),
        std::string::npos)
        << stderrText;
}

// Both the script's snapshot and the final one are tried on links to a file elsewhere. The links
// must become regular files and their target must keep its text.
TEST_F(RunHardeningTest, ALinkPlantedInTheSnapshotFolderIsReplacedNotFollowed) {
    fs::create_directories(dir / "shots");
    std::ofstream(dir / "victim.txt") << "keep me";
    fs::create_symlink(dir / "victim.txt", dir / "shots/first.json");
    fs::create_symlink(dir / "victim.txt", dir / "shots/end.json");
    std::ofstream(dir / "shot.script") << "frames 2\nsnapshot first\n";
    EXPECT_EQ(Run({"--script", Path("shot.script"), "--snapshot", Path("shots/end.json")}), 0) << stderrText;
    EXPECT_EQ(ReadFile(dir / "victim.txt"), "keep me");
    for (const char* name : {"shots/first.json", "shots/end.json"}) {
        EXPECT_FALSE(fs::is_symlink(dir / name)) << name;
        EXPECT_NE(ReadFile(dir / name).find("\"frame\""), std::string::npos) << name;
    }
    // A name with ".tmp-" would mean a temporary file was left behind after the snapshot was put
    // in place.
    for (const auto& entry : fs::directory_iterator(dir / "shots"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST(OutputFiles, AFailedWriteKeepsTheLastGoodFile) {
    const fs::path path =
        fs::temp_directory_path() / ("horde-output-" + std::to_string(::getpid()) + ".json");
    std::ofstream(path) << "last good";
    // A file-size limit makes the write fail part way, as a full disk would.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // The struct keyword is needed because sigaction is also the name of a function.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    // By default SIGXFSZ ends the process. Ignored, it lets the write return the error "File too
    // large".
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit small = old;
    // Only the soft limit is lowered, since an unprivileged process could not raise the hard one
    // again. 16 bytes is far below the 4096 about to be written.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool written = WriteFileReplacing(path.string(), std::string(4096, 'x'), error);
    // Restored before any result is checked, because the limit covers the whole process and could
    // also cut off the test's own output files.
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(ReadFile(path), "last good");
    // The system's temporary folder is shared, so only leftovers carrying this file's name count.
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find("." + path.filename().string() + ".tmp-"),
                  std::string::npos);
    fs::remove(path);
}

// ---- the store ----

TEST_F(RunHardeningTest, ASecondRunOnAHeldStoreIsRefusedAndCostsNothing) {
    SeedStore(14);
    {
        // Held by the test process while the program runs as another one, which is why the message
        // below names the test's own process id.
        auto holder = SqlitePrefsStore::Open(prefs, {.busyTimeoutMs = 0, .exclusive = true});
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(Run({}), 3);
        // Status 3 sets a store in use apart from the bad arguments and failed writes that end
        // with 2.
        EXPECT_EQ(stderrText, "horde: --prefs: '" + prefs + "' is in use by another running game (process " +
                                  std::to_string(::getpid()) + "); let it end, or give another --prefs\n");
    }
    // Still 14, so the refused run was not counted. With the holder gone, the next run is accepted
    // and makes it 15.
    EXPECT_EQ(StoredSessions(), 14);
    EXPECT_EQ(Run({}), 0) << stderrText;
    EXPECT_EQ(StoredSessions(), 15);
}

TEST_F(RunHardeningTest, SigtermAndSigintFinishTheFrameSaveAndExitWith128PlusTheSignal) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // Both signals use the same paths. Without a fresh store the second pass would count 2
        // sessions, and an old snapshot could pass for a new one.
        fs::remove(prefs);
        fs::remove(dir / "snapshot.json");
        // No limit: the run goes on until the signal.
        pid_t pid =
            Start({"--headless", "--seed", "1", "--prefs", prefs, "--snapshot", Path("snapshot.json")});
        // Sent once the run has its handlers, which it sets just before the first frame.
        const std::string status = "/proc/" + std::to_string(pid) + "/status";
        bool ready = false;
        // Up to 2000 tries 10 ms apart, so about 20 seconds before the test gives up.
        for (int i = 0; i < 2000 && !ready; ++i) {
            std::ifstream in(status);
            std::string line;
            while (std::getline(in, line))
                if (line.starts_with("SigCgt:")) {
                    // SigCgt is a hexadecimal mask of caught signals in which signal n is bit n -
                    // 1. SIGTERM is 15 and SIGINT is 2, so both bits together are 0x4002. The 7
                    // skips the label, and strtoull skips the tab after it.
                    const unsigned long long caught = std::strtoull(line.c_str() + 7, nullptr, 16);
                    ready = (caught >> (SIGTERM - 1) & 1) && (caught >> (SIGINT - 1) & 1);
                }
            if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A signal sent before the handlers are set would simply kill the program and test
        // nothing.
        ASSERT_TRUE(ready) << "the run never set its signal handlers";
        ASSERT_EQ(kill(pid, signal), 0);
        // SIGTERM gives 143 and SIGINT 130. Had the signal itself ended the program, Wait would
        // return -15 or -2.
        EXPECT_EQ(Wait(pid), 128 + signal) << stderrText;
        EXPECT_EQ(StoredSessions(), 1);
        EXPECT_NE(ReadFile(dir / "snapshot.json").find("\"frame\""), std::string::npos);
    }
}

// ---- content and paths given by a person ----

TEST_F(RunHardeningTest, AnEscapeInAContentOrScriptPathDoesNotReachTheTerminal) {
    // The folder name holds an escape character and a newline. Each must come out as "?", or the
    // path could control the terminal or split the message into two lines.
    const std::string content = Path("bad\x1b[2J\ncontent");
    fs::create_directories(content);
    std::ofstream(fs::path(content) / "build.json") << "{";
    EXPECT_EQ(Run({"--content", content}), 2);
    EXPECT_EQ(Lines(stderrText), 1u) << stderrText;
    EXPECT_NE(stderrText.find("bad?[2J?content/build.json: line 1, column 2: bad JSON"), std::string::npos)
        << stderrText;

    // No such file is made, so reading it fails. The name holds an escape and a bell character,
    // and both are shown as "?".
    EXPECT_EQ(Run({"--script", Path("no\x1b]0;x\ascript")}), 2);
    EXPECT_EQ(stderrText,
              Path("no?]0;x?script") + ": cannot read the script: no such file or no permission\n");
}

}  // namespace
}  // namespace horde
