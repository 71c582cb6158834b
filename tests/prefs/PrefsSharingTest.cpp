#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/prefs/SqlitePrefsStore.h"
#include "tests/prefs/PrefsFileFixture.h"
#include "tests/prefs/SqliteFile.h"
#include "tests/support/LogCapture.h"

namespace horde {
namespace {

using testing::LogCapture;
using testing::SqliteFile;
using Failure = SqlitePrefsStore::OpenFailure;

// Another process (here another connection) holds the file's write lock for 0.3 s, as a backup or an
// inspection would, then lets go.
class BriefLock {
public:
    explicit BriefLock(const std::string& path) : _file(path) {
        _file.Exec("BEGIN EXCLUSIVE");
        _release = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            _file.Exec("COMMIT");
        });
    }
    // Joining keeps the connection open until the thread has run its COMMIT; destroying a
    // std::thread that is still joinable would end the program.
    ~BriefLock() { _release.join(); }

private:
    SqliteFile _file;
    std::thread _release;
};

class PrefsSharingTest : public testing::PrefsFileFixture {
protected:
    void Seed(const std::string& path, int session) {
        auto store = Open(path);
        store->SetInt("Analytics_SessionCounter", session);
        ASSERT_TRUE(store->Flush());
    }
};

TEST_F(PrefsSharingTest, ALockHeldBrieflyAtStartUpIsWaitedOut) {
    const std::string path = PathOf("prefs.sqlite3");
    Seed(path, 14);
    LogCapture log;
    BriefLock lock(path);
    Failure failure = Failure::None;
    // With default options the wait has to outlast the 300 ms lock, or this gives null.
    auto store = SqlitePrefsStore::Open(path, {}, &failure);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(failure, Failure::None);
    EXPECT_EQ(store->GetInt("Analytics_SessionCounter"), 14);
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(PrefsSharingTest, AFlushMetByABriefLockWaitsAndWrites) {
    const std::string path = PathOf("prefs.sqlite3");
    Seed(path, 14);
    auto store = SqlitePrefsStore::Open(path, {});
    store->SetInt("Analytics_SessionCounter", 15);
    LogCapture log;
    {
        BriefLock lock(path);
        EXPECT_TRUE(store->Flush());
    }
    EXPECT_EQ(log.lines().size(), 0u);
    EXPECT_EQ(Open(path)->GetInt("Analytics_SessionCounter"), 15);
}

TEST_F(PrefsSharingTest, ASecondExclusiveHolderIsRefusedUntilTheFirstLetsGo) {
    const std::string path = PathOf("sub/prefs.sqlite3");
    const SqlitePrefsStore::Options exclusive{.busyTimeoutMs = 50, .exclusive = true};
    auto first = SqlitePrefsStore::Open(path, exclusive);
    ASSERT_NE(first, nullptr);
    // The holder's process id and a newline stand in a file beside the database, so process 1234
    // leaves 1234 in prefs.sqlite3.lock.
    EXPECT_EQ(ReadBytes(path + ".lock"), std::to_string(getpid()) + "\n");

    LogCapture log;
    Failure failure = Failure::None;
    EXPECT_EQ(SqlitePrefsStore::Open(path, exclusive, &failure), nullptr);
    EXPECT_EQ(failure, Failure::InUse);
    EXPECT_EQ(log.lines().size(), 0u);  // the caller says it, once

    // The first one's values are its own to write; the refused one changed nothing.
    first->SetInt("Analytics_SessionCounter", 15);
    ASSERT_TRUE(first->Flush());
    first.reset();
    // The variable still says InUse from the refusal, so the check below also shows that a
    // successful open sets it back to None.
    auto second = SqlitePrefsStore::Open(path, exclusive, &failure);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(failure, Failure::None);
    EXPECT_EQ(second->GetInt("Analytics_SessionCounter"), 15);
}

// PATH.lock removed while a game runs (a clean-up script, a person tidying the folder): a second game must
// not get in and save over the first one's values.
TEST_F(PrefsSharingTest, RemovingTheLockFileDoesNotLetASecondGameSaveOverTheFirst) {
    const SqlitePrefsStore::Options exclusive{.busyTimeoutMs = 50, .exclusive = true};
    {
        SCOPED_TRACE("the store file is there: it is held as well");
        const std::string path = PathOf("prefs.sqlite3");
        Seed(path, 14);
        auto first = SqlitePrefsStore::Open(path, exclusive);
        ASSERT_NE(first, nullptr);
        std::filesystem::remove(path + ".lock");
        Failure failure = Failure::None;
        EXPECT_EQ(SqlitePrefsStore::Open(path, exclusive, &failure), nullptr);
        EXPECT_EQ(failure, Failure::InUse);
        // The first game takes its lock file again at its next save, so later games see who holds it.
        LogCapture log;
        first->SetInt("Analytics_SessionCounter", 15);
        ASSERT_TRUE(first->Flush());
        EXPECT_EQ(ReadBytes(path + ".lock"), std::to_string(getpid()) + "\n");
        ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1u);
        EXPECT_NE(log.lines()[0].find("was removed or replaced during the run"), std::string::npos);
        EXPECT_EQ(Open(path)->GetInt("Analytics_SessionCounter"), 15);
    }
    {
        SCOPED_TRACE("a fresh store, not yet saved: the second game gets in, and the first stops saving");
        const std::string path = PathOf("fresh.sqlite3");
        auto first = SqlitePrefsStore::Open(path, exclusive);
        ASSERT_NE(first, nullptr);
        std::filesystem::remove(path + ".lock");
        auto second = SqlitePrefsStore::Open(path, exclusive);
        ASSERT_NE(second, nullptr);
        second->SetInt("Level", 9);
        ASSERT_TRUE(second->Flush());
        LogCapture log;
        first->SetInt("Level", 2);
        EXPECT_FALSE(first->Flush());
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
        EXPECT_TRUE(first->HasPendingChanges());
        EXPECT_EQ(Open(path)->GetInt("Level"), 9);
        // Once the second game has ended, the first holds the store again and its save goes through.
        second.reset();
        EXPECT_TRUE(first->Flush());
        EXPECT_EQ(Open(path)->GetInt("Level"), 2);
    }
}

}  // namespace
}  // namespace horde
