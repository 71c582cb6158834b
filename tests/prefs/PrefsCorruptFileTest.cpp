/*
 * Feeds damaged, foreign, locked and empty files to SqlitePrefsStore and checks what Open keeps,
 * moves aside or refuses. The tests build a file with raw SQL or raw bytes, remember its bytes
 * where they matter, open it under a LogCapture, and then look at the values, the log and the
 * files beside it. The outcomes differ by cause: an unusable database goes to a numbered
 * ".corrupt-N" name with a warning, readable rows are carried over, and a file that is no database
 * or is locked gives a null store and an error. Several tests also flush and open again, to show
 * that the replacement file is accepted quietly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/prefs/SqlitePrefsStore.h"
#include "tests/prefs/PrefsFileFixture.h"
#include "tests/prefs/SqliteFile.h"
#include "tests/support/LogCapture.h"

namespace horde {
namespace {

using testing::LogCapture;
using testing::SqliteFile;

// The table as the store writes it, and the same without the CHECK so that a file can hold any kind.
constexpr const char* kGoodTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','string')), "
    "value NOT NULL)";
constexpr const char* kUncheckedTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value)";

// Gives the same 4119 bytes on each call: a 23-byte text line, then 4096 bytes that repeat every
// 251. For example i = 1 gives 7919 % 251 = 138. The largest product, 4095 * 7919, still fits an
// int.
std::string GarbageBytes() {
    std::string bytes = "this is not a database\n";
    for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<char>((i * 7919) % 251));
    return bytes;
}

// The SqliteFile is a temporary that is destroyed at the end of the statement, so callers read or
// open the file only after this handle is gone.
void WithSql(const std::string& path, const std::string& sql) {
    SqliteFile(path).Exec(sql);
}

// A store of 400 rows ('key1'..'key400') with one 4 KiB page overwritten: page 2 is the table's root, page 3
// the root of its key index, and the later pages hold the rows.
void DamagedStore(const std::string& path, int page) {
    // The recursive query counts i from 1 to 400, and printf('%.200c', 'x') repeats the letter 200
    // times. That makes about 80 KB of values, enough to spread the rows over many pages.
    WithSql(path, std::string(kGoodTable) +
                      "; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                      "INSERT INTO prefs SELECT 'key' || i, 'string', printf('%.200c', 'x') FROM n");
    std::string bytes = testing::PrefsFileFixture::ReadBytes(path);
    // Makes sure the whole page lies inside the file, so the loop cannot write past the end of the
    // string. A failure here returns from this helper only; the calling test goes on.
    ASSERT_GT(bytes.size(), static_cast<size_t>(page) * 4096u);
    // SQLite counts pages from 1, so page 2 is bytes 4096 to 8191. Page 1, with the file header
    // and the schema, must stay intact, or the file would no longer pass for a database.
    for (size_t i = static_cast<size_t>(page - 1) * 4096; i < static_cast<size_t>(page) * 4096; ++i)
        bytes[i] = static_cast<char>(0xAB);
    testing::PrefsFileFixture::WriteBytes(path, bytes);
}

// The builder makes the file at the path it is given, where nothing exists yet. The name becomes
// part of the test's name.
struct CorruptCase {
    const char* name;
    std::function<void(const std::string& path)> build;
};

// Each entry is a file with a valid SQLite header, so it gets past the check that refuses foreign
// files and has to fail on the prefs table itself.
const CorruptCase kCorruptCases[] = {
    {"DatabaseWithoutTheTable", [](const std::string& p) { WithSql(p, "CREATE TABLE scores(level, best)"); }},
    {"TableMissingAColumn",
     [](const std::string& p) { WithSql(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value)"); }},
    {"TableWithAnExtraColumn",
     [](const std::string& p) {
         // The three expected columns are all here; one column too many is enough to set the file
         // aside.
         WithSql(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value, note)");
     }},
    {"KeyNotThePrimaryKey",
     [](const std::string& p) { WithSql(p, "CREATE TABLE prefs(key TEXT, kind TEXT, value)"); }},
    {"PrefsIsAView",
     [](const std::string& p) {
         // The view offers the right name and the right columns, yet it must not be accepted in
         // place of a table.
         WithSql(p,
                 "CREATE TABLE base(key TEXT PRIMARY KEY, kind TEXT, value); "
                 "CREATE VIEW prefs AS SELECT key, kind, value FROM base");
     }},
    // No row reads: the table's root page is gone.
    {"DamagedTableRoot", [](const std::string& p) { DamagedStore(p, 2); }},
};

class PrefsCorruptFileTest : public testing::PrefsFileFixture,
                             public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(PrefsCorruptFileTest, IsMovedAsideWithAWarningAndTheFreshStoreWorks) {
    const std::string path = PathOf("prefs.sqlite3");
    GetParam().build(path);
    // Read before Open, which moves the file, so that the copy can be compared byte for byte.
    const std::string original = ReadBytes(path);
    ASSERT_FALSE(original.empty());

    LogCapture log;
    auto store = Open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->HasKey("a"));
    // "key1" exists only in the damaged-root case, where it shows that no row was recovered.
    EXPECT_FALSE(store->HasKey("key1"));
    EXPECT_EQ(ReadBytes(path + ".corrupt-1"), original);
    // An ASSERT, because the next line takes the first log entry and needs one to be there.
    ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1u);
    const std::string& warning = log.lines()[0];
    EXPECT_NE(warning.find("'" + path + "'"), std::string::npos) << warning;
    EXPECT_NE(warning.find("'" + path + ".corrupt-1'"), std::string::npos) << warning;
    // The warning has to stay on one log line, whatever error text is put into it.
    EXPECT_EQ(warning.find('\n'), std::string::npos) << warning;

    store->SetInt("Level", 2);
    ASSERT_TRUE(store->Flush());
    auto reopened = Open(path);
    EXPECT_EQ(reopened->GetInt("Level"), 2);
    // The count is still 1 after the second Open, so the newly written file was accepted without
    // another warning.
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
    EXPECT_EQ(ReadBytes(path + ".corrupt-1"), original);
}

// GoogleTest allows only letters, digits and underscores in these names, and they must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Files, PrefsCorruptFileTest, ::testing::ValuesIn(kCorruptCases),
                         [](const ::testing::TestParamInfo<CorruptCase>& info) { return info.param.name; });

class PrefsBadFileTest : public testing::PrefsFileFixture {};

TEST_F(PrefsBadFileTest, ASecondBadFileTakesTheNextFreeNumber) {
    const std::string path = PathOf("prefs.sqlite3");
    WithSql(path, "CREATE TABLE scores(level, best)");
    const std::string first = ReadBytes(path);
    ASSERT_NE(SqlitePrefsStore::Open(path), nullptr);
    // This runs CREATE TABLE prefs at the same path, so the path must hold no such table by now.
    // The first Open has set the old file aside, and its store was destroyed at the end of the
    // ASSERT with nothing flushed.
    DamagedStore(path, 2);
    const std::string second = ReadBytes(path);
    // Starts after the first Open, so the single warning expected below belongs to the second file
    // alone.
    LogCapture log;
    ASSERT_NE(SqlitePrefsStore::Open(path), nullptr);
    EXPECT_EQ(ReadBytes(path + ".corrupt-1"), first);
    EXPECT_EQ(ReadBytes(path + ".corrupt-2"), second);
    ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1u);
    EXPECT_NE(log.lines()[0].find("'" + path + ".corrupt-2'"), std::string::npos) << log.lines()[0];
}

// A file that is not an SQLite database at all is something else given as the store by mistake: it is not
// the player's progress to move aside, so it is refused and left exactly as it was, with nothing beside it.
TEST_F(PrefsBadFileTest, AFileThatIsNoDatabaseIsRefusedAndLeftUntouched) {
    // The last case is a true prefix of the 16-byte SQLite header. Comparing only the bytes that
    // are present would accept it, so the length has to count too.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"garbage", GarbageBytes()},
        {"a short note", "first"},
        {"a level file", R"({"name": "Level_1", "components": [{"type": "Level", "_levelNumber": 1}]})"},
        {"a header cut short", "SQLite form"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf("prefs.sqlite3");
        WriteBytes(path, c.bytes);
        // The file is written once for both modes, so the checks after this loop show that neither
        // a shared nor an exclusive attempt changed it or left a lock file.
        for (bool exclusive : {false, true}) {
            LogCapture log;
            // Starts as None, so the NotAStore expected below can only have been set by Open.
            SqlitePrefsStore::OpenFailure failure = SqlitePrefsStore::OpenFailure::None;
            std::string why;
            EXPECT_EQ(
                SqlitePrefsStore::Open(path, {.busyTimeoutMs = 50, .exclusive = exclusive}, &failure, &why),
                nullptr);
            EXPECT_EQ(failure, SqlitePrefsStore::OpenFailure::NotAStore);
            EXPECT_EQ(why, "it does not start with the SQLite header");
            EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
        }
        EXPECT_EQ(ReadBytes(path), c.bytes);
        EXPECT_FALSE(Exists(path + ".corrupt-1"));
        EXPECT_FALSE(Exists(path + ".lock"));
        std::filesystem::remove(path);
    }
}

// A database with nothing in it holds no progress. A game killed between making the file and its first
// commit leaves one (switching to the write-ahead log writes the first page), and setting it aside made the
// next check of the kill test fail.
TEST_F(PrefsBadFileTest, ADatabaseWithNothingInItIsAFreshStore) {
    // Both statements leave a file with a valid header and an empty schema: the first because
    // switching the journal mode writes page 1, the second because the only table is dropped
    // again.
    const struct {
        const char* name;
        const char* sql;
    } cases[] = {
        {"killed before the first commit", "PRAGMA journal_mode=WAL"},
        {"every table dropped", "CREATE TABLE t(x); DROP TABLE t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf("prefs.sqlite3");
        WithSql(path, c.sql);
        // Keeps this test apart from the one for a file of zero bytes.
        ASSERT_FALSE(ReadBytes(path).empty());
        LogCapture log;
        {
            // The inner scope destroys the store before the file is opened again, so the value 4
            // must come from disk.
            auto store = Open(path);
            ASSERT_NE(store, nullptr);
            EXPECT_EQ(log.lines().size(), 0u);
            store->SetInt("Level", 4);
            ASSERT_TRUE(store->Flush());
        }
        EXPECT_EQ(Open(path)->GetInt("Level"), 4);
        EXPECT_FALSE(Exists(path + ".corrupt-1"));
        std::filesystem::remove(path);
    }
}

// A file that fails SQLite's integrity check keeps every row that still reads: the file goes aside whole, as
// any damaged store, and the game goes on from the rows, written into a new file at the next save.
TEST_F(PrefsBadFileTest, ADamagedStoreKeepsTheRowsThatRead) {
    // Damage to page 3 hits only the key index, and the table can still be walked without it. Page
    // 5 holds rows: those stored before it, starting with 'key1', are read, while 'key400',
    // inserted last, lies beyond the damage.
    const struct {
        const char* name;
        int page;
        bool everyRow;
    } cases[] = {
        {"the key index damaged: every row reads", 3, true},
        {"a page of rows damaged: the rows before it read", 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf("prefs.sqlite3");
        DamagedStore(path, c.page);
        const std::string original = ReadBytes(path);
        LogCapture log;
        {
            auto store = Open(path);
            ASSERT_NE(store, nullptr);
            EXPECT_EQ(store->GetString("key1"), std::string(200, 'x'));
            // As the last row inserted, 'key400' stands for the end of the table: it is there only
            // if the read got all the way through.
            EXPECT_EQ(store->HasKey("key400"), c.everyRow);
            EXPECT_EQ(ReadBytes(path + ".corrupt-1"), original);
            // Until the Flush below, the recovered rows are only in the store object and in the
            // copy set aside; Open itself writes no new file.
            EXPECT_FALSE(Exists(path));
            ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1u);
            const std::string& warning = log.lines()[0];
            EXPECT_NE(warning.find("is damaged"), std::string::npos) << warning;
            // The exact count is checked only when all 400 rows survive. With a page of rows lost,
            // the number depends on how SQLite laid out the rows.
            EXPECT_NE(
                warning.find(c.everyRow ? "the 400 rows that read are kept" : "rows that read are kept"),
                std::string::npos)
                << warning;
            EXPECT_NE(warning.find("'" + path + ".corrupt-1'"), std::string::npos) << warning;
            EXPECT_EQ(warning.find('\n'), std::string::npos) << warning;
            store->SetInt("Level", 3);
            ASSERT_TRUE(store->Flush());
        }
        auto reopened = Open(path);
        EXPECT_EQ(reopened->GetInt("Level"), 3);
        EXPECT_EQ(reopened->GetString("key1"), std::string(200, 'x'));
        EXPECT_EQ(reopened->HasKey("key400"), c.everyRow);
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
        // Closes the store before its file is removed.
        reopened.reset();
        std::filesystem::remove(path);
        // Frees the number 1 for the next case, which would otherwise be moved to ".corrupt-2" and
        // fail the checks on ".corrupt-1".
        std::filesystem::remove(path + ".corrupt-1");
    }
}

TEST_F(PrefsBadFileTest, ALockedGoodStoreIsNotTakenForACorruptOne) {
    const std::string path = PathOf("prefs.sqlite3");
    {
        auto store = Open(path);
        store->SetInt("Level", 9);
        ASSERT_TRUE(store->Flush());
    }
    {
        SCOPED_TRACE("in write-ahead mode a writer's lock does not keep the store from being read");
        SqliteFile other(path);
        other.Exec("BEGIN EXCLUSIVE");
        EXPECT_EQ(Open(path)->GetInt("Level"), 9);
        other.Exec("COMMIT");
    }
    {
        // In the old journal mode it does, for as long as it is held.
        SqliteFile other(path);
        // SQLite leaves write-ahead mode only when no other connection has the file open. The
        // stores opened above are destroyed by now: one with its block, the other at the end of
        // its statement.
        other.Exec("PRAGMA journal_mode=DELETE");
        other.Exec("BEGIN EXCLUSIVE");
        LogCapture log;
        // The lock is held by this same thread, so no wait could outlast it; the 50 ms limit keeps
        // the test short.
        EXPECT_EQ(SqlitePrefsStore::Open(path, {.busyTimeoutMs = 50}), nullptr);
        // An error and no warning: the store could not be opened, but nothing was judged damaged
        // or moved.
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
        other.Exec("COMMIT");
    }
    EXPECT_FALSE(Exists(path + ".corrupt-1"));
    EXPECT_EQ(Open(path)->GetInt("Level"), 9);
}

// Rows that do not read as their kind, each beside good rows that must survive it.
struct BadRowCase {
    const char* name;
    const char* insert;  // the bad row, into a table without the CHECK
    const char* key;     // as the warning names it
    // The text that follows "(key ...): " in the warning and ends before the semicolon.
    const char* why;
};

// The value column has no declared type, so SQLite stores '12' as text and 5 as a number without
// converting them. 4294967296 is 2^32, which fits SQLite's 64-bit integers but would become 0 if
// cut to 32 bits, and 1e300 is far above the float limit of about 3.4e38. A NULL key is possible
// because SQLite allows NULL in a primary key that is not an INTEGER one. In the last case the
// escape character must show as '?' in the log.
const BadRowCase kBadRowCases[] = {
    {"UnknownKind", "INSERT INTO prefs VALUES ('a', 'bool', 1)", "'a'", "unknown kind"},
    {"IntRowHoldingText", "INSERT INTO prefs VALUES ('a', 'int', '12')", "'a'",
     "an int row holds no integer"},
    {"IntRowHoldingNull", "INSERT INTO prefs VALUES ('a', 'int', NULL)", "'a'",
     "an int row holds no integer"},
    {"IntRowBeyond32Bits", "INSERT INTO prefs VALUES ('a', 'int', 4294967296)", "'a'",
     "an int row holds more than 32 bits"},
    {"FloatRowBeyondFloatRange", "INSERT INTO prefs VALUES ('a', 'float', 1e300)", "'a'",
     "a float row holds a number beyond float range"},
    {"StringRowHoldingANumber", "INSERT INTO prefs VALUES ('a', 'string', 5)", "'a'",
     "a string row holds no text"},
    {"NullKey", "INSERT INTO prefs VALUES (NULL, 'int', 1)", "NULL", "key is not text"},
    {"NullKind", "INSERT INTO prefs VALUES ('a', NULL, 1)", "'a'", "kind is not text"},
    {"KeyWithAnEscape", "INSERT INTO prefs VALUES (char(27) || '[2J', 'int', 'x')", "'?[2J'",
     "an int row holds no integer"},
};

// GoogleTest finds this by argument-dependent lookup when it prints the parameter; without it a
// failure would show the struct as raw bytes.
void PrintTo(const BadRowCase& c, std::ostream* os) {
    *os << c.name;
}

class PrefsBadRowTest : public testing::PrefsFileFixture, public ::testing::WithParamInterface<BadRowCase> {};

TEST_P(PrefsBadRowTest, CostsOnlyItsOwnRowWithAWarningAndAKeptCopy) {
    const BadRowCase& c = GetParam();
    const std::string path = PathOf("prefs.sqlite3");
    // The bad row always goes in third, hence "row 3" in each expected warning. The good row after
    // it shows that reading goes on past the bad one.
    WithSql(path, std::string(kUncheckedTable) +
                      "; INSERT INTO prefs VALUES ('Analytics_SessionCounter', 'int', 15);"
                      " INSERT INTO prefs VALUES ('CurrentLevelNumber', 'int', 3); " +
                      c.insert + "; INSERT INTO prefs VALUES ('name', 'string', 'zed')");
    LogCapture log;
    auto store = Open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Analytics_SessionCounter"), 15);
    EXPECT_EQ(store->GetInt("CurrentLevelNumber"), 3);
    EXPECT_EQ(store->GetString("name"), "zed");
    EXPECT_FALSE(store->HasKey("a"));

    ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1u) << ::testing::PrintToString(log.lines());
    const std::string& warning = log.lines()[0];
    EXPECT_EQ(warning, "Prefs: '" + path + "': left out row 3 (key " + c.key + "): " + c.why +
                           "; the file as it was is kept in '" + path + ".corrupt-1'");
    // The bad row's bytes are in the copy, and gone from the store, so the next start is quiet.
    EXPECT_EQ(SqliteFile(path + ".corrupt-1").Rows().size(), 4u);
    // No Flush has run at this point: Open itself takes the bad row out of the file.
    EXPECT_EQ(SqliteFile(path).Rows().size(), 3u);
    // Destroyed first, so the next Open starts from what is on disk, as a new run of the game
    // would.
    store.reset();
    LogCapture again;
    EXPECT_EQ(Open(path)->GetInt("Analytics_SessionCounter"), 15);
    EXPECT_EQ(again.lines().size(), 0u);
    EXPECT_FALSE(Exists(path + ".corrupt-2"));
}

INSTANTIATE_TEST_SUITE_P(Rows, PrefsBadRowTest, ::testing::ValuesIn(kBadRowCases),
                         [](const ::testing::TestParamInfo<BadRowCase>& info) { return info.param.name; });

TEST_F(PrefsBadFileTest, EveryBadRowIsNamedAndAFileThatCannotBeWrittenKeepsThem) {
    const std::string path = PathOf("prefs.sqlite3");
    WithSql(
        path,
        std::string(kUncheckedTable) +
            "; INSERT INTO prefs VALUES ('Level', 'int', 4); INSERT INTO prefs VALUES ('x', 'int', 'one');"
            " INSERT INTO prefs VALUES ('y', 'blob', 2)");
    // The file was made by plain SQL and is in SQLite's default journal mode, where a BEGIN
    // IMMEDIATE still lets other connections read but makes them fail to write.
    SqliteFile writer(path);
    writer.Exec("BEGIN IMMEDIATE");  // another process is writing: reads work, writes wait
    LogCapture log;
    auto store = Open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Level"), 4);
    // One warning for each bad row, in row order: row 2 for 'x', then row 3 for 'y'.
    ASSERT_EQ(log.CountLevel(LogLevel::Warning), 2u);
    EXPECT_NE(
        log.lines()[0].find("left out row 2 (key 'x'): an int row holds no integer; it stays in the file as "
                            "it is (database is locked)"),
        std::string::npos)
        << log.lines()[0];
    EXPECT_NE(log.lines()[1].find("left out row 3 (key 'y'): unknown kind; it stays in the file as it is"),
              std::string::npos)
        << log.lines()[1];
    writer.Exec("COMMIT");
    // All three rows are still there, the bad ones included. As nothing was removed from the file,
    // no copy was made either.
    EXPECT_EQ(SqliteFile(path).Rows().size(), 3u);
    EXPECT_FALSE(Exists(path + ".corrupt-1"));
}

TEST_F(PrefsBadFileTest, AFolderAtThePathIsLeftAlone) {
    const std::string path = PathOf("prefs.sqlite3");
    // The folder inside shows whether the contents survive: a folder at the path is an error, not
    // a damaged file to be moved aside.
    std::filesystem::create_directories(path + "/inside");
    LogCapture log;
    EXPECT_EQ(SqlitePrefsStore::Open(path), nullptr);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
    EXPECT_TRUE(Exists(path + "/inside"));
    EXPECT_FALSE(Exists(path + ".corrupt-1"));
}

TEST_F(PrefsBadFileTest, AnEmptyFileIsAFreshStore) {
    const std::string path = PathOf("prefs.sqlite3");
    // Zero bytes hold no SQLite header either, yet this must not be refused like the short files
    // above, because SQLite itself treats an empty file as a new database.
    WriteBytes(path, "");
    LogCapture log;
    auto store = Open(path);
    // Checked right after Open, so not even a warning may come from the empty file.
    EXPECT_EQ(log.lines().size(), 0u);
    store->SetString("s", "v");
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(Open(path)->GetString("s"), "v");
    EXPECT_FALSE(Exists(path + ".corrupt-1"));
}

}  // namespace
}  // namespace horde
