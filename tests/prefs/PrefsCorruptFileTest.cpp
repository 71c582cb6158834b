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

std::string GarbageBytes() {
    std::string bytes = "this is not a database\n";
    for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<char>((i * 7919) % 251));
    return bytes;
}

void WithSql(const std::string& path, const std::string& sql) {
    SqliteFile(path).Exec(sql);
}

struct CorruptCase {
    const char* name;
    std::function<void(const std::string& path)> build;
};

const CorruptCase kCorruptCases[] = {
    {"GarbageBytes", [](const std::string& p) { testing::PrefsFileFixture::WriteBytes(p, GarbageBytes()); }},
    {"DatabaseWithoutTheTable", [](const std::string& p) { WithSql(p, "CREATE TABLE scores(level, best)"); }},
    {"DatabaseWithNoTablesLeft", [](const std::string& p) { WithSql(p, "CREATE TABLE t(x); DROP TABLE t"); }},
    {"TableMissingAColumn",
     [](const std::string& p) { WithSql(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value)"); }},
    {"TableWithAnExtraColumn",
     [](const std::string& p) {
         WithSql(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value, note)");
     }},
    {"KeyNotThePrimaryKey",
     [](const std::string& p) { WithSql(p, "CREATE TABLE prefs(key TEXT, kind TEXT, value)"); }},
    {"PrefsIsAView",
     [](const std::string& p) {
         WithSql(p,
                 "CREATE TABLE base(key TEXT PRIMARY KEY, kind TEXT, value); "
                 "CREATE VIEW prefs AS SELECT key, kind, value FROM base");
     }},
    {"UnknownKind",
     [](const std::string& p) {
         WithSql(p, std::string(kUncheckedTable) + "; INSERT INTO prefs VALUES ('a', 'bool', 1)");
     }},
    {"IntRowHoldingText",
     [](const std::string& p) {
         WithSql(p, std::string(kUncheckedTable) + "; INSERT INTO prefs VALUES ('a', 'int', '12')");
     }},
    {"IntRowBeyond32Bits",
     [](const std::string& p) {
         WithSql(p, std::string(kGoodTable) + "; INSERT INTO prefs VALUES ('a', 'int', 4294967296)");
     }},
    {"FloatRowBeyondFloatRange",
     [](const std::string& p) {
         WithSql(p, std::string(kGoodTable) + "; INSERT INTO prefs VALUES ('a', 'float', 1e300)");
     }},
    {"StringRowHoldingANumber",
     [](const std::string& p) {
         WithSql(p, std::string(kGoodTable) + "; INSERT INTO prefs VALUES ('a', 'string', 5)");
     }},
    {"NullKey",
     [](const std::string& p) {
         WithSql(p, std::string(kGoodTable) + "; INSERT INTO prefs VALUES (NULL, 'int', 1)");
     }},
    {"DamagedPage",
     [](const std::string& p) {
         WithSql(p, std::string(kGoodTable) +
                        "; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                        "INSERT INTO prefs SELECT 'key' || i, 'string', printf('%.200c', 'x') FROM n");
         std::string bytes = testing::PrefsFileFixture::ReadBytes(p);
         ASSERT_GT(bytes.size(), 4u * 4096u);
         for (size_t i = 2 * 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xAB);
         testing::PrefsFileFixture::WriteBytes(p, bytes);
     }},
};

class PrefsCorruptFileTest : public testing::PrefsFileFixture,
                             public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(PrefsCorruptFileTest, IsMovedAsideWithAWarningAndTheFreshStoreWorks) {
    const std::string path = PathOf("prefs.sqlite3");
    GetParam().build(path);
    const std::string original = ReadBytes(path);
    ASSERT_FALSE(original.empty());

    LogCapture log;
    auto store = Open(path);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_FALSE(store->HasKey("key1"));
    EXPECT_EQ(ReadBytes(path + ".corrupt-1"), original);
    ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1u);
    const std::string& warning = log.lines()[0];
    EXPECT_NE(warning.find("'" + path + "'"), std::string::npos) << warning;
    EXPECT_NE(warning.find("'" + path + ".corrupt-1'"), std::string::npos) << warning;
    EXPECT_EQ(warning.find('\n'), std::string::npos) << warning;

    store->SetInt("Level", 2);
    ASSERT_TRUE(store->Flush());
    auto reopened = Open(path);
    EXPECT_EQ(reopened->GetInt("Level"), 2);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
    EXPECT_EQ(ReadBytes(path + ".corrupt-1"), original);
}

INSTANTIATE_TEST_SUITE_P(Files, PrefsCorruptFileTest, ::testing::ValuesIn(kCorruptCases),
                         [](const ::testing::TestParamInfo<CorruptCase>& info) { return info.param.name; });

class PrefsBadFileTest : public testing::PrefsFileFixture {};

TEST_F(PrefsBadFileTest, ASecondBadFileTakesTheNextFreeNumber) {
    const std::string path = PathOf("prefs.sqlite3");
    WriteBytes(path, "first");
    ASSERT_NE(SqlitePrefsStore::Open(path), nullptr);
    WriteBytes(path, GarbageBytes());
    LogCapture log;
    ASSERT_NE(SqlitePrefsStore::Open(path), nullptr);
    EXPECT_EQ(ReadBytes(path + ".corrupt-1"), "first");
    EXPECT_EQ(ReadBytes(path + ".corrupt-2"), GarbageBytes());
    ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1u);
    EXPECT_NE(log.lines()[0].find("'" + path + ".corrupt-2'"), std::string::npos) << log.lines()[0];
}

TEST_F(PrefsBadFileTest, ALockedGoodStoreIsNotTakenForACorruptOne) {
    const std::string path = PathOf("prefs.sqlite3");
    {
        auto store = Open(path);
        store->SetInt("Level", 9);
        ASSERT_TRUE(store->Flush());
    }
    {
        SqliteFile other(path);
        other.Exec("BEGIN EXCLUSIVE");
        LogCapture log;
        EXPECT_EQ(SqlitePrefsStore::Open(path), nullptr);
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
        other.Exec("COMMIT");
    }
    EXPECT_FALSE(Exists(path + ".corrupt-1"));
    EXPECT_EQ(Open(path)->GetInt("Level"), 9);
}

TEST_F(PrefsBadFileTest, AFolderAtThePathIsLeftAlone) {
    const std::string path = PathOf("prefs.sqlite3");
    std::filesystem::create_directories(path + "/inside");
    LogCapture log;
    EXPECT_EQ(SqlitePrefsStore::Open(path), nullptr);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
    EXPECT_TRUE(Exists(path + "/inside"));
    EXPECT_FALSE(Exists(path + ".corrupt-1"));
}

TEST_F(PrefsBadFileTest, AnEmptyFileIsAFreshStore) {
    const std::string path = PathOf("prefs.sqlite3");
    WriteBytes(path, "");
    LogCapture log;
    auto store = Open(path);
    EXPECT_EQ(log.lines().size(), 0u);
    store->SetString("s", "v");
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(Open(path)->GetString("s"), "v");
    EXPECT_FALSE(Exists(path + ".corrupt-1"));
}

}  // namespace
}  // namespace horde
