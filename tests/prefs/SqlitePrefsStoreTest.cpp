/*
 * Checks the file-backed store against the file itself. Writes and deletes show at once in the
 * store that made them but stay pending until a flush, which puts all of them into the file in one
 * transaction or, on failure, none and keeps them for a retry. The tests look from three sides:
 * the writing store, a second store opened on the same path, and a direct SQLite connection that
 * reads the raw rows. The rest covers failures on the way to the file and values that are hard to
 * store exactly.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/prefs/SqlitePrefsStore.h"
#include "tests/prefs/PrefsFileFixture.h"
#include "tests/prefs/SqliteFile.h"
#include "tests/support/LogCapture.h"

namespace horde {
namespace {

using testing::LogCapture;
using testing::RawRow;
using testing::SqliteFile;

class SqlitePrefsStoreTest : public testing::PrefsFileFixture {};

TEST_F(SqlitePrefsStoreTest, ValuesSurviveAReopenOnlyAfterAFlush) {
    const std::string path = PathOf("prefs.sqlite3");
    auto writer = Open(path);
    writer->SetInt("Level", 7);
    writer->SetInt("min", INT_MIN);
    writer->SetInt("max", INT_MAX);
    writer->SetFloat("DataValue lastTry_Level 1", 0.625f);
    writer->SetString("name", "horde");
    // Reads see the unflushed writes.
    EXPECT_EQ(writer->GetInt("Level"), 7);
    EXPECT_EQ(writer->GetString("name"), "horde");
    EXPECT_TRUE(writer->HasPendingChanges());

    {
        SCOPED_TRACE("reopened before the flush, while the writer lives");
        // The writer's five values exist only in its own memory at this point, so a second store
        // on the same path must find none of them.
        auto reader = Open(path);
        for (const char* key : {"Level", "min", "max", "DataValue lastTry_Level 1", "name"}) {
            EXPECT_FALSE(reader->HasKey(key)) << key;
        }
    }

    ASSERT_TRUE(writer->Flush());
    EXPECT_FALSE(writer->HasPendingChanges());
    {
        SCOPED_TRACE("reopened after the flush");
        auto reader = Open(path);
        EXPECT_EQ(reader->GetInt("Level"), 7);
        EXPECT_EQ(reader->GetInt("min"), INT_MIN);
        EXPECT_EQ(reader->GetInt("max"), INT_MAX);
        EXPECT_EQ(reader->GetFloat("DataValue lastTry_Level 1"), 0.625f);
        EXPECT_EQ(reader->GetString("name"), "horde");
    }

    // The file holds one row per key, the value stored in the SQLite type of its kind.
    std::map<std::string, RawRow> rows = SqliteFile(path).Rows();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows["Level"].kind, "int");
    EXPECT_EQ(rows["Level"].type, "integer");
    EXPECT_EQ(rows["Level"].text, "7");
    EXPECT_EQ(rows["DataValue lastTry_Level 1"].kind, "float");
    EXPECT_EQ(rows["DataValue lastTry_Level 1"].type, "real");
    // 0.625 is 5/8 and exact in binary, so the float widened to a double can be compared with the
    // double literal without a tolerance.
    EXPECT_EQ(rows["DataValue lastTry_Level 1"].real, 0.625);
    EXPECT_EQ(rows["name"].kind, "string");
    EXPECT_EQ(rows["name"].type, "text");
    EXPECT_EQ(rows["name"].text, "horde");
}

TEST_F(SqlitePrefsStoreTest, ChangesDroppedWithoutAFlushAreLost) {
    const std::string path = PathOf("prefs.sqlite3");
    {
        auto store = Open(path);
        store->SetInt("kept", 1);
        ASSERT_TRUE(store->Flush());
        // Both changes are still pending when the scope ends, and the destructor must not flush
        // them: the file keeps 1 for the first key, not 5, and never gets the second.
        store->SetInt("dropped", 2);
        store->SetInt("kept", 5);
    }
    auto reopened = Open(path);
    EXPECT_EQ(reopened->GetInt("kept"), 1);
    EXPECT_FALSE(reopened->HasKey("dropped"));
}

TEST_F(SqlitePrefsStoreTest, AFlushWithNothingToWriteCreatesNoFile) {
    const std::string path = PathOf("sub/prefs.sqlite3");
    auto store = Open(path);
    // With nothing pending a flush succeeds without touching the disk, so neither the file nor its
    // folder is needed.
    EXPECT_TRUE(store->Flush());
    store->SetInt("a", 1);
    // Deleting a key that was never flushed does not cancel out to nothing: a change stays
    // pending, so the next flush creates the file with a prefs table that has no rows.
    store->DeleteKey("a");
    EXPECT_FALSE(Exists(path));  // nothing is written before a flush
    EXPECT_TRUE(store->Flush());
    EXPECT_TRUE(Exists(path));
    EXPECT_TRUE(SqliteFile(path).Rows().empty());
}

TEST_F(SqlitePrefsStoreTest, DeletesStayPendingUntilTheFlushThatWritesThem) {
    const std::string path = PathOf("prefs.sqlite3");
    auto store = Open(path);
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    store->SetInt("c", 3);
    ASSERT_TRUE(store->Flush());

    store->DeleteKey("a");
    EXPECT_FALSE(store->HasKey("a"));
    // A fresh store reads the file, where the row still stands, while the store that deleted it
    // already answers that the key is gone.
    EXPECT_EQ(Open(path)->GetInt("a"), 1);
    ASSERT_TRUE(store->Flush());
    EXPECT_FALSE(Open(path)->HasKey("a"));

    // A clear followed by writes in the same flush: only the later writes remain, in one transaction.
    store->SetInt("before", 9);
    // The clear covers both the rows in the file (b and c) and the pending write just above. Of
    // the four steps only the string written after it survives, so the flush leaves one row.
    store->DeleteAll();
    store->SetString("after", "x");
    store->DeleteKey("c");
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_FALSE(store->HasKey("before"));
    EXPECT_EQ(Open(path)->GetInt("b"), 2);
    ASSERT_TRUE(store->Flush());
    std::map<std::string, RawRow> rows = SqliteFile(path).Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows["after"].text, "x");
}

TEST_F(SqlitePrefsStoreTest, AFlushThatFailsMidwayWritesNothingAndKeepsEveryChange) {
    const std::string path = PathOf("prefs.sqlite3");
    auto store = Open(path);
    store->SetInt("a", 0);
    store->SetInt("keep", 1);
    ASSERT_TRUE(store->Flush());
    // The file refuses one row; the other changes sort before it, so a flush that wrote row by row would have
    // stored them by the time it fails.
    SqliteFile(path).Exec(
        "CREATE TRIGGER poison BEFORE INSERT ON prefs WHEN NEW.key = 'poison' "
        "BEGIN SELECT RAISE(ABORT, 'no room'); END");

    // The changes mix an update, inserts and a delete, so a partial write of any sort would show.
    // In key order a, b and keep come before the refused row and z after it.
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    store->DeleteKey("keep");
    store->SetString("poison", "x");
    store->SetFloat("z", 3.5f);
    {
        LogCapture log;
        EXPECT_FALSE(store->Flush());
        // This one is an ASSERT because the next line reads the first log line, which must name
        // the file.
        ASSERT_EQ(log.CountLevel(LogLevel::Error), 1u);
        EXPECT_NE(log.lines()[0].find(path), std::string::npos) << log.lines()[0];
    }
    {
        SCOPED_TRACE("the file holds none of the failed flush");
        std::map<std::string, RawRow> rows = SqliteFile(path).Rows();
        // The two rows from the first flush are untouched: a is still 0, and keep has not been
        // deleted.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows["a"].text, "0");
        EXPECT_EQ(rows["keep"].text, "1");
    }
    EXPECT_TRUE(store->HasPendingChanges());
    EXPECT_EQ(store->GetInt("a"), 1);
    EXPECT_FALSE(store->HasKey("keep"));

    SqliteFile(path).Exec("DROP TRIGGER poison");
    // No change is made again before this flush, so it can only write what the failed one kept.
    // Three inserts and the update of a leave four rows, and the delete takes keep away.
    ASSERT_TRUE(store->Flush());
    {
        SCOPED_TRACE("the retry writes all of it");
        std::map<std::string, RawRow> rows = SqliteFile(path).Rows();
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows["a"].text, "1");
        EXPECT_EQ(rows["b"].text, "2");
        EXPECT_EQ(rows["poison"].text, "x");
        EXPECT_EQ(rows["z"].real, 3.5);
    }
}

TEST_F(SqlitePrefsStoreTest, AFlushBlockedByAnotherWriterSucceedsOnTheRetry) {
    const std::string path = PathOf("prefs.sqlite3");
    auto store = Open(path);
    store->SetInt("Level", 1);
    ASSERT_TRUE(store->Flush());

    store->SetInt("Level", 2);
    {
        SqliteFile other(path);
        // The lock is held on the same thread that flushes, so it cannot be released during the
        // wait. The flush has to give up and return false, unlike with a lock that another thread
        // lets go in time.
        other.Exec("BEGIN EXCLUSIVE");
        LogCapture log;
        EXPECT_FALSE(store->Flush());
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
        // The lock must end before the file is opened again below, since an exclusive transaction
        // can keep other connections from reading.
        other.Exec("COMMIT");
    }
    EXPECT_EQ(Open(path)->GetInt("Level"), 1);
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(Open(path)->GetInt("Level"), 2);
}

TEST_F(SqlitePrefsStoreTest, TheFlushCreatesMissingFoldersAndRetriesOnceTheyCanBeMade) {
    // A plain file where a folder must go makes the folder impossible to create, even for root.
    const std::string blocker = PathOf("data");
    WriteBytes(blocker, "not a folder");
    const std::string path = PathOf("data/horde/prefs.sqlite3");
    auto store = Open(path);
    store->SetInt("CurrentLevelNumber", 4);
    {
        LogCapture log;
        EXPECT_FALSE(store->Flush());
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
    }
    EXPECT_EQ(store->GetInt("CurrentLevelNumber"), 4);

    std::filesystem::remove(blocker);
    // The same store now makes both data and data/horde and then writes the value it kept through
    // the failure.
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(Open(path)->GetInt("CurrentLevelNumber"), 4);
}

TEST_F(SqlitePrefsStoreTest, KeysAndStringsWithQuotesAndSqlAreStoredLiterally) {
    const std::string texts[] = {
        "'",
        "\"",
        "''",
        "'; DROP TABLE prefs; --",
        "Robert'); DELETE FROM prefs WHERE ('1'='1",
        "?1 ?2 :key @v $x",
        "%s%n{}",
        "back\\slash",
        "line\nbreak\ttab\r",
        "\xD0\x97\xD0\xBE\xD0\xBC\xD0\xB1\xD0\xB8 \xF0\x9F\xA7\x9F",  // UTF-8 Cyrillic and an emoji
        "",
        "DataValue Infested_3",
        "money",
        "Money",  // keys differ by case only
        std::string(5000, 'q') + "'",
    };
    const std::string path = PathOf("prefs.sqlite3");
    {
        auto store = Open(path);
        // Each text serves as a key and, behind a prefix, as a value, so both paths into the
        // database are covered. The prefix keeps the two apart: the empty text becomes an empty
        // key with the value v: and a mix-up of key and value would show.
        for (const std::string& text : texts) store->SetString(text, "v:" + text);
        ASSERT_TRUE(store->Flush());
    }
    auto store = Open(path);
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_EQ(store->GetString(text), "v:" + text);
    }
    std::map<std::string, RawRow> rows = SqliteFile(path).Rows();
    // One row per text proves that no two keys were merged, such as money and Money, and that none
    // of the SQL in them was run.
    EXPECT_EQ(rows.size(), std::size(texts));
    for (const std::string& text : texts) EXPECT_EQ(rows[text].text, "v:" + text) << text.substr(0, 40);
}

TEST_F(SqlitePrefsStoreTest, FloatsRoundTripBitForBit) {
    const float values[] = {
        0.1f,
        1.0f / 3.0f,
        -0.0f,
        0.0f,
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::epsilon(),
        std::nextafter(1.0f, 2.0f),
        16777216.0f,
        -123456.789f,
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
    };
    const std::string path = PathOf("prefs.sqlite3");
    {
        auto store = Open(path);
        for (size_t i = 0; i < std::size(values); ++i) store->SetFloat("f" + std::to_string(i), values[i]);
        ASSERT_TRUE(store->Flush());
    }
    auto store = Open(path);
    std::map<std::string, RawRow> rows = SqliteFile(path).Rows();
    for (size_t i = 0; i < std::size(values); ++i) {
        const std::string key = "f" + std::to_string(i);
        SCOPED_TRACE(key);
        std::optional<float> read = store->GetFloat(key);
        ASSERT_TRUE(read.has_value());
        // Comparing bits is stricter than comparing floats: -0.0f == 0.0f is true although their
        // sign bits differ.
        EXPECT_EQ(std::bit_cast<uint32_t>(*read), std::bit_cast<uint32_t>(values[i]))
            << *read << " vs " << values[i];
        // Stored as a REAL widened from the float, not as text or a rounded double.
        EXPECT_EQ(rows[key].type, "real");
        // Every float fits a double exactly, so equality is the right check. 0.1f widens to about
        // 0.10000000149, and a value that went through the text 0.1 would come back as a different
        // double.
        EXPECT_EQ(rows[key].real, static_cast<double>(values[i]));
        EXPECT_EQ(std::signbit(rows[key].real), std::signbit(values[i]));
    }
}

TEST_F(SqlitePrefsStoreTest, NanIsRefusedSoItCannotFailEveryLaterFlush) {
    const std::string path = PathOf("prefs.sqlite3");
    auto store = Open(path);
    store->SetFloat("held", 0.5f);
    {
        LogCapture log;
        // SQLite turns a bound NaN into NULL, so the value has to be stopped here, before it
        // becomes a pending change. A refused write logs one error and leaves the key as it was:
        // held stays at 0.5 and fresh is not created.
        store->SetFloat("held", std::numeric_limits<float>::quiet_NaN());
        store->SetFloat("fresh", std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 2u);
    }
    EXPECT_EQ(store->GetFloat("held"), 0.5f);
    EXPECT_FALSE(store->HasKey("fresh"));
    // An ordinary write after the refusals shows that they left nothing pending that would make
    // the flush fail.
    store->SetInt("Level", 3);
    ASSERT_TRUE(store->Flush());
    auto reopened = Open(path);
    EXPECT_EQ(reopened->GetFloat("held"), 0.5f);
    EXPECT_FALSE(reopened->HasKey("fresh"));
    EXPECT_EQ(reopened->GetInt("Level"), 3);
}

}  // namespace
}  // namespace horde
