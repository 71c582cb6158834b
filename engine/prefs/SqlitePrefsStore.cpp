#include "engine/prefs/SqlitePrefsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <system_error>
#include <thread>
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
    enum class Kind { Loaded, BadContents, Unavailable };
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
    int lockFd = -1;        // PATH.lock, held for the store's life with Options::exclusive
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
        if (lockFd >= 0) ::close(lockFd);  // releases the hold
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

    bool OpenDb(int flags, std::string& error) {
        int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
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

    std::string error;
    if (!OpenDb(SQLITE_OPEN_READWRITE, error)) return {LoadResult::Kind::Unavailable, error};
    LoadResult result = LoadRows();
    if (result.kind != LoadResult::Kind::Loaded) {
        Close();
        view.DeleteAll();
    }
    return result;
}

LoadResult SqlitePrefsStore::Impl::LoadRows() {
    {
        Statement check(db, "PRAGMA integrity_check(1)");
        if (!check.Ok()) return Failed(db, check.PrepareResult());
        int rc = sqlite3_step(check.Get());
        if (rc != SQLITE_ROW) return Failed(db, rc);
        std::string verdict = ColumnString(check.Get(), 0);
        if (verdict != "ok") return Bad("damaged database: " + OneLine(verdict));
    }
    {
        Statement table(db, "SELECT type FROM sqlite_master WHERE name = 'prefs' COLLATE NOCASE");
        if (!table.Ok()) return Failed(db, table.PrepareResult());
        int rc = sqlite3_step(table.Get());
        if (rc == SQLITE_DONE) return Bad("no prefs table");
        if (rc != SQLITE_ROW) return Failed(db, rc);
        if (ColumnString(table.Get(), 0) != "table") return Bad("prefs is not a table");
    }
    {
        // The flush relies on key being the one primary key (INSERT OR REPLACE); kind and value are checked
        // per row.
        Statement columns(db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid");
        if (!columns.Ok()) return Failed(db, columns.PrepareResult());
        const char* expected[] = {"key", "kind", "value"};
        int count = 0;
        int rc;
        while ((rc = sqlite3_step(columns.Get())) == SQLITE_ROW) {
            bool isKey = count == 0;
            if (count >= 3 || ColumnString(columns.Get(), 0) != expected[count] ||
                (sqlite3_column_int(columns.Get(), 1) != 0) != isKey) {
                return Bad("prefs table does not have the columns key (primary key), kind, value");
            }
            ++count;
        }
        if (rc != SQLITE_DONE) return Failed(db, rc);
        if (count != 3) return Bad("prefs table does not have the columns key (primary key), kind, value");
    }

    Statement rows(db, "SELECT rowid, key, kind, value FROM prefs");
    if (!rows.Ok()) {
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
        Log::Error("Prefs: cannot open the lock file '{}' ({})", lockPath, std::strerror(errno));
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
            if (failure == OpenFailure::Unavailable)
                Log::Error("Prefs: cannot lock '{}' ({})", lockPath, std::strerror(errno));
            ::close(fd);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The hold stands; only the holder's id is missing from the message a second process gets.
    }
    lockFd = fd;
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
                                                         OpenFailure* failureOut) {
    OpenFailure ignored = OpenFailure::None;
    OpenFailure& failure = failureOut ? *failureOut : ignored;
    failure = OpenFailure::None;
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->options = options;
    if (options.exclusive && !impl->TakeLock(failure)) return nullptr;
    LoadResult result = impl->Load();
    if (result.kind == LoadResult::Kind::Unavailable) {
        Log::Error("Prefs: cannot read '{}' ({}); it is left as it is", path, result.reason);
        failure = OpenFailure::Unavailable;
        return nullptr;
    }
    if (result.kind == LoadResult::Kind::BadContents) {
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
    if (!s.EnsureOpenForWrite(error) || !s.WritePending(error)) {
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
