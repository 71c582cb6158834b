/*
 * Checks how the store uses SQLite's write-ahead log: what survives a killed process, which files
 * remain after a normal close, how a file in the old journal mode is converted, and that rows
 * still in the log are not lost when a file is copied or moved aside. Crashes are real: a forked
 * child works on the file and is then killed, and the parent opens what it left. In write-ahead
 * mode a commit first goes to a "-wal" file, and closing the last connection folds it into the
 * main one, so which connections are open at each step matters.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "engine/prefs/SqlitePrefsStore.h"
#include "tests/prefs/PrefsFileFixture.h"
#include "tests/prefs/SqliteFile.h"
#include "tests/support/LogCapture.h"

namespace horde {
namespace {

using testing::LogCapture;
using testing::SqliteFile;

// The names in the folder of `path`.
std::set<std::string> FilesBeside(const std::string& path) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        names.insert(entry.path().filename().string());
    return names;
}

std::string JournalMode(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    std::string mode;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        mode = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return mode;
}

// Runs `body` in a child process that then dies by SIGKILL, as a player's game does when the phone kills it.
// What `body` leaves open stays open.
template <class F>
void InAProcessKilledAfterwards(F body) {
    // The child cannot report through GoogleTest, so a body that fails leaves with _exit(1). The
    // parent then sees a normal exit instead of a death by SIGKILL and fails the test. Nothing
    // gets to clean up on SIGKILL: no destructor runs and SQLite cannot fold in its log.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        body();
        ::kill(::getpid(), SIGKILL);
        ::_exit(99);  // not reached
    }
    int status = 0;
    // Waiting until the child is dead also makes sure that its file locks are released before the
    // parent opens the store.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child failed before it was killed";
}

class PrefsJournalTest : public testing::PrefsFileFixture {};

TEST_F(PrefsJournalTest, EveryFlushSurvivesAKilledProcessAndNothingElseDoes) {
    const std::string path = PathOf("prefs.sqlite3");
    const SqlitePrefsStore::Options exclusive{.busyTimeoutMs = 50, .exclusive = true};
    {
        SCOPED_TRACE("the first flush of a fresh store, killed before anything was checkpointed");
        InAProcessKilledAfterwards([&] {
            auto store = SqlitePrefsStore::Open(path, exclusive);
            if (!store) ::_exit(1);
            store->SetInt("Level", 2);
            store->SetString("name", "horde");
            if (!store->Flush()) ::_exit(1);
            store->SetInt("Level", 3);  // never flushed
            // Without this the unique_ptr would destroy the store when the lambda returns, which
            // is before the kill, and the test would see a normal close.
            store.release();            // dies open
        });
        EXPECT_TRUE(Exists(path + "-wal")) << "the commit is in the log, not yet in the file";
        auto store = SqlitePrefsStore::Open(path, exclusive);
        ASSERT_NE(store, nullptr) << "the dead holder's lock went with it";
        // The 2 was flushed and the 3 was not, so only the 2 may come back.
        EXPECT_EQ(store->GetInt("Level"), 2);
        EXPECT_EQ(store->GetString("name"), "horde");
    }
    {
        SCOPED_TRACE("later flushes over a recovered log");
        // The parent's store was closed at the end of the block above. An SQLite connection must
        // not be carried across a fork, and an exclusive store still open here would keep the
        // child out.
        InAProcessKilledAfterwards([&] {
            auto store = SqlitePrefsStore::Open(path, exclusive);
            if (!store) ::_exit(1);
            // 38 separate commits, the last of them 40. The deletion and the 41 that follow are
            // never flushed, so the parent must find 40 and the name still there.
            for (int level = 3; level <= 40; ++level) {
                store->SetInt("Level", level);
                if (!store->Flush()) ::_exit(1);
            }
            store->DeleteKey("name");
            store->SetInt("Level", 41);
            store.release();
        });
        auto store = SqlitePrefsStore::Open(path, exclusive);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetInt("Level"), 40);
        EXPECT_EQ(store->GetString("name"), "horde");
    }
}

TEST_F(PrefsJournalTest, AStoreAtRestIsOneFileInWriteAheadMode) {
    const std::string path = PathOf("prefs.sqlite3");
    {
        auto store = SqlitePrefsStore::Open(path, {.busyTimeoutMs = 50, .exclusive = true});
        ASSERT_NE(store, nullptr);
        for (int i = 0; i < 3; ++i) {
            store->SetInt("Level", i);
            ASSERT_TRUE(store->Flush());
        }
        EXPECT_TRUE(Exists(path + "-wal"));
    }
    // The folder is listed before the next two checks open the file again, because a connection to
    // a database in write-ahead mode can create side files of its own.
    EXPECT_EQ(FilesBeside(path), (std::set<std::string>{"prefs.sqlite3", "prefs.sqlite3.lock"}));
    EXPECT_EQ(JournalMode(path), "wal");
    EXPECT_EQ(SqliteFile(path).Rows()["Level"].text, "2");
}

TEST_F(PrefsJournalTest, AStoreInTheOldJournalModeOpensAndIsConvertedByItsFirstFlush) {
    const std::string path = PathOf("prefs.sqlite3");
    SqliteFile(path).Exec(
        "PRAGMA journal_mode=DELETE; CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind "
        "IN ('int','float','string')), value NOT NULL); INSERT INTO prefs VALUES ('Level', 'int', 5), "
        "('DataValue Money', 'int', 120)");
    // Makes sure the file really starts in the old mode, or the later check for "wal" would prove
    // no conversion.
    ASSERT_EQ(JournalMode(path), "delete");
    LogCapture log;
    {
        auto store = Open(path);
        EXPECT_EQ(store->GetInt("Level"), 5);
        store->SetInt("Level", 6);
        ASSERT_TRUE(store->Flush());
        // The second flush runs on the converted file, so both the switch and ordinary saving
        // after it are covered.
        store->SetInt("Level", 7);
        ASSERT_TRUE(store->Flush());
    }
    EXPECT_EQ(log.lines().size(), 0u);
    EXPECT_EQ(JournalMode(path), "wal");
    auto rows = SqliteFile(path).Rows();
    EXPECT_EQ(rows["Level"].text, "7");
    EXPECT_EQ(rows["DataValue Money"].text, "120");
    EXPECT_FALSE(Exists(path + "-journal"));
}

// A reader in the middle of a read keeps an old-mode file from switching, and from taking the save: the save
// fails as any locked save does, and the next one, once the reader is done, switches and writes.
TEST_F(PrefsJournalTest, AnOldModeStoreThatCannotSwitchYetSavesLaterInTheNewMode) {
    const std::string path = PathOf("prefs.sqlite3");
    SqliteFile(path).Exec(
        "PRAGMA journal_mode=DELETE; CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind "
        "IN ('int','float','string')), value NOT NULL); INSERT INTO prefs VALUES ('Level', 'int', 5)");
    auto store = Open(path);
    store->SetInt("Level", 6);
    {
        SqliteFile reader(path);
        // BEGIN by itself takes no lock in SQLite. The SELECT takes the shared lock, which is then
        // held until the COMMIT.
        reader.Exec("BEGIN; SELECT count(*) FROM prefs");
        LogCapture log;
        EXPECT_FALSE(store->Flush());
        ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1u);
        EXPECT_NE(log.lines()[0].find("stays in its old journal mode for now (database is locked)"),
                  std::string::npos)
            << log.lines()[0];
        // The failed switch is a warning and the failed save is an error, so a single flush logs
        // one of each.
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
        reader.Exec("COMMIT");
    }
    EXPECT_EQ(JournalMode(path), "delete");
    LogCapture log;
    // No value is set again here: the 6 from before the failed flush must still be waiting to be
    // written.
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(log.lines().size(), 0u);
    EXPECT_EQ(JournalMode(path), "wal");
    EXPECT_EQ(SqliteFile(path).Rows()["Level"].text, "6");
}

// What the log holds is part of the store: the copy kept beside a store with bad rows has it too.
TEST_F(PrefsJournalTest, TheCopyOfAStoreWithBadRowsHoldsWhatItsLogHolds) {
    const std::string path = PathOf("prefs.sqlite3");
    auto writer = Open(path);
    writer->SetInt("Level", 8);
    ASSERT_TRUE(writer->Flush());  // in the log only: the writer keeps the store open
    {
        SqliteFile other(path);
        // The table's CHECK looks only at the kind, so text in an int row is accepted. The writer
        // still has the file open, so closing this connection does not empty the log.
        other.Exec("INSERT INTO prefs VALUES ('bad', 'int', 'one')");
    }
    ASSERT_TRUE(Exists(path + "-wal"));
    LogCapture log;
    auto reader = Open(path);
    EXPECT_EQ(reader->GetInt("Level"), 8);
    ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1u);
    // A copy of the main file alone would miss both rows, since the 8 and the bad row were
    // committed to the log.
    auto copied = SqliteFile(path + ".corrupt-1").Rows();
    EXPECT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied["Level"].text, "8");
    EXPECT_EQ(copied["bad"].text, "one");
}

// A file in write-ahead mode that is not a store, left by a killed process with its rows in the log: the
// whole of it is moved aside, log included, and the fresh store starts empty beside it.
TEST_F(PrefsJournalTest, AForeignFileLeftWithItsLogIsMovedAsideWhole) {
    const std::string path = PathOf("prefs.sqlite3");
    // The connection is deliberately left open, so the table and its two rows are still in the log
    // when the child dies.
    InAProcessKilledAfterwards([&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; CREATE TABLE scores(level, best); "
                     "INSERT INTO scores VALUES (1, 10), (2, 20)",
                     nullptr, nullptr, nullptr);
    });
    LogCapture log;
    auto store = Open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((path + ".corrupt-1").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    // The table itself was created in the log, so this fails to prepare if the log's contents did
    // not come along under the new name. The expected sum is 10 + 20 = 30.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT sum(best) FROM scores", -1, &s, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 30);
    sqlite3_finalize(s);
    sqlite3_close(db);
    store->SetInt("Level", 1);
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(Open(path)->GetInt("Level"), 1);
}

}  // namespace
}  // namespace horde
