/*
 * Checks that the static PlayerPrefs calls reach whichever store was last handed to Use. The
 * fixture installs an in-memory store before each test and keeps a plain pointer to it, so a test
 * can look behind the static calls at sizes and flush counts. The save test swaps in an SQLite
 * store whose folder cannot be made at first, and the death test takes the store away.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "tests/prefs/PrefsFileFixture.h"
#include "tests/support/LogCapture.h"

namespace horde {
namespace {

class PlayerPrefsTest : public testing::PrefsFileFixture {
protected:
    void SetUp() override {
        PrefsFileFixture::SetUp();
        auto store = std::make_unique<MemoryPrefsStore>();
        // Taken before the move, which leaves the unique_ptr empty. The pointer does not own the
        // store, so it must not be used once a test installs another one.
        _memory = store.get();
        PlayerPrefs::Use(std::move(store));
    }
    void TearDown() override {
        PlayerPrefs::Use(nullptr);
        PrefsFileFixture::TearDown();
    }

    MemoryPrefsStore* _memory = nullptr;
};

TEST_F(PlayerPrefsTest, GettersGiveTheDefaultForAbsentKeysAndOtherKinds) {
    PlayerPrefs::SetInt("Level", 4);
    PlayerPrefs::SetFloat("lastTry", 0.75f);
    PlayerPrefs::SetString("name", "x");
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        std::string asString;
    };
    // No getter converts between kinds: "Level" holds the int 4, so GetFloat gives its default 2.5
    // and not 4.0.
    const Case cases[] = {
        {"absent", 11, 2.5f, "fallback"},
        {"Level", 4, 2.5f, "fallback"},
        {"lastTry", 11, 0.75f, "fallback"},
        {"name", 11, 2.5f, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, 11), c.asInt);
        EXPECT_EQ(PlayerPrefs::GetFloat(c.key, 2.5f), c.asFloat);
        EXPECT_EQ(PlayerPrefs::GetString(c.key, "fallback"), c.asString);
    }
    EXPECT_EQ(PlayerPrefs::GetInt("absent"), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("absent"), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetString("absent"), "");
}

TEST_F(PlayerPrefsTest, DeletesAndSavesReachTheInstalledStore) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    PlayerPrefs::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_TRUE(PlayerPrefs::HasKey("b"));
    PlayerPrefs::DeleteAll();
    EXPECT_EQ(_memory->Size(), 0u);
    // Sets and deletes alone do not flush; only Save does.
    EXPECT_EQ(_memory->FlushCount(), 0);
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(_memory->FlushCount(), 1);
}

TEST_F(PlayerPrefsTest, SaveReportsAFailedFlushAndTheNextSaveRetries) {
    const std::string blocker = PathOf("data");
    // A plain file named "data" keeps a folder of that name from being made, so the flush fails.
    WriteBytes(blocker, "a file where the folder must go");
    const std::string path = PathOf("data/prefs.sqlite3");
    PlayerPrefs::Use(SqlitePrefsStore::Open(path));
    PlayerPrefs::SetInt("Level", 3);
    // Compared as a difference, since the static count may carry over from earlier tests.
    const int saved = PlayerPrefs::SavedCount();
    {
        testing::LogCapture log;
        EXPECT_FALSE(PlayerPrefs::Save());
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
    }
    EXPECT_EQ(PlayerPrefs::SavedCount(), saved) << "a failed save is nothing to copy to lasting storage";
    std::filesystem::remove(blocker);
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::SavedCount(), saved + 1);
    EXPECT_EQ(Open(path)->GetInt("Level"), 3);
}

using PlayerPrefsDeathTest = PlayerPrefsTest;

TEST_F(PlayerPrefsDeathTest, UsingItBeforeAStoreIsInstalledNamesTheFix) {
    // Without debug checks the statement merely runs, and no death is expected.
    EXPECT_DEBUG_DEATH(
        {
            PlayerPrefs::Use(nullptr);
            PlayerPrefs::SetInt("Level", 1);
        },
        "PlayerPrefs::Use");
}

}  // namespace
}  // namespace horde
