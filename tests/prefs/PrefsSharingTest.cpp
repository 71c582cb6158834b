/*
 * Checks what happens when two connections want the same preference file. A short SQLite lock held
 * elsewhere is waited out without a log line, both when opening and when flushing, while a store
 * opened as exclusive turns a second exclusive one away with a reason until the first is
 * destroyed. The lock helper has its lock before its constructor returns and frees it from a
 * thread, so the store under test can block on the test's own thread meanwhile.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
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

}  // namespace
}  // namespace horde
