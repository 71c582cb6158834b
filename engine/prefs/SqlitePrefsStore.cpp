#include "engine/prefs/SqlitePrefsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <system_error>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefsStore.h"

namespace horde {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, "
    "kind TEXT NOT NULL CHECK (kind IN ('int','float','string')), value NOT NULL)";

// Owns one prepared statement; a failed prepare leaves it empty and the caller reads sqlite3_errmsg.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { _rc = sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return _rc == SQLITE_OK; }
    int PrepareResult() const { return _rc; }
    sqlite3_stmt* Get() const { return _stmt; }

private:
    sqlite3_stmt* _stmt = nullptr;
    int _rc = SQLITE_OK;
};

std::string ColumnString(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

// integrity_check reports span lines; the log takes one line per entry.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// Result codes that say the bytes are not a usable database, as opposed to a file we could not get at.
bool MeansBadContents(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// A row left out at load: where it is, its key as the warning shows it, and why.
struct BadRow {
    sqlite3_int64 rowid = 0;
    int number = 0;  // 1-based, in the order the rows were read
    std::string key;
    std::string why;
};

struct LoadResult {
    // Recovered: the file fails its integrity check but its rows read; they are in the view.
    enum class Kind { Loaded, Recovered, BadContents, NotAStore, Unavailable };
    Kind kind = Kind::Loaded;
    std::string reason;
    std::vector<BadRow> badRows = {};  // Loaded only
};

// Text from the file, quoted for a log line: control bytes shown as '?', long text cut.
std::string ShownText(const std::string& text) {
    std::string out = "'";
    for (size_t i = 0; i < text.size() && i < 60; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    return out + (text.size() > 60 ? "...'" : "'");
}

// The key column of a row as a warning names it, whatever it holds.
std::string ShownKey(sqlite3_stmt* stmt, int column) {
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_NULL:
            return "NULL";
        case SQLITE_BLOB:
            return "a blob of " + std::to_string(sqlite3_column_bytes(stmt, column)) + " bytes";
        default:
            return ShownText(ColumnString(stmt, column));
    }
}

// The first path.corrupt-N not taken.
std::optional<std::string> FreeCorruptName(const std::string& path, std::string& error) {
    constexpr int kMaxAttempts = 100000;
    for (int n = 1; n <= kMaxAttempts; ++n) {
        std::string target = path + ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(target, ec))) return target;
    }
    error = "every name up to .corrupt-" + std::to_string(kMaxAttempts) + " is taken";
    return std::nullopt;
}

// A complete copy of the open database, through SQLite so that it is consistent whatever the journal mode.
bool BackUp(sqlite3* db, const std::string& target, std::string& error) {
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(target.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = copy ? sqlite3_errmsg(copy) : sqlite3_errstr(rc);
        sqlite3_close(copy);
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db, "main");
    if (!backup) {
        error = sqlite3_errmsg(copy);
        sqlite3_close(copy);
        return false;
    }
    rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) error = sqlite3_errstr(rc);
    sqlite3_close(copy);
    return rc == SQLITE_DONE;
}

// Every SQLite database starts with these 16 bytes.
constexpr char kSqliteHeader[] = "SQLite format 3";

bool StartsWithSqliteHeader(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    char head[sizeof kSqliteHeader] = {};
    const ssize_t n = ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    return n == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kSqliteHeader, sizeof head) == 0;
}

// A path as an SQLite URI file name, so that '?', '#' and '%' in it stay part of the name.
std::string UriFor(const std::string& path) {
    std::string uri = "file:";
    const std::string absolute = fs::absolute(path).string();
    for (const char c : absolute) {
        if (c == '?' || c == '#' || c == '%' || static_cast<unsigned char>(c) < 0x20) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri;
}

bool SameFile(int fd, const std::string& path) {
    struct stat held {
    }, named{};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

LoadResult Bad(std::string reason) {
    return {LoadResult::Kind::BadContents, std::move(reason)};
}
LoadResult Failed(sqlite3* db, int rc) {
    return {MeansBadContents(rc) ? LoadResult::Kind::BadContents : LoadResult::Kind::Unavailable,
            sqlite3_errmsg(db)};
}

// Renames path (and the journal files SQLite may have left beside it, so that a stale journal is never rolled
// into the fresh file) to path.corrupt-N. Returns the new name.
std::optional<std::string> MoveAside(const std::string& path, std::string& error) {
    std::optional<std::string> target = FreeCorruptName(path, error);
    if (!target) return std::nullopt;
    std::error_code ec;
    fs::rename(path, *target, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (fs::exists(fs::symlink_status(path + suffix, ec)))
            fs::rename(path + suffix, *target + suffix, ec);
    }
    return target;
}

}  // namespace

struct SqlitePrefsStore::Impl {
    std::string path;
    Options options;
    std::string why;  // what kept Open from holding the store, for the caller's message
    int lockFd = -1;  // PATH.lock, held for the store's life with Options::exclusive
    // The store file itself, locked as well with Options::exclusive: removing PATH.lock while a game runs
    // must not let a second game in. Closed only after SQLite let go of the file, since closing any
    // descriptor of a file drops the process's POSIX locks on it, SQLite's among them.
    int storeFd = -1;
    sqlite3* db = nullptr;  // open once the file exists; closed after a failed flush so the next one reopens
    // Per connection: the journal mode has been set, and the flush's statements, prepared once the table is
    // there, are kept for every later flush.
    bool journalSet = false;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    MemoryPrefsStore view;  // the file's rows with every pending change applied
    // Keys changed since the last flush; the flush writes each one's current state in the view (a row, or
    // none).
    std::set<std::string, std::less<>> dirty;
    bool clearPending = false;  // DeleteAll since the last flush: the flush empties the table first

    ~Impl() {
        Close();
        ReleaseStoreFile();
        if (lockFd >= 0) ::close(lockFd);  // releases the hold
    }

    void ReleaseStoreFile() {
        if (storeFd >= 0) ::close(storeFd);
        storeFd = -1;
    }

    // The last connection to close checkpoints the write-ahead log into the file and removes it, so a store
    // at rest is one file.
    void Close() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        upsert = remove = nullptr;
        journalSet = false;
        sqlite3_close(db);
        db = nullptr;
    }

    bool OpenDb(int flags, std::string& error, const std::string& name = {}) {
        int rc = sqlite3_open_v2(name.empty() ? path.c_str() : name.c_str(), &db, flags, nullptr);
        if (rc == SQLITE_OK) {
            // A lock another process holds for a moment (a backup, an inspection) is waited out.
            sqlite3_busy_timeout(db, options.busyTimeoutMs);
            return true;
        }
        error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        Close();
        return false;
    }

    bool TakeLock(OpenFailure& failure);
    // Locks the store file when it exists and is a plain file: 1 held (or nothing to hold), 0 another
    // process holds it, -1 it cannot be locked.
    int TryHoldStoreFile();
    bool StillHolds(std::string& error);
    void SetAsideBadRows(const std::vector<BadRow>& rows);
    LoadResult Load();
    LoadResult LoadRows();
    bool EnsureOpenForWrite(std::string& error);
    void SetJournalMode();
    bool WritePending(std::string& error);
};

LoadResult SqlitePrefsStore::Impl::Load() {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) return {};
    if (ec) return {LoadResult::Kind::Unavailable, ec.message()};
    if (status.type() != fs::file_type::regular) return {LoadResult::Kind::Unavailable, "not a regular file"};
    // SQLite reads a zero-byte file as an empty database; it holds nothing to lose, so it is a fresh store.
    // (Switching to the write-ahead log writes the file's first page, so a log never stands beside an empty
    // file.)
    uintmax_t size = fs::file_size(path, ec);
    if (ec) return {LoadResult::Kind::Unavailable, ec.message()};
    if (size == 0) return {};
    // Only a database is ever set aside and replaced: a note or a level given as --prefs by mistake is not
    // the player's progress to move out of the way.
    if (!StartsWithSqliteHeader(path))
        return {LoadResult::Kind::NotAStore, "it does not start with the SQLite header"};

    std::string error;
    if (!OpenDb(SQLITE_OPEN_READWRITE, error)) return {LoadResult::Kind::Unavailable, error};
    LoadResult result = LoadRows();
    if (result.kind == LoadResult::Kind::Recovered) {
        Close();
    } else if (result.kind != LoadResult::Kind::Loaded) {
        Close();
        view.DeleteAll();
    }
    return result;
}

LoadResult SqlitePrefsStore::Impl::LoadRows() {
    // A damaged file is still read row by row: the rows that read are the player's progress, and only a
    // file whose rows cannot be read at all starts the game afresh.
    std::optional<std::string> damage;
    {
        Statement check(db, "PRAGMA integrity_check(1)");
        if (!check.Ok()) return Failed(db, check.PrepareResult());
        int rc = sqlite3_step(check.Get());
        if (rc != SQLITE_ROW) return Failed(db, rc);
        std::string verdict = ColumnString(check.Get(), 0);
        if (verdict != "ok") damage = "damaged database: " + OneLine(verdict);
    }
    auto bad = [&](std::string reason) { return Bad(damage ? *damage : std::move(reason)); };
    {
        // A game killed between making the file and its first commit leaves a database with nothing in it
        // (switching to the write-ahead log writes the first page): nothing is lost by reading it as fresh.
        Statement any(db, "SELECT count(*) FROM sqlite_master");
        if (!any.Ok()) return damage ? bad("") : Failed(db, any.PrepareResult());
        int rc = sqlite3_step(any.Get());
        if (rc != SQLITE_ROW) return damage ? bad("") : Failed(db, rc);
        if (!damage && sqlite3_column_int64(any.Get(), 0) == 0) return {};
    }
    {
        Statement table(db, "SELECT type FROM sqlite_master WHERE name = 'prefs' COLLATE NOCASE");
        if (!table.Ok()) return damage ? bad("") : Failed(db, table.PrepareResult());
        int rc = sqlite3_step(table.Get());
        if (rc == SQLITE_DONE) return bad("no prefs table");
        if (rc != SQLITE_ROW) return damage ? bad("") : Failed(db, rc);
        if (ColumnString(table.Get(), 0) != "table") return bad("prefs is not a table");
    }
    {
        // The flush relies on key being the one primary key (INSERT OR REPLACE); kind and value are checked
        // per row.
        Statement columns(db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid");
        if (!columns.Ok()) return damage ? bad("") : Failed(db, columns.PrepareResult());
        const char* expected[] = {"key", "kind", "value"};
        int count = 0;
        int rc;
        while ((rc = sqlite3_step(columns.Get())) == SQLITE_ROW) {
            bool isKey = count == 0;
            if (count >= 3 || ColumnString(columns.Get(), 0) != expected[count] ||
                (sqlite3_column_int(columns.Get(), 1) != 0) != isKey) {
                return bad("prefs table does not have the columns key (primary key), kind, value");
            }
            ++count;
        }
        if (rc != SQLITE_DONE) return damage ? bad("") : Failed(db, rc);
        if (count != 3) return bad("prefs table does not have the columns key (primary key), kind, value");
    }

    Statement rows(db, "SELECT rowid, key, kind, value FROM prefs");
    if (!rows.Ok()) {
        if (damage) return bad("");
        if (MeansBadContents(rows.PrepareResult())) return Failed(db, rows.PrepareResult());
        return Bad("prefs table cannot be read row by row (" + std::string(sqlite3_errmsg(db)) + ")");
    }
    sqlite3_stmt* s = rows.Get();
    LoadResult result;
    int rc;
    int rowNumber = 0;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        ++rowNumber;
        // One bad row costs that row only: the others are the player's progress.
        auto unreadable = [&](const char* what) {
            result.badRows.push_back({sqlite3_column_int64(s, 0), rowNumber, ShownKey(s, 1), what});
        };
        if (sqlite3_column_type(s, 1) != SQLITE_TEXT) {
            unreadable("key is not text");
            continue;
        }
        if (sqlite3_column_type(s, 2) != SQLITE_TEXT) {
            unreadable("kind is not text");
            continue;
        }
        std::string key = ColumnString(s, 1);
        std::string kind = ColumnString(s, 2);
        int valueType = sqlite3_column_type(s, 3);
        if (kind == "int") {
            if (valueType != SQLITE_INTEGER) {
                unreadable("an int row holds no integer");
                continue;
            }
            sqlite3_int64 v = sqlite3_column_int64(s, 3);
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                unreadable("an int row holds more than 32 bits");
                continue;
            }
            view.SetInt(key, static_cast<int>(v));
        } else if (kind == "float") {
            if (valueType != SQLITE_FLOAT && valueType != SQLITE_INTEGER) {
                unreadable("a float row holds no number");
                continue;
            }
            double v = sqlite3_column_double(s, 3);
            // Converting a finite double beyond float range is undefined; the infinities are stored as
            // themselves.
            if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) {
                unreadable("a float row holds a number beyond float range");
                continue;
            }
            view.SetFloat(key, static_cast<float>(v));
        } else if (kind == "string") {
            if (valueType != SQLITE_TEXT) {
                unreadable("a string row holds no text");
                continue;
            }
            view.SetString(key, ColumnString(s, 3));
        } else {
            unreadable("unknown kind");
        }
    }
    if (damage) {
        // A scan cut short by the damage keeps the rows read before it.
        if (view.Size() == 0) return bad("");
        result.kind = LoadResult::Kind::Recovered;
        result.reason = *damage;
        if (rc != SQLITE_DONE) result.reason += "; reading stopped at row " + std::to_string(rowNumber + 1);
        return result;
    }
    if (rc != SQLITE_DONE) return Failed(db, rc);
    return result;
}

bool SqlitePrefsStore::Impl::TakeLock(OpenFailure& failure) {
    const std::string lockPath = path + ".lock";
    if (fs::path parent = fs::path(lockPath).parent_path(); !parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);  // a failure shows in the open below
    }
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        why = "cannot open the lock file '" + lockPath + "' (" + std::strerror(errno) + ")";
        Log::Error("Prefs: {}", why);
        failure = OpenFailure::Unavailable;
        return false;
    }
    // Polled rather than blocking, so the wait is bounded by the same timeout as the database's locks. The
    // clock only bounds the wait; nothing of the game reads it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.busyTimeoutMs);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            failure = errno == EWOULDBLOCK ? OpenFailure::InUse : OpenFailure::Unavailable;
            if (failure == OpenFailure::Unavailable) {
                why = "cannot lock '" + lockPath + "' (" + std::strerror(errno) + ")";
                Log::Error("Prefs: {}", why);
            }
            ::close(fd);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The holder of a game whose lock file was removed still holds the store file.
    int held;
    while ((held = TryHoldStoreFile()) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (held != 1) {
        failure = held == 0 ? OpenFailure::InUse : OpenFailure::Unavailable;
        ::close(fd);
        return false;
    }
    const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The hold stands; only the holder's id is missing from the message a second process gets.
    }
    lockFd = fd;
    return true;
}

int SqlitePrefsStore::Impl::TryHoldStoreFile() {
    if (storeFd >= 0) return 1;
    // Without waiting: a FIFO at the path must not hold the start (Load reports it).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return 1;  // nothing there yet, or nothing this process may read: Load reports it
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return 1;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK) return 0;
        why = "cannot lock '" + path + "' (" + std::strerror(code) + ")";
        Log::Error("Prefs: {}", this->why);
        return -1;
    }
    storeFd = fd;
    return 1;
}

// The lock file was meant to stay for the whole run; one removed or replaced meanwhile is taken again, unless
// another game took it in the gap, which then owns the store.
bool SqlitePrefsStore::Impl::StillHolds(std::string& error) {
    if (!options.exclusive || lockFd < 0) return true;
    const std::string lockPath = path + ".lock";
    if (!SameFile(lockFd, lockPath)) {
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (fd >= 0) ::close(fd);
            error = "its lock file '" + lockPath +
                    "' was removed or replaced during the run and another game holds the new one";
            return false;
        }
        ::close(lockFd);
        lockFd = fd;
        const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
            // Held all the same; only the holder's id is missing for a second game's message.
        }
        Log::Warning("Prefs: the lock file '{}' was removed or replaced during the run; it is held again",
                     lockPath);
    }
    // A store made by this run's first save is held from then on.
    if (TryHoldStoreFile() == 0) {
        error = "another game holds the store file";
        return false;
    }
    return true;
}

void SqlitePrefsStore::Impl::SetAsideBadRows(const std::vector<BadRow>& rows) {
    std::string error;
    bool deleted = false;
    std::optional<std::string> copy = FreeCorruptName(path, error);
    if (copy && !BackUp(db, *copy, error)) {
        std::error_code ec;
        fs::remove(*copy, ec);
        copy.reset();
    }
    if (copy) {
        auto failed = [&] {
            error = sqlite3_errmsg(db);
            return false;
        };
        bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK || failed();
        if (ok) {
            Statement remove(db, "DELETE FROM prefs WHERE rowid = ?1");
            ok = remove.Ok() || failed();
            for (const BadRow& row : rows) {
                if (!ok) break;
                sqlite3_reset(remove.Get());
                sqlite3_bind_int64(remove.Get(), 1, row.rowid);
                ok = sqlite3_step(remove.Get()) == SQLITE_DONE || failed();
            }
        }
        deleted = ok && (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK || failed());
        if (!deleted) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            // The rows stay where they were, so the copy would only be a stale duplicate.
            std::error_code ec;
            fs::remove(*copy, ec);
        }
    }
    for (const BadRow& row : rows) {
        if (deleted)
            Log::Warning("Prefs: '{}': left out row {} (key {}): {}; the file as it was is kept in '{}'",
                         path, row.number, row.key, row.why, *copy);
        else
            Log::Warning("Prefs: '{}': left out row {} (key {}): {}; it stays in the file as it is ({})",
                         path, row.number, row.key, row.why, error);
    }
}

bool SqlitePrefsStore::Impl::EnsureOpenForWrite(std::string& error) {
    if (db) return true;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        fs::create_directories(parent, ec);
        if (ec) {
            error = "cannot create folder '" + parent.string() + "': " + ec.message();
            return false;
        }
    }
    return OpenDb(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
}

// A commit in the write-ahead log with synchronous=NORMAL is on disk once the call returns, as far as a
// killed process is concerned (the log is synced at each checkpoint, not at each commit: only a power cut can
// take the last commits back, never leave the file damaged). That makes a flush cost a write, not a disk
// sync. A file in the old rollback-journal mode is converted here, at the first flush of each connection; if
// it cannot switch (another connection reading past the busy timeout, a file system without shared memory),
// the store works on in the old mode with full syncs, and a failed flush's reconnection tries again.
void SqlitePrefsStore::Impl::SetJournalMode() {
    journalSet = true;
    std::string mode;
    std::string why;
    {
        Statement pragma(db, "PRAGMA journal_mode=WAL");
        if (pragma.Ok() && sqlite3_step(pragma.Get()) == SQLITE_ROW)
            mode = ColumnString(pragma.Get(), 0);
        else
            why = sqlite3_errmsg(db);  // before the statement goes, which clears it
    }
    if (mode == "wal") {
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        return;
    }
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    if (why.empty()) why = "SQLite kept mode '" + mode + "'";
    Log::Warning(
        "Prefs: '{}' stays in its old journal mode for now ({}); saves sync the disk until it switches", path,
        why);
}

bool SqlitePrefsStore::Impl::WritePending(std::string& error) {
    auto fail = [&](bool inTransaction, sqlite3_stmt* running = nullptr) {
        error = sqlite3_errmsg(db);  // before the reset and the rollback, which may replace it
        if (running) sqlite3_reset(running);
        if (inTransaction) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    if (!journalSet) SetJournalMode();
    // IMMEDIATE takes the write lock up front, so a busy file fails before anything is written.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail(false);
    if (!upsert) {
        // Once per connection: after a failed flush the connection is closed, so a table dropped meanwhile is
        // made again.
        if (sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(true);
        if (sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES (?1, ?2, ?3)", -1,
                               SQLITE_PREPARE_PERSISTENT, &upsert, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v3(db, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &remove,
                               nullptr) != SQLITE_OK) {
            fail(true);
            sqlite3_finalize(upsert);
            sqlite3_finalize(remove);
            upsert = remove = nullptr;
            return false;
        }
    }
    if (clearPending && sqlite3_exec(db, "DELETE FROM prefs", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail(true);
    }

    for (const std::string& key : dirty) {
        const PrefValue* value = view.Find(key);
        sqlite3_stmt* s = value ? upsert : remove;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const int* i = value ? std::get_if<int>(value) : nullptr) {
            sqlite3_bind_text(s, 2, "int", -1, SQLITE_STATIC);
            sqlite3_bind_int(s, 3, *i);
        } else if (const float* f = value ? std::get_if<float>(value) : nullptr) {
            // float to double is exact, so reading the REAL back as float gives the same bits.
            sqlite3_bind_text(s, 2, "float", -1, SQLITE_STATIC);
            sqlite3_bind_double(s, 3, static_cast<double>(*f));
        } else if (const std::string* text = value ? std::get_if<std::string>(value) : nullptr) {
            sqlite3_bind_text(s, 2, "string", -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 3, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
        }
        if (sqlite3_step(s) != SQLITE_DONE) return fail(true, s);
    }
    // Reset, so the kept statements hold no read of the file between flushes.
    sqlite3_reset(upsert);
    sqlite3_reset(remove);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail(true);
    return true;
}

SqlitePrefsStore::SqlitePrefsStore(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
SqlitePrefsStore::~SqlitePrefsStore() = default;

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::Open(const std::string& path) {
    return Open(path, Options{});
}

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::Open(const std::string& path, const Options& options,
                                                         OpenFailure* failureOut, std::string* reasonOut) {
    OpenFailure ignored = OpenFailure::None;
    OpenFailure& failure = failureOut ? *failureOut : ignored;
    failure = OpenFailure::None;
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->options = options;
    // Refused before the lock file is made beside it, so a file given by mistake gains no neighbour either.
    if (std::error_code ec; fs::is_regular_file(path, ec) && fs::file_size(path, ec) > 0 && !ec &&
                            !StartsWithSqliteHeader(path)) {
        const std::string why = "it does not start with the SQLite header";
        if (reasonOut) *reasonOut = why;
        Log::Error("Prefs: '{}' is not a preference store ({}); it is left as it is", path, why);
        failure = OpenFailure::NotAStore;
        return nullptr;
    }
    if (options.exclusive && !impl->TakeLock(failure)) {
        if (reasonOut) *reasonOut = impl->why;
        return nullptr;
    }
    LoadResult result = impl->Load();
    if (reasonOut) *reasonOut = result.reason;
    if (result.kind == LoadResult::Kind::Unavailable) {
        Log::Error("Prefs: cannot read '{}' ({}); it is left as it is", path, result.reason);
        failure = OpenFailure::Unavailable;
        return nullptr;
    }
    if (result.kind == LoadResult::Kind::NotAStore) {
        Log::Error("Prefs: '{}' is not a preference store ({}); it is left as it is", path, result.reason);
        failure = OpenFailure::NotAStore;
        return nullptr;
    }
    if (result.kind == LoadResult::Kind::Recovered) {
        // The rows that read are kept; the damaged file goes aside whole and the first save writes them into
        // a new one.
        impl->ReleaseStoreFile();
        std::string error;
        std::optional<std::string> movedTo = MoveAside(path, error);
        if (!movedTo) {
            Log::Error("Prefs: '{}' is damaged ({}) and cannot be moved aside ({})", path, result.reason,
                       error);
            failure = OpenFailure::Unavailable;
            return nullptr;
        }
        for (const auto& [key, value] : impl->view.Values()) impl->dirty.insert(key);
        Log::Warning(
            "Prefs: '{}' is damaged ({}); the {} rows that read are kept, the file as it was is in '{}'",
            path, result.reason, impl->view.Size(), *movedTo);
        return std::unique_ptr<SqlitePrefsStore>(new SqlitePrefsStore(std::move(impl)));
    }
    if (result.kind == LoadResult::Kind::BadContents) {
        impl->ReleaseStoreFile();
        std::string error;
        std::optional<std::string> movedTo = MoveAside(path, error);
        if (!movedTo) {
            Log::Error("Prefs: '{}' is not a readable preference store ({}) and cannot be moved aside ({})",
                       path, result.reason, error);
            failure = OpenFailure::Unavailable;
            return nullptr;
        }
        Log::Warning(
            "Prefs: '{}' is not a readable preference store ({}); moved it to '{}' and starting empty", path,
            result.reason, *movedTo);
    }
    if (!result.badRows.empty()) impl->SetAsideBadRows(result.badRows);
    return std::unique_ptr<SqlitePrefsStore>(new SqlitePrefsStore(std::move(impl)));
}

std::unique_ptr<MemoryPrefsStore> SqlitePrefsStore::ReadSavedValues(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) == 0 || ec || !StartsWithSqliteHeader(path))
        return nullptr;
    // First as SQLite reads any file it may not write; then ignoring the locks of whoever keeps it from being
    // read (the values only show the player's progress, nothing is written from them).
    for (const char* query : {"?mode=ro", "?immutable=1"}) {
        Impl impl;
        impl.path = path;
        impl.options.busyTimeoutMs = 100;
        std::string error;
        if (!impl.OpenDb(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, error, UriFor(path) + query)) continue;
        const LoadResult result = impl.LoadRows();
        impl.Close();
        if (result.kind != LoadResult::Kind::Loaded && result.kind != LoadResult::Kind::Recovered) continue;
        auto values = std::make_unique<MemoryPrefsStore>();
        // Not a structured binding: clang 14 cannot capture one in the lambda.
        for (const auto& entry : impl.view.Values()) {
            const std::string& key = entry.first;
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, int>)
                        values->SetInt(key, v);
                    else if constexpr (std::is_same_v<T, float>)
                        values->SetFloat(key, v);
                    else
                        values->SetString(key, v);
                },
                entry.second);
        }
        return values;
    }
    return nullptr;
}

std::optional<int> SqlitePrefsStore::GetInt(const std::string& key) const {
    return _impl->view.GetInt(key);
}
std::optional<float> SqlitePrefsStore::GetFloat(const std::string& key) const {
    return _impl->view.GetFloat(key);
}
std::optional<std::string> SqlitePrefsStore::GetString(const std::string& key) const {
    return _impl->view.GetString(key);
}
bool SqlitePrefsStore::HasKey(const std::string& key) const {
    return _impl->view.HasKey(key);
}

// A refused NaN still marks its key dirty; the flush then rewrites the view's unchanged value, which is
// harmless.
void SqlitePrefsStore::SetInt(const std::string& key, int value) {
    _impl->view.SetInt(key, value);
    _impl->dirty.insert(key);
}
void SqlitePrefsStore::SetFloat(const std::string& key, float value) {
    _impl->view.SetFloat(key, value);
    _impl->dirty.insert(key);
}
void SqlitePrefsStore::SetString(const std::string& key, const std::string& value) {
    _impl->view.SetString(key, value);
    _impl->dirty.insert(key);
}
void SqlitePrefsStore::DeleteKey(const std::string& key) {
    _impl->view.DeleteKey(key);
    if (_impl->clearPending) {
        _impl->dirty.erase(key);  // the pending clear removes its row already
    } else {
        _impl->dirty.insert(key);
    }
}
void SqlitePrefsStore::DeleteAll() {
    _impl->view.DeleteAll();
    _impl->dirty.clear();
    _impl->clearPending = true;
}

bool SqlitePrefsStore::Flush() {
    Impl& s = *_impl;
    if (!HasPendingChanges()) return true;
    std::string error;
    if (!s.EnsureOpenForWrite(error) || !s.StillHolds(error) || !s.WritePending(error)) {
        // Reopened by the next flush, so a fault that has cleared (permissions, a lock, a folder) does not
        // stick.
        s.Close();
        Log::Error("Prefs: could not save '{}' ({}); the unsaved changes are kept for the next save", s.path,
                   error);
        return false;
    }
    s.dirty.clear();
    s.clearPending = false;
    return true;
}

const std::string& SqlitePrefsStore::Path() const {
    return _impl->path;
}
bool SqlitePrefsStore::HasPendingChanges() const {
    return _impl->clearPending || !_impl->dirty.empty();
}

}  // namespace horde
