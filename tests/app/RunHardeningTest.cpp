// The program run as a tester would run it, on outputs, stores and signals that try to hurt it: each case
// ends with its documented exit status and one line, and never costs the saved progress.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/OutputFiles.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "tests/prefs/SqliteFile.h"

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
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        const fs::path errPath = dir / "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, HORDE_BINARY, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    // The exit status, or -signal when a signal ended the program.
    int Wait(pid_t pid) {
        int raw = 0;
        waitpid(pid, &raw, 0);
        stderrText = ReadFile(dir / "stderr.txt");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    }
    int Run(std::vector<std::string> args) {
        std::vector<std::string> base{"--headless", "--seed", "1", "--frames", "30", "--prefs", prefs};
        base.insert(base.end(), args.begin(), args.end());
        return Wait(Start(base));
    }
    // A store holding a session count (and a player level), to see that nothing below costs it.
    void SeedStore(int sessions, int level = 1) {
        auto store = SqlitePrefsStore::Open(prefs);
        ASSERT_NE(store, nullptr);
        store->SetInt("Analytics_SessionCounter", sessions);
        store->SetInt("Level", level);
        ASSERT_TRUE(store->Flush());
    }
    int StoredSessions() {
        auto store = SqlitePrefsStore::Open(prefs);
        return store ? store->GetInt("Analytics_SessionCounter").value_or(-1) : -2;
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // Until the run plays frames: it sets its signal handlers just before the first one.
    static bool WaitUntilPlaying(pid_t pid) {
        const std::string status = "/proc/" + std::to_string(pid) + "/status";
        for (int i = 0; i < 2000; ++i) {
            std::ifstream in(status);
            std::string line;
            while (std::getline(in, line))
                if (line.starts_with("SigCgt:")) {
                    const unsigned long long caught = std::strtoull(line.c_str() + 7, nullptr, 16);
                    if ((caught >> (SIGTERM - 1) & 1) && (caught >> (SIGINT - 1) & 1)) return true;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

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

// PATH.lock removed while a game plays (a clean-up, a person tidying the folder) once let a second game in,
// which then saved over the first one's progress.
TEST_F(RunHardeningTest, RemovingTheLockFileDuringARunDoesNotLetASecondGameIn) {
    SeedStore(20);
    const pid_t first = Start({"--headless", "--seed", "1", "--prefs", prefs});
    ASSERT_TRUE(WaitUntilPlaying(first));
    ASSERT_TRUE(fs::remove(prefs + ".lock"));
    EXPECT_EQ(Run({}), 3) << stderrText;
    EXPECT_NE(stderrText.find("is in use by another running game"), std::string::npos) << stderrText;
    ASSERT_EQ(kill(first, SIGTERM), 0);
    EXPECT_EQ(Wait(first), 128 + SIGTERM) << stderrText;
    EXPECT_EQ(StoredSessions(), 21);
}

TEST_F(RunHardeningTest, SigtermAndSigintFinishTheFrameSaveAndExitWith128PlusTheSignal) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        fs::remove(prefs);
        fs::remove(dir / "snapshot.json");
        // No limit: the run goes on until the signal.
        pid_t pid =
            Start({"--headless", "--seed", "1", "--prefs", prefs, "--snapshot", Path("snapshot.json")});
        ASSERT_TRUE(WaitUntilPlaying(pid)) << "the run never set its signal handlers";
        ASSERT_EQ(kill(pid, signal), 0);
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

// ---- outputs that would destroy inputs, and outputs that fail ----

// No output may name an input (the content folder, the script) or another output: writing one empties or
// replaces what the run reads or writes elsewhere. Each is refused with one line before anything is written,
// and the file it named is left as it was.
TEST_F(RunHardeningTest, AnOutputNamingAnInputOrAnotherOutputIsRefusedAndTheFileKept) {
    const fs::path content = dir / "content";
    fs::copy(HORDE_CONTENT_DIR, content, fs::copy_options::recursive);
    const std::string level = (content / "levels/Level_2.json").string();
    const std::string build = (content / "build.json").string();
    std::ofstream(dir / "run.script") << "frames 3\n";
    const std::string script = Path("run.script");
    fs::create_symlink(level, dir / "link-to-level.json");
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string file;  // the file that must stay as it was
        std::string line;
    } cases[] = {
        {"--log onto a content file",
         {"--log", build},
         build,
         "horde: --log: '" + build +
             "' is in the content folder (--content); writing there would destroy the game's content"},
        {"--snapshot onto a level",
         {"--snapshot", level},
         level,
         "horde: --snapshot: '" + level +
             "' is in the content folder (--content); writing there would destroy the game's content"},
        {"--analytics onto a link to a level",
         {"--analytics", Path("link-to-level.json")},
         level,
         "horde: --analytics: '" + Path("link-to-level.json") +
             "' is in the content folder (--content); writing there would destroy the game's content"},
        {"--log onto the script",
         {"--script", script, "--log", script},
         script,
         "horde: --log: '" + script +
             "' is the script (--script); writing there would destroy it before it is read"},
        {"two outputs on one file",
         {"--log", Path("out.txt"), "--snapshot", Path("out.txt")},
         Path("out.txt"),
         "horde: --log: '" + Path("out.txt") +
             "' is also the --snapshot output; give each output a file of its own"},
    };
    std::ofstream(dir / "out.txt") << "keep me";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = ReadFile(c.file);
        ASSERT_FALSE(before.empty());
        std::vector<std::string> args{"--content", content.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(Run(args), 2);
        EXPECT_EQ(stderrText, c.line + "\n");
        EXPECT_EQ(ReadFile(c.file), before);
        EXPECT_FALSE(fs::exists(prefs));  // refused before the store is opened
    }
    // A script's snapshot is held to the same rule while the run goes on.
    std::ofstream(dir / "shot.script") << "frames 2\nsnapshot log\nframes 2\n";
    EXPECT_EQ(Run({"--script", Path("shot.script"), "--log", Path("shots/log.json"), "--snapshot",
                   Path("shots/end.json")}),
              2);
    EXPECT_EQ(LastLine(stderrText), "horde: snapshot log: '" + Path("shots/log.json") +
                                        "' is also the --log output; give each output a file of its own");
    EXPECT_NE(ReadFile(dir / "shots/log.json").find("[info]"), std::string::npos);
}

// A log or analytics file that cannot be written (a full disk) ends the run with exit 2 and one line, as a
// snapshot that cannot be written does; the progress is saved all the same.
TEST_F(RunHardeningTest, AnOutputThatCannotBeWrittenIsReportedAndFailsTheRun) {
    for (const char* flag : {"--log", "--analytics"}) {
        SCOPED_TRACE(flag);
        fs::remove(prefs);
        EXPECT_EQ(Run({flag, "/dev/full"}), 2);
        EXPECT_EQ(LastLine(stderrText),
                  "horde: " + std::string(flag) + ": cannot write '/dev/full' (No space left on device)");
        EXPECT_EQ(StoredSessions(), 1);
    }
}

// ---- a store that cannot be used ----

// The store cannot be held or read at start: the saved progress is shown wherever the file reads, stderr says
// that this run's progress will not be saved, and a headless run ends with exit 1. The file keeps what it
// held.
TEST_F(RunHardeningTest, AStoreThatCannotBeUsedShowsTheSavedProgressAndEndsWithExit1) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::function<void()> mend;
        bool readable;  // the saved level can still be shown
        bool needsNonRoot = false;
    };
    std::unique_ptr<testing::SqliteFile> locker;
    const Case cases[] = {
        {"PATH.lock is a folder", [&] { fs::create_directories(prefs + ".lock"); },
         [&] { fs::remove_all(prefs + ".lock"); }, true},
        {"PATH.lock is a link", [&] { fs::create_symlink(Path("elsewhere"), prefs + ".lock"); },
         [&] { fs::remove(prefs + ".lock"); }, true},
        {"a lock on the file held past the wait",
         [&] {
             locker = std::make_unique<testing::SqliteFile>(prefs);
             locker->Exec("PRAGMA journal_mode=DELETE");
             locker->Exec("BEGIN EXCLUSIVE");
         },
         [&] {
             locker->Exec("COMMIT");
             locker.reset();
         },
         true},
        {"a read-only lock file",
         [&] {
             std::ofstream(prefs + ".lock") << "";
             fs::permissions(prefs + ".lock", fs::perms::owner_read);
         },
         [&] { fs::remove(prefs + ".lock"); }, true, true},
        {"a read-only folder", [&] { fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec); },
         [&] { fs::permissions(dir, fs::perms::owner_all); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0) continue;  // root reads and writes whatever the modes say
        fs::remove(prefs);
        fs::remove(prefs + ".lock");
        SeedStore(5, 7);
        c.spoil();
        const std::string snapshot =
            (fs::temp_directory_path() / ("horde-harden-shot-" + std::to_string(::getpid()) + ".json"))
                .string();
        const int status = Run({"--snapshot", snapshot});
        c.mend();
        EXPECT_EQ(status, 1) << stderrText;
        EXPECT_NE(stderrText.find("horde: --prefs: '" + prefs + "' cannot be used ("), std::string::npos)
            << stderrText;
        EXPECT_NE(stderrText.find("); progress of this run will not be saved\n"), std::string::npos)
            << stderrText;
        EXPECT_EQ(LastLine(stderrText),
                  "horde: the preference store could not be used; this run's progress is lost");
        const std::string shot = ReadFile(snapshot);
        fs::remove(snapshot);
        if (c.readable) {
            EXPECT_NE(shot.find("\"player_level\": 7"), std::string::npos) << shot;
        }
        EXPECT_EQ(StoredSessions(), 5);
        EXPECT_EQ(SqlitePrefsStore::Open(prefs)->GetInt("Level"), 7);
        EXPECT_FALSE(fs::exists(prefs + ".corrupt-1"));
    }
    for (const char* what : {"a folder", "a FIFO"}) {
        SCOPED_TRACE(std::string("the path is ") + what);
        fs::remove_all(prefs);
        if (std::string(what) == "a folder")
            fs::create_directories(prefs);
        else
            ASSERT_EQ(::mkfifo(prefs.c_str(), 0644), 0);
        EXPECT_EQ(Run({}), 1) << stderrText;
        EXPECT_NE(stderrText.find("; progress of this run will not be saved\n"), std::string::npos)
            << stderrText;
        EXPECT_EQ(fs::is_directory(prefs), std::string(what) == "a folder");
        fs::remove_all(prefs);
    }
}

// A file given as the store that is not one (a note, a level) is refused with one line and exit 2, and left
// exactly as it was: it is not set aside and replaced by a database.
TEST_F(RunHardeningTest, AFileThatIsNoStoreIsRefusedAndLeftUntouched) {
    fs::copy_file(fs::path(HORDE_CONTENT_DIR) / "levels/Level_2.json", dir / "level.json");
    std::ofstream(dir / "note.txt") << "shopping: milk, eggs\n";
    for (const char* name : {"note.txt", "level.json"}) {
        SCOPED_TRACE(name);
        const std::string path = Path(name);
        const std::string before = ReadFile(path);
        EXPECT_EQ(Wait(Start({"--headless", "--seed", "1", "--frames", "10", "--prefs", path})), 2);
        EXPECT_EQ(LastLine(stderrText), "horde: --prefs: '" + path +
                                            "' is not a preference store (it does not start with the SQLite "
                                            "header); it is left as it is; give the path of a store, or of a "
                                            "file to be made");
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_FALSE(fs::exists(path + ".corrupt-1"));
        EXPECT_FALSE(fs::exists(path + ".lock"));
    }
}

// ---- scripts ----

TEST_F(RunHardeningTest, AScriptMustBeARegularFileOfAtMostAMegabyte) {
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    {
        std::ofstream big(dir / "big.script");
        const std::string line = "frames 1\n";
        for (size_t written = 0; written <= (1u << 20); written += line.size()) big << line;
    }
    const struct {
        std::string path;
        std::string why;
    } cases[] = {
        {"/dev/zero", "not a regular file (a device, FIFO or socket)"},
        {Path("fifo"), "not a regular file (a device, FIFO or socket)"},
        {Path("big.script"), "larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Run({"--script", c.path}), 2);
        EXPECT_EQ(stderrText, c.path + ": cannot read the script: " + c.why + "\n");
    }
}

}  // namespace
}  // namespace horde
