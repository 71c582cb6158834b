/*
 * Checks that a key holds one value of one kind, that of its last write, and that a typed read of
 * another kind comes back empty instead of converting. Each case in the table runs its writes
 * through an in-memory store, a file store that is left unflushed and a file store that is flushed
 * after each write and then reopened. All three must give the same typed reads, and the flushed
 * file must hold a single row marked with the last kind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/SqlitePrefsStore.h"
#include "tests/prefs/PrefsFileFixture.h"
#include "tests/prefs/SqliteFile.h"

namespace horde {
namespace {

// Writes to one key in order, and what each typed read must give afterwards.
struct KindCase {
    const char* name;
    // The literal's type picks the kind: 3 is an int, 2.5f a float, and text is spelled as
    // std::string.
    std::vector<PrefValue> writes;
    std::optional<int> asInt;
    std::optional<float> asFloat;
    std::optional<std::string> asString;
    const char* fileKind;
};

const KindCase kKindCases[] = {
    {"int is not read as float or string", {3}, 3, std::nullopt, std::nullopt, "int"},
    {"float is not read as int", {1.0f}, std::nullopt, 1.0f, std::nullopt, "float"},
    {"numeric string is not read as a number", {std::string("5")}, std::nullopt, std::nullopt, "5", "string"},
    {"float replaces int", {3, 2.5f}, std::nullopt, 2.5f, std::nullopt, "float"},
    {"int replaces float", {2.5f, 3}, 3, std::nullopt, std::nullopt, "int"},
    {"string replaces int", {3, std::string("three")}, std::nullopt, std::nullopt, "three", "string"},
    {"int replaces string", {std::string("three"), -4}, -4, std::nullopt, std::nullopt, "int"},
    {"back to the first kind", {1, 1.5f, 2}, 2, std::nullopt, std::nullopt, "int"},
};

void Write(PrefsStore& store, const std::string& key, const PrefValue& value) {
    if (const int* i = std::get_if<int>(&value)) store.SetInt(key, *i);
    if (const float* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
    if (const std::string* s = std::get_if<std::string>(&value)) store.SetString(key, *s);
}

class PrefsKindTest : public testing::PrefsFileFixture {};

TEST_F(PrefsKindTest, ALaterKindReplacesTheValueAndOtherKindsReadEmpty) {
    const std::string key = "DataValue Money";
    for (const KindCase& c : kKindCases) {
        SCOPED_TRACE(c.name);
        // The case name is part of the file name, so a case does not start with the row an earlier
        // one left under the same key.
        const std::string path = PathOf(std::string(c.name) + ".sqlite3");
        MemoryPrefsStore memory;
        auto unflushed = Open(PathOf(std::string(c.name) + "-unflushed.sqlite3"));
        auto flushedEach = Open(path);
        for (const PrefValue& value : c.writes) {
            Write(memory, key, value);
            Write(*unflushed, key, value);
            Write(*flushedEach, key, value);
            // Flushing after each write makes the change of kind meet a row already in the file:
            // {1, 1.5f, 2} stores an int, turns it into a float and then back into an int.
            ASSERT_TRUE(flushedEach->Flush());
        }
        auto reopened = Open(path);
        const std::pair<const char*, const PrefsStore*> stores[] = {
            {"memory", &memory}, {"file, unflushed", unflushed.get()}, {"file, reopened", reopened.get()}};
        for (const auto& [storeName, store] : stores) {
            SCOPED_TRACE(storeName);
            EXPECT_TRUE(store->HasKey(key));
            EXPECT_EQ(store->GetInt(key), c.asInt);
            EXPECT_EQ(store->GetFloat(key), c.asFloat);
            EXPECT_EQ(store->GetString(key), c.asString);
        }
        std::map<std::string, testing::RawRow> rows = testing::SqliteFile(path).Rows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[key].kind, c.fileKind);
    }
}

}  // namespace
}  // namespace horde
