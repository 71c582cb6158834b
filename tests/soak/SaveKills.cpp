/*
 * Forks a child that saves through an SQLite file layer and kills itself at a numbered point, then
 * checks in the parent what the store on disk still holds. Two rounds without a kill first measure
 * how many points a save passes onto a fresh and onto a kept store; the later rounds move the kill
 * over those points. The child reports through a pipe what it began and what returned, and that
 * report sets the range of levels the check accepts. The layer and its counters are process
 * globals set up only in the child, so each round counts from zero and the parent's own opens use
 * the ordinary layer.
 */
#include "tests/soak/SaveKills.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/SqlitePrefsStore.h"

namespace horde::testing {

namespace {

namespace fs = std::filesystem;

// ---- an SQLite file layer that dies at a chosen call ----

sqlite3_vfs* g_real = nullptr;
long g_step = 0;    // points passed: one before and one after each call to the disk
long g_killAt = 0;  // the point at which the process kills itself; 0 never

// The count goes up before the compare, so the first point is 1 and a g_killAt of 0 never matches.
// SIGKILL cannot be caught: no destructor or SQLite cleanup runs, but bytes already written stay
// with the kernel, so this is a dying process, not a power cut.
void Point() {
    if (++g_step == g_killAt) ::kill(::getpid(), SIGKILL);
}

// Call number k owns points 2k-1 and 2k: a kill at 5 falls just before the third call, a kill at 6
// just after it, when the disk has changed but SQLite has not yet seen the result.
template <class F>
auto Around(F call) {
    Point();
    auto result = call();
    Point();
    return result;
}

// Our part of each open file, with the real layer's file right behind it.
struct ShimFile {
    // Must stay the first member: SQLite knows the file only as a sqlite3_file pointer, and Real()
    // casts that pointer back.
    sqlite3_file base;
};

// Steps over one ShimFile to reach the real layer's file in the same allocation. This holds only
// while szOsFile reserves room for both, as InstallKillingLayer does.
sqlite3_file* Real(sqlite3_file* file) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<ShimFile*>(file) + 1);
}

int Close(sqlite3_file* f) {
    sqlite3_file* r = Real(f);
    return Around([&] { return r->pMethods->xClose(r); });
}
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* r = Real(f);
    return Around([&] { return r->pMethods->xRead(r, buffer, amount, offset); });
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* r = Real(f);
    return Around([&] { return r->pMethods->xWrite(r, buffer, amount, offset); });
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    sqlite3_file* r = Real(f);
    return Around([&] { return r->pMethods->xTruncate(r, size); });
}
int Sync(sqlite3_file* f, int flags) {
    sqlite3_file* r = Real(f);
    return Around([&] { return r->pMethods->xSync(r, flags); });
}
// Passed on without points: asking for the size changes nothing on disk, so it needs no rounds of
// its own.
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    sqlite3_file* r = Real(f);
    return Around([&] { return r->pMethods->xLock(r, level); });
}
int Unlock(sqlite3_file* f, int level) {
    sqlite3_file* r = Real(f);
    return Around([&] { return r->pMethods->xUnlock(r, level); });
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
// The real layer's answer goes through unchanged because SQLite chooses its syncs and write order
// by it; another answer would test a different save.
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int page, int pageSize, int extend, void volatile** out) {
    sqlite3_file* r = Real(f);
    return Around([&] { return r->pMethods->xShmMap(r, page, pageSize, extend, out); });
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    sqlite3_file* r = Real(f);
    return Around([&] { return r->pMethods->xShmLock(r, offset, n, flags); });
}
// Counts its two points by hand, since Around has to hold a result and this call has none.
void ShmBarrier(sqlite3_file* f) {
    Point();
    Real(f)->pMethods->xShmBarrier(Real(f));
    Point();
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    sqlite3_file* r = Real(f);
    return Around([&] { return r->pMethods->xShmUnmap(r, deleteFlag); });
}
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
}

// The slots are positional, so their order must follow sqlite3_io_methods. Version 3 tells SQLite
// that the shared-memory calls (since version 2) and Fetch and Unfetch (since version 3) are
// there; write-ahead logging across connections relies on the former.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

// The real layer gets itself as the first argument, not the shim, because it may read its own
// fields from it.
int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    sqlite3_file* r = Real(file);
    const int rc = Around([&] { return g_real->xOpen(g_real, name, r, flags, outFlags); });
    // SQLite calls xClose after a failed open too if pMethods is set, so ours is set exactly when
    // the real layer set its own.
    file->pMethods = r->pMethods ? &kMethods : nullptr;
    return rc;
}
// Counted because removing a journal or log file is itself a step of a save.
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    return Around([&] { return g_real->xDelete(g_real, name, syncDir); });
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_real->xAccess(g_real, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_real->xFullPathname(g_real, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
    return g_real->xDlOpen(g_real, name);
}
void DlError(sqlite3_vfs*, int size, char* out) {
    g_real->xDlError(g_real, size, out);
}
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_real->xDlSym(g_real, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) {
    g_real->xDlClose(g_real, handle);
}
int Randomness(sqlite3_vfs*, int size, char* out) {
    return g_real->xRandomness(g_real, size, out);
}
int Sleep(sqlite3_vfs*, int microseconds) {
    return g_real->xSleep(g_real, microseconds);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return g_real->xCurrentTime(g_real, out);
}
int GetLastError(sqlite3_vfs*, int size, char* out) {
    return g_real->xGetLastError(g_real, size, out);
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_real->xCurrentTimeInt64(g_real, out);
}

// Made the default, so the store under test goes through it without knowing.
void InstallKillingLayer(long killAt) {
    // Static because SQLite keeps the pointer after registration instead of copying the struct.
    static sqlite3_vfs shim;
    // Has to be looked up before the shim is registered; afterwards the default would be the shim,
    // and each call would lead back into itself.
    g_real = sqlite3_vfs_find(nullptr);
    shim = sqlite3_vfs{};
    // Version 2 is what makes SQLite look at xCurrentTimeInt64.
    shim.iVersion = 2;
    // SQLite allocates this many bytes for each open file: our part first, then the real layer's.
    shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_real->szOsFile;
    shim.mxPathname = g_real->mxPathname;
    shim.zName = "kill-inside-a-save";
    shim.xOpen = Open;
    shim.xDelete = Delete;
    shim.xAccess = Access;
    shim.xFullPathname = FullPathname;
    shim.xDlOpen = DlOpen;
    shim.xDlError = DlError;
    shim.xDlSym = DlSym;
    shim.xDlClose = DlClose;
    shim.xRandomness = Randomness;
    shim.xSleep = Sleep;
    shim.xCurrentTime = CurrentTime;
    shim.xGetLastError = GetLastError;
    shim.xCurrentTimeInt64 = CurrentTimeInt64;
    g_step = 0;
    g_killAt = killAt;
    sqlite3_vfs_register(&shim, 1);
}

// ---- one round ----

constexpr int kFlushes = 3;

// Writes straight to the pipe, with no buffer in the process, so a line said before the kill still
// reaches the parent. A failed write ends the child with status 4, which RunRound reports as an
// error.
void Say(int fd, const std::string& line) {
    const std::string text = line + "\n";
    if (::write(fd, text.data(), text.size()) < 0) ::_exit(4);
}

// The child: saves as the game does, telling the parent what it began and what returned.
[[noreturn]] void SaveAsTheGameDoes(const std::string& path, long killAt, int reportFd) {
    Log::SetStderrLevel(LogLevel::Error);
    // Comes before the open, because a connection takes the default layer at the moment it is
    // opened.
    InstallKillingLayer(killAt);
    {
        auto store = SqlitePrefsStore::Open(path, {.busyTimeoutMs = 50, .exclusive = true});
        if (!store) ::_exit(3);
        int level = store->GetInt("Level").value_or(1);
        for (int i = 0; i < kFlushes; ++i) {
            ++level;
            // Said before anything is set, so a level that reaches the disk has always been
            // announced first.
            Say(reportFd, "begin " + std::to_string(level));
            store->SetInt("Level", level);
            store->SetInt("DataValue Money", level * 10);
            store->SetString("Analytics_LevelPreviousNumber", std::to_string(level));
            // A kill between the flush and this line leaves a level that is on disk but only known
            // as begun; CheckStore therefore accepts a range.
            if (store->Flush()) Say(reportFd, "saved " + std::to_string(level));
        }
    }  // the close checkpoints the write-ahead log into the file and removes it
    // Said after the store's scope has ended, so the count includes the points of the close.
    Say(reportFd, "steps " + std::to_string(g_step));
    ::_exit(0);
}

struct Round {
    bool killed = false;
    int lastBegun = 0;  // 0 when none began
    int lastSaved = 0;
    long steps = 0;  // reported by a round that was not killed
};

// A kill is a normal result here; nullopt with `error` set means that the round itself could not
// be run.
std::optional<Round> RunRound(const std::string& path, long killAt, std::string& error) {
    int fds[2];
    if (::pipe(fds) != 0) {
        error = "cannot make a pipe";
        return std::nullopt;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = "cannot fork";
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(fds[0]);
        SaveAsTheGameDoes(path, killAt, fds[1]);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[256];
    // Reads until the end of the pipe, which comes when the child is gone, since the parent has
    // closed its own copy of the write end.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Round round;
    round.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!round.killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        error = "the saving process failed on its own (status " + std::to_string(status) + ")";
        return std::nullopt;
    }
    std::istringstream lines(text);
    std::string word;
    long value = 0;
    // Later lines overwrite earlier ones. A child starting from level 4 and killed in its second
    // flush leaves "begin 5", "saved 5", "begin 6", so lastSaved is 5 and lastBegun 6.
    while (lines >> word >> value) {
        if (word == "begin") round.lastBegun = static_cast<int>(value);
        if (word == "saved") round.lastSaved = static_cast<int>(value);
        if (word == "steps") round.steps = value;
    }
    return round;
}

// A folder that cannot be listed gives an empty iteration through `ec`, and so false.
bool AnyMovedAside(const fs::path& path) {
    std::error_code ec;
    const std::string prefix = path.filename().string() + ".corrupt-";
    for (const auto& entry : fs::directory_iterator(path.parent_path(), ec))
        if (entry.path().filename().string().starts_with(prefix)) return true;
    return false;
}

// The store after a round: opens as it is, holds a level between the last one saved and the last one begun
// (`before` when none was), and the money of that same flush.
std::string CheckStore(const std::string& path, int before, const Round& round) {
    // Looked for both before and after the open, to tell a store set aside earlier from one set
    // aside by this open.
    if (AnyMovedAside(path)) return "a store was moved aside before the check";
    auto store = SqlitePrefsStore::Open(path, {.busyTimeoutMs = 50});
    if (!store) return "the store does not open";
    if (AnyMovedAside(path)) return "the store was unreadable and was moved aside";
    const int level = store->GetInt("Level").value_or(1);
    // Begun levels start at 2, so 0 can stand for none. With `before` 4, a kill ahead of the first
    // begin allows only 4, and one after "begin 5" allows 4..5.
    const int oldest = round.lastSaved ? round.lastSaved : before;
    const int newest = round.lastBegun ? round.lastBegun : before;
    if (level < oldest || level > newest)
        return "the store holds level " + std::to_string(level) + ", expected " + std::to_string(oldest) +
               (newest != oldest ? ".." + std::to_string(newest) : std::string());
    // Level 1 is also the value of an empty store, which has no money to compare. Level 7 needs
    // money 70 and the text "7".
    if (level > 1 && (store->GetInt("DataValue Money") != level * 10 ||
                      store->GetString("Analytics_LevelPreviousNumber") != std::to_string(level)))
        return "level " + std::to_string(level) + " is there without the rest of its flush";
    return {};
}

// Missing files are no error. Copies named ".corrupt-" stay, so CheckStore fails on one left in
// the folder by an earlier run.
void RemoveStore(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal", ".lock"}) {
        std::error_code ec;
        fs::remove(path + suffix, ec);
    }
}

}  // namespace

// Stops at the first failure and returns its text; `report` is written only when every round held.
std::string RunSaveKills(const std::string& folder, int rounds, std::string& report) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string path = (fs::path(folder) / "prefs.sqlite3").string();
    std::string error;

    // How many points a save passes, onto a fresh store and onto a kept one, from a round nobody kills.
    long steps[2] = {0, 0};
    for (int kept = 0; kept < 2; ++kept) {
        if (!kept) RemoveStore(path);
        // The temporary store is gone at the end of this statement, so the parent holds no
        // connection when RunRound forks.
        const int before = kept ? SqlitePrefsStore::Open(path)->GetInt("Level").value_or(1) : 1;
        const std::optional<Round> round = RunRound(path, 0, error);
        if (!round) return error;
        // Also keeps onePass above zero for the modulo below.
        if (round->killed || round->steps == 0) return "a round without a kill reported no steps";
        if (std::string problem = CheckStore(path, before, *round); !problem.empty())
            return "without a kill: " + problem;
        steps[kept] = round->steps;
    }
    const long onePass = steps[0] + steps[1];
    const long total = rounds > 0 ? rounds : onePass;
    long killed = 0;
    for (long r = 0; r < total; ++r) {
        // Every point of a fresh store's save, then every point of a kept one's, and again.
        const long point = r % onePass;
        const bool kept = point >= steps[0];
        // With 100 fresh and 80 kept points, r 99 kills at fresh point 100, r 100 at kept point 1,
        // and r 180 starts over at fresh point 1. Kept rounds build on whatever the round before
        // left behind.
        const long killAt = (kept ? point - steps[0] : point) + 1;
        if (!kept) RemoveStore(path);
        const int before = kept ? SqlitePrefsStore::Open(path)->GetInt("Level").value_or(1) : 1;
        const std::optional<Round> round = RunRound(path, killAt, error);
        if (!round) return error;
        // A child that finishes before reaching its point is not counted as killed, but its store
        // is checked all the same.
        killed += round->killed ? 1 : 0;
        if (std::string problem = CheckStore(path, before, *round); !problem.empty())
            return "round " + std::to_string(r + 1) + ": killed at point " + std::to_string(killAt) + " of " +
                   std::to_string(steps[kept ? 1 : 0]) + " of a save onto a " + (kept ? "kept" : "fresh") +
                   " store: " + problem;
    }
    report = "save kills: " + std::to_string(total) + " rounds, " + std::to_string(killed) +
             " killed inside a save (at each of " + std::to_string(steps[0]) +
             " points onto a fresh store and " + std::to_string(steps[1]) +
             " onto a kept one); every store opened as it was, no flush lost or torn";
    return {};
}

}  // namespace horde::testing
