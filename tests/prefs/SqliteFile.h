#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>

namespace horde::testing {

// One row of the prefs table as SQLite itself reports it.
struct RawRow {
    std::string kind;
    std::string type;  // typeof(value): integer, real, text, ...
    std::string text;  // the value as text (exact bytes for strings)
    double real = 0;   // the value as a double (exact for reals)
};

// A direct connection to a preference file, independent of the store under test.
class SqliteFile {
public:
    explicit SqliteFile(const std::string& path) {
        int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        EXPECT_EQ(rc, SQLITE_OK) << path;
    }
    ~SqliteFile() { sqlite3_close(_db); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    void Exec(const std::string& sql) {
        char* error = nullptr;
        int rc = sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }

    std::map<std::string, RawRow> Rows() {
        std::map<std::string, RawRow> rows;
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(_db, "SELECT key, kind, typeof(value), value, value FROM prefs", -1, &s,
                                    nullptr);
        EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(_db);
        while (rc == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
            RawRow row;
            row.kind = Text(s, 1);
            row.type = Text(s, 2);
            row.text = Text(s, 3);
            row.real = sqlite3_column_double(s, 4);
            rows.emplace(Text(s, 0), row);
        }
        sqlite3_finalize(s);
        return rows;
    }

private:
    static std::string Text(sqlite3_stmt* s, int column) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(s, column))) : std::string();
    }

    sqlite3* _db = nullptr;
};

}  // namespace horde::testing
