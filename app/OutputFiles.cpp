/*
 * Vets output paths before a run and later writes whole files to them. CheckOutputPath compares a
 * path with the preference store's files, then makes the parent folder; WriteFileReplacing makes
 * no folders, so it fails if the parent is missing. Both of its branches, in place and through a
 * temporary file, send their bytes through WriteAll. Failures come back as text for the caller to
 * print.
 */
#include "app/OutputFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "app/ArgumentText.h"

namespace horde {

namespace fs = std::filesystem;

namespace {

// Where a path leads once its links and dots are resolved; for a file that does not exist yet, where it
// would be made.
std::optional<fs::path> Resolved(const std::string& path) {
    std::error_code ec;
    // Links are resolved for the part of the path that exists and the rest is tidied as text, so
    // files not yet made can still be compared.
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return std::nullopt;
    return resolved;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // Fails when either file is missing, and the comparison of resolved paths below then decides.
    if (fs::equivalent(a, b, ec) && !ec) return true;  // also a hard link
    std::optional<fs::path> ra = Resolved(a), rb = Resolved(b);
    return ra && rb && *ra == *rb;
}

bool WriteAll(int fd, const std::string& text, std::string& error) {
    std::size_t done = 0;
    while (done < text.size()) {
        // One call may take only part of the text: if 4 of 10 bytes are accepted, the next call
        // starts at offset 4 with 6 left.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A signal arrived before anything was written, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "nothing was written";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> CheckOutputPath(const std::string& flag, const std::string& path,
                                           const std::string& prefsPath) {
    const std::string head = "horde: --" + flag + ": ";
    // With a store at "prefs.sqlite3" this also covers names such as "prefs.sqlite3-wal", which
    // SQLite keeps beside its database, and the lock file.
    for (const char* suffix : {"", "-journal", "-wal", "-shm", ".lock"})
        if (SameFile(path, prefsPath + suffix))
            return head + "'" + PathForError(path) +
                   "' is the preference store (--prefs); writing there would destroy the saved progress";
    std::error_code ec;
    // The trailing slash catches a folder that does not exist yet, which is_directory cannot see.
    if (fs::is_directory(path, ec) || (!path.empty() && path.back() == '/'))
        return head + "'" + PathForError(path) + "' is a folder; expected a file path";
    const fs::path parent = fs::path(path).parent_path();
    // A bare file name has an empty parent, and there is no folder to make for it.
    if (!parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec)
            return head + "cannot make the folder '" + PathForError(parent.string()) + "' (" + ec.message() +
                   ")";
        if (::access(parent.c_str(), W_OK) != 0)
            return head + "cannot write in the folder '" + PathForError(parent.string()) + "' (" +
                   std::strerror(errno) + ")";
    }
    return std::nullopt;
}

bool WriteFileReplacing(const std::string& path, const std::string& text, std::string& error) {
    struct stat info {};
    // Renaming over a device or FIFO would put a regular file in its place. stat follows links, so
    // a link to a device is written in place too. A folder goes on to the rename below, which
    // fails.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        bool ok = WriteAll(fd, text, error);
        if (::close(fd) != 0 && ok) {
            error = std::strerror(errno);
            ok = false;
        }
        return ok;
    }
    const fs::path target(path);
    // The temporary file shares the target's folder because rename cannot move a file across file
    // systems.
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // A name nobody else can have planted a link at: O_EXCL refuses an existing name, links included.
    std::random_device random;
    int fd = -1;
    fs::path temporary;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        // Appended piece by piece: GCC 12 at -O3 misreads the chained operator+ as an overlapping copy.
        std::string name = ".";
        name += target.filename().string();
        name += ".tmp-";
        name += std::to_string(::getpid());
        name += '-';
        name += std::to_string(random());
        temporary = folder / name;
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a name clash is worth another random name; other errors would just repeat.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, text, error);
    // Flushed before the rename, so that after a crash the final name does not point at data that
    // never reached the disk.
    if (ok && ::fsync(fd) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    // Closed even after a failure, but the first error is the one kept.
    if (::close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    // On failure only the temporary file is removed; whatever was at the target stays as it was.
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace horde
