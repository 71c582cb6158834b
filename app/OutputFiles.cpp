/*
 * Checks where a run is about to write, then does the writing. CheckOutputPaths takes each output
 * through the conflict test and then the folder test, and stops at the first problem with a
 * finished error line. The checks may create missing parent folders but not the output files.
 * WriteFileReplacing writes a temporary file beside the target and renames it into place, so a
 * reader of a regular file finds the old text or the new, not a part.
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
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return std::nullopt;
    return resolved;
}

// Two tests, as each covers what the other cannot: equivalent compares files on disk and needs
// them to exist, while resolved paths can be compared before a file is made.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;  // also a hard link
    std::optional<fs::path> ra = Resolved(a), rb = Resolved(b);
    return ra && rb && *ra == *rb;
}

// Whether `path` is `folder` or lies under it, once both are resolved; a file hard-linked into the folder
// from elsewhere counts too when it already exists.
bool InsideFolder(const std::string& path, const std::string& folder) {
    std::optional<fs::path> file = Resolved(path), root = Resolved(folder);
    if (!file || !root) return false;
    auto f = file->begin();
    bool inside = true;
    // Goes element by element, so /data/contents does not count as inside /data/content, as it
    // would if characters were compared.
    for (auto r = root->begin(); r != root->end(); ++r, ++f) {
        if (r->empty()) continue;  // the empty last element of a path ending in '/'
        if (f == file->end() || *f != *r) {
            inside = false;
            break;
        }
    }
    if (inside) return true;
    std::error_code ec;
    // A hard link's path does not show its other names, so the folder has to be searched. A link
    // count below 2 means there is no other name and spares the walk.
    if (!fs::is_regular_file(path, ec) || fs::hard_link_count(path, ec) < 2 || ec) return false;
    for (auto it = fs::recursive_directory_iterator(*root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (fs::equivalent(it->path(), path, ec) && !ec) return true;
    return false;
}

// write may take fewer bytes than asked, so each turn goes on from where the last one stopped; a
// call interrupted by a signal is repeated. The caller still has to close fd.
bool WriteAll(int fd, const std::string& text, std::string& error) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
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

std::optional<std::string> CheckOutputConflicts(const OutputPath& output, const RunInputs& inputs,
                                                const std::vector<OutputPath>& outputs) {
    const std::string& path = output.path;
    const std::string head = "horde: " + output.flag + ": '" + PathForError(path) + "' ";
    // The empty suffix is the store itself; -journal, -wal and -shm are files SQLite keeps beside
    // a database.
    for (const char* suffix : {"", "-journal", "-wal", "-shm", ".lock"})
        if (SameFile(path, inputs.prefsPath + suffix))
            return head + "is the preference store (--prefs); writing there would destroy the saved progress";
    if (inputs.scriptPath && SameFile(path, *inputs.scriptPath))
        return head + "is the script (--script); writing there would destroy it before it is read";
    if (InsideFolder(path, inputs.contentDir))
        return head + "is in the content folder (--content); writing there would destroy the game's content";
    for (const OutputPath& other : outputs) {
        // Skips the entry itself and any equal copy, so `output` need not be the very object in
        // the list.
        if (&other == &output || (other.flag == output.flag && other.path == output.path)) continue;
        if (SameFile(path, other.path))
            return head + "is also the " + other.flag + " output; give each output a file of its own";
    }
    return std::nullopt;
}

std::optional<std::string> CheckOutputPath(const OutputPath& output, const RunInputs& inputs,
                                           const std::vector<OutputPath>& outputs) {
    // Conflicts come first, so an output refused for one leaves no new folder behind.
    if (auto conflict = CheckOutputConflicts(output, inputs, outputs)) return conflict;
    const std::string& path = output.path;
    const std::string head = "horde: " + output.flag + ": '" + PathForError(path) + "' ";
    std::error_code ec;
    if (fs::is_directory(path, ec) || (!path.empty() && path.back() == '/'))
        return head + "is a folder; expected a file path";
    const fs::path parent = fs::path(path).parent_path();
    // A bare file name has no parent; it goes to the working directory and needs no folder made.
    if (!parent.empty()) {
        const std::string flagHead = "horde: " + output.flag + ": ";
        fs::create_directories(parent, ec);
        if (ec)
            return flagHead + "cannot make the folder '" + PathForError(parent.string()) + "' (" +
                   ec.message() + ")";
        if (::access(parent.c_str(), W_OK) != 0)
            return flagHead + "cannot write in the folder '" + PathForError(parent.string()) + "' (" +
                   std::strerror(errno) + ")";
    }
    return std::nullopt;
}

std::optional<std::string> CheckOutputPaths(const std::vector<OutputPath>& outputs, const RunInputs& inputs) {
    for (const OutputPath& output : outputs)
        if (auto problem = CheckOutputPath(output, inputs, outputs)) return problem;
    return std::nullopt;
}

bool WriteFileReplacing(const std::string& path, const std::string& text, std::string& error) {
    struct stat info {};
    // A device or pipe such as /dev/null is written into directly, because a rename would put a
    // plain file in its place. A folder goes on to the steps below, where the rename onto it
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
    // The temporary file has to be in the target's own folder, since rename cannot cross file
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
        // Only a name already taken is worth another random try; any other error ends the loop and
        // is reported.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, text, error);
    // Flushed before the rename, so that after a crash the target does not name a file whose data
    // had not reached the disk.
    if (ok && ::fsync(fd) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    // Closed in every case, but its error is reported only if nothing failed earlier.
    if (::close(fd) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace horde
